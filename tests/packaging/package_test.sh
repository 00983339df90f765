#!/usr/bin/env bash
# The packages, made by CPack into the build tree (never installed by this
# test): the .deb's control fields, its files and modes against the staged
# install, and the .rpm holding the same files with the same modes and
# depending on the C library alone. With --lint, also what a distribution
# checks of an optimised build: lintian, rpmlint and hardening-check.
#
# Usage: package_test.sh CPACK CPACK_CONFIG WORK_DIR LINGUAS MANUAL_CONFIG DEB_ARCH RPM_ARCH
#          [--lint PACKAGING_DIR [HARDENING_CHECK_OPTION...]]
# (DEB_ARCH, RPM_ARCH: the architectures the .deb and the .rpm must be labelled with)
set -euo pipefail

cpack=$1 config=$2 work=$3 linguas=$4 manual_config=$5 architecture=$6 rpm_architecture=$7
shift 7
lint=0
if [[ ${1-} == --lint ]]; then
  lint=1 packaging=$2
  shift 2
fi
hardening_options=("$@")

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$config" -G 'DEB;RPM' -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
one() { # one PATTERN: the one file in $work that matches
  local found=("$work"/$1)
  [[ ${#found[@]} == 1 && -f ${found[0]} ]] || { echo "expected one $1 in $work" >&2; exit 1; }
  echo "${found[0]}"
}
deb=$(one '*.deb')
rpm=$(one '*.rpm')

failed=0
fail() { echo "FAIL $*"; failed=1; }
field() { dpkg-deb --field "$deb" "$1"; }
expect_field() { # expect_field NAME PATTERN
  local value
  value=$(field "$1")
  if [[ $value =~ $2 ]]; then echo "ok $1: ${value%%$'\n'*}"; else
    fail "$1: \"$value\" does not match /$2/"
  fi
}
expect_same() { # expect_same WHAT EXPECTED FOUND
  if [[ $2 == "$3" ]]; then echo "ok $1"; else
    fail "$1 differs (- expected, + found):"
    diff <(echo "$2") <(echo "$3") || true
  fi
}

expect_field Package '^vorl$'
expect_field Architecture "^$architecture\$"
expect_field Section '^utils$'
expect_field Priority '^optional$'
expect_field Maintainer '^.+ <[^@ ]+@[^@ ]+>$'
# The build that ships needs the C library alone; an instrumented one also
# its sanitizer runtimes.
if ((lint)); then
  expect_field Depends '^libc6( \(>= [0-9.]+\))?$'
else
  expect_field Depends '(^|, )libc6( \(>= [0-9.]+\))?(,|$)'
fi
expect_field Description '^Run a command at an adjusted vorlness'$'\n'' .+'

# The description names every language of the catalogs, in lines that fit
# a terminal.
source "$(dirname "${BASH_SOURCE[0]}")/catalog_languages.sh"
source "$(dirname "${BASH_SOURCE[0]}")/installed_files.sh"
languages=$(catalog_languages "$linguas")
description=$(field Description)
prose=$(tail -n +2 <<<"$description" | tr -s ' \n' '  ')
while IFS=$'\t' read -r lang name _; do
  [[ $prose == *"$name"[,.\ ]* ]] || { echo "FAIL Description: no $name ($lang)"; failed=1; }
done <<<"$languages"
while IFS= read -r line; do
  ((${#line} <= 80)) || { echo "FAIL Description: line longer than 80: $line"; failed=1; }
done <<<"$description"

want=$(installed_files "$linguas" "$manual_config" | sed 's| | usr/|' | LC_ALL=C sort)

# Files and modes, as octal permissions and paths without the leading "./"
# or "/"; directories apart, each of which must be root's and 0755.
deb_list=$(dpkg-deb --contents "$deb" | LC_ALL=C sort -k6)
rpm_list=$(rpm -qp --qf '[%{FILEMODES:octal} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\n]' "$rpm" |
  LC_ALL=C sort -k3)
perm() { # the octal permissions of an ls-style mode string
  awk '{ m = 0; for (i = 2; i <= 10; ++i) m = m * 2 + (substr($1, i, 1) != "-"); printf "%o\n", m }' <<<"$1"
}
deb_files=$(while read -r mode owner _ _ _ path; do
  [[ $mode == d* ]] && { [[ $mode == drwxr-xr-x && $owner == root/root ]] ||
    echo "bad directory: $mode $owner $path"; continue; }
  [[ $owner == root/root ]] || echo "not root's: $path"
  echo "$(perm "$mode") ${path#./}"
done <<<"$deb_list" | LC_ALL=C sort)
rpm_files=$(while read -r mode owner path; do
  [[ $mode == 40* ]] && { [[ $mode == 40755 && $owner == root/root ]] ||
    echo "bad directory: $mode $owner $path"; continue; }
  [[ $owner == root/root ]] || echo "not root's: $path"
  echo "${mode: -3} ${path#/}"
done <<<"$rpm_list" | LC_ALL=C sort)
expect_same ".deb files and modes" "$want" "$deb_files"
expect_same ".rpm files and modes" "$want" "$rpm_files"

# The RPM owns none of the system's directories for manuals and catalogs in
# each language, marks no file as configuration (nor, by the list above,
# carries build-id links), and in the build that ships needs the C library
# alone, as the .deb does.
system_dirs=$(awk '$1 ~ /^40/ && $3 ~ /^\/usr\/share\/(man|locale)(\/|$)/ { print $3 }' <<<"$rpm_list")
[[ -z $system_dirs ]] && echo "ok .rpm owns no directory of the manuals or catalogs" ||
  fail ".rpm owns the system's directories: $system_dirs"
rpm_arch=$(rpm -qp --queryformat '%{ARCH}' "$rpm")
[[ $rpm_arch == "$rpm_architecture" ]] && echo "ok .rpm architecture: $rpm_arch" ||
  fail ".rpm architecture: \"$rpm_arch\", expected \"$rpm_architecture\""
config_files=$(rpm -qp --configfiles "$rpm")
[[ -z $config_files ]] && echo "ok no configuration files" || fail "configuration files: $config_files"
if ((lint)); then
  requires=$(rpm -qp --requires "$rpm" | grep -v '^rpmlib(' || true)
  unexpected=$(grep -Ev '^(libc\.so\.6(\((GLIBC_[0-9.]+)?\))?(\(64bit\))?|rtld\(GNU_HASH\))$' <<<"$requires" || true)
  [[ -n $requires && -z $unexpected ]] && echo "ok .rpm requires the C library alone" ||
    fail ".rpm requires: $requires"
fi

if ((lint)); then
  # lintian prints a line per tag (E:, W:, I:, P:, X:, O:); N: lines are
  # its notes about the run.
  tags=$(lintian -EvIL +pedantic "$deb" 2>&1 | grep -E '^[EWIPXO]: ' || true)
  [[ -z $tags ]] && echo "ok lintian: no tag" || fail "lintian:"$'\n'"$tags"

  rpmlint_log=$(rpmlint -c "$packaging/rpmlint.toml" -r "$packaging/rpmlintrc" "$rpm" 2>&1 || true)
  if grep -q ' 0 errors, 0 warnings' <<<"$rpmlint_log"; then echo "ok rpmlint: no error, no warning"; else
    fail "rpmlint:"$'\n'"$rpmlint_log"
  fi

  mkdir "$work/deb"
  dpkg-deb --extract "$deb" "$work/deb"
  # A check that finds no candidate code says "unknown", which is no failure.
  if report=$(hardening-check "${hardening_options[@]}" "$work/deb/usr/bin/vorl" 2>&1); then
    echo "ok hardening-check"
  else
    failed=1
  fi
  echo "$report"
fi
exit $failed
