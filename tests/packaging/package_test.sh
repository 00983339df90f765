#!/usr/bin/env bash
# The packages, made by CPack into the build tree (never installed by this
# test) from one install: the .deb's control fields and the .rpm's URL; the
# files of each with their modes and owners, the .rpm's those of the install
# and the .deb's the same with Debian's own in place of the licence and the
# zsh completion, byte for byte the .rpm's; the .rpm's marks of language and
# licence; the directories each holds, the .rpm owning only its own; the
# catalogs' directory that the packaged vorl looks in; and what each depends
# on, in the build that ships the C library alone.
# With --lint, also what a distribution checks of an optimised build:
# lintian, rpmlint and hardening-check.
#
# Usage: package_test.sh CPACK CPACK_CONFIG WORK_DIR LINGUAS MANUAL_CONFIG DEB_ARCH RPM_ARCH
#          ZSH_DIR [--lint PACKAGING_DIR [HARDENING_CHECK_OPTION...]]
# (DEB_ARCH, RPM_ARCH: the architectures the .deb and the .rpm must be labelled with;
# ZSH_DIR: the zsh completion's directory under the prefix)
set -euo pipefail

cpack=$1 config=$2 work=$3 linguas=$4 manual_config=$5 architecture=$6 rpm_architecture=$7
zsh_dir=$8
shift 8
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
  # shellcheck disable=SC2206 # $1 is a pattern, to be expanded here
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
expect_field Homepage '^https://zel-galdrun\.org/$'
url=$(rpm -qp --queryformat '%{URL}' "$rpm")
[[ $url == "$(field Homepage)" ]] && echo "ok .rpm URL: $url" ||
  fail ".rpm URL \"$url\" is not the .deb's Homepage"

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

# What each package must hold, as octal permissions and paths under /usr
# without the leading "/".
under_usr() { sed 's| | usr/|' | LC_ALL=C sort; }
want_rpm=$(installed_files "$linguas" "$manual_config" "$zsh_dir" | under_usr)
want_deb=$( (grep -vxF "$(debian_replaced_files "$zsh_dir" | under_usr)" <<<"$want_rpm"
  debian_only_files | under_usr) | LC_ALL=C sort -u)

# The .deb holds every directory above its files, each root's and 0755 (dpkg
# counts the packages that share one).
perm() { # the octal permissions of an ls-style mode string
  awk '{ m = 0; for (i = 2; i <= 10; ++i) m = m * 2 + (substr($1, i, 1) != "-"); printf "%o\n", m }' <<<"$1"
}
deb_files='' deb_dirs=''
while read -r mode owner _ _ _ path; do
  path=${path#./}
  [[ -n $path ]] || continue
  [[ $owner == root/root ]] || fail ".deb: not root's: $owner $path"
  if [[ $mode == d* ]]; then
    [[ $mode == drwxr-xr-x ]] || fail ".deb: directory $path is $mode"
    deb_dirs+=${path%/}$'\n'
  else
    deb_files+="$(perm "$mode") $path"$'\n'
  fi
done < <(dpkg-deb --contents "$deb")
expect_same ".deb files and modes" "$want_deb" "$(LC_ALL=C sort <<<"${deb_files%$'\n'}")"
want_deb_dirs=$(sed 's|^[0-9]* ||' <<<"$want_deb" |
  while read -r path; do
    while [[ $path == */* ]]; do path=${path%/*}; echo "$path"; done
  done | LC_ALL=C sort -u)
expect_same ".deb directories" "$want_deb_dirs" "$(LC_ALL=C sort <<<"${deb_dirs%$'\n'}")"

# The .rpm owns no directory that the filesystem package, the shells or
# bash-completion own, nor those of the manuals and catalogs in each
# language: only its own, /usr/share/doc/vorl. Its files are root's, none a
# configuration file, and each has the digest of the .deb's, the zsh
# completion that of the .deb's in Debian's place, the licence aside (rpm
# -qlp --dump: path size time digest mode owner group ...).
mkdir "$work/deb"
dpkg-deb --extract "$deb" "$work/deb"
rpm_files='' rpm_dirs=''
while read -r path _ _ digest mode owner group config _; do
  path=${path#/}
  [[ $owner/$group == root/root ]] || fail ".rpm: not root's: $owner/$group $path"
  [[ $config == 0 ]] || fail ".rpm: $path is a configuration file"
  if [[ $mode == 040* ]]; then
    [[ $mode == 040755 ]] || fail ".rpm: directory $path is $mode"
    rpm_dirs+=$path$'\n'
  else
    rpm_files+="${mode: -3} $path"$'\n'
    [[ $path == */LICENSE ]] && continue
    deb_path=$path
    [[ $path != "usr/$zsh_dir/_vorl" ]] || deb_path=usr/share/zsh/vendor-completions/_vorl
    [[ $(sha256sum <"$work/deb/$deb_path" 2>/dev/null) == "$digest  -" ]] ||
      fail ".rpm: $path is not the .deb's"
  fi
done < <(rpm -qlp --dump "$rpm")
expect_same ".rpm files and modes" "$want_rpm" "$(LC_ALL=C sort <<<"${rpm_files%$'\n'}")"
expect_same ".rpm directories" "usr/share/doc/vorl" "${rpm_dirs%$'\n'}"
# Each catalog and translated manual page is its language's, the licence
# the licence, and nothing else either.
want_marks=$(sed -n -e 's|^644 \(usr/share/locale/\([^/]*\)/.*\)|\1 \2|p' \
  -e 's|^644 \(usr/share/man/\([^/]*\)/man1/.*\)|\1 \2|p' <<<"$want_rpm" | grep -v ' man1$'
  echo "usr/share/doc/vorl/LICENSE license")
marks=$(rpm -qp --queryformat '[%{FILENAMES}\t%{FILELANGS}\t%{FILEFLAGS:fflags}\n]' "$rpm" |
  awk -F '\t' '{ mark = $2 } $3 ~ /l/ { mark = mark "license" }
    mark != "" { print substr($1, 2), mark }' | LC_ALL=C sort)
expect_same ".rpm languages and licence" "$(LC_ALL=C sort <<<"$want_marks")" "$marks"
rpm_arch=$(rpm -qp --queryformat '%{ARCH}' "$rpm")
[[ $rpm_arch == "$rpm_architecture" ]] && echo "ok .rpm architecture: $rpm_arch" ||
  fail ".rpm architecture: \"$rpm_arch\", expected \"$rpm_architecture\""

# The packaged vorl looks for its catalogs where both packages put them.
if tr '\0' '\n' <"$work/deb/usr/bin/vorl" | grep -xF /usr/share/locale >/dev/null; then
  echo "ok vorl looks for its catalogs in /usr/share/locale"
else
  fail "the packaged vorl does not look for its catalogs in /usr/share/locale"
fi

# In the build that ships, the .rpm needs the C library alone, as the .deb
# does: libc and, where the C library keeps some of itself there (the stack
# protector's canary on arm64, armhf, riscv64), the dynamic loader that vorl
# names as its interpreter.
if ((lint)); then
  requires=$(rpm -qp --requires "$rpm" | grep -v '^rpmlib(' || true)
  loader=$(file -b "$work/deb/usr/bin/vorl" | sed -n 's|.*, interpreter [^,]*/\([^/,]*\),.*|\1|p')
  [[ -n $loader ]] || fail "the packaged vorl names no interpreter: $(file -b "$work/deb/usr/bin/vorl")"
  library="(libc\\.so\\.6|${loader//./\\.})"
  unexpected=$(grep -Ev "^($library(\\((GLIBC_[0-9.]+)?\\))?(\\(64bit\\))?|rtld\\(GNU_HASH\\))\$" <<<"$requires" || true)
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

  # A check that finds no candidate code says "unknown", which is no failure.
  if report=$(hardening-check "${hardening_options[@]}" "$work/deb/usr/bin/vorl" 2>&1); then
    echo "ok hardening-check"
  else
    failed=1
  fi
  echo "$report"
fi
exit $failed
