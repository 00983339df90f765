#!/usr/bin/env bash
# An install under a prefix of a user's own, made as a user without
# privilege makes one: the sources configured with
# -DCMAKE_INSTALL_PREFIX=$HOME/.local, then built and installed by that user,
# write nothing outside the prefix and the build tree, and the prefix holds
# exactly what an install holds (the zsh completion's directory given as an
# absolute one under the prefix, as a packager's RPM recipe may give it).
# The installed vorl takes its catalogs from there: with LANGUAGE=de it
# speaks German, as the build tree's catalogs have it, and English once the
# prefix's German catalog is gone. The configure says in one line that this
# build makes no packages, and cpack refuses it.
#
# Run as root, all of it runs as nobody in a temporary folder that nobody can
# enter, with a copy of the sources (the build tree and the sources may sit
# where nobody cannot enter); run by any other user, or by root in a user
# namespace that maps no uid for nobody, as that user in WORK_DIR.
#
# Usage: prefix_install_test.sh CMAKE CPACK SOURCE_DIR BUILD_DIR WORK_DIR LINGUAS MANUAL_LANGUAGES
#          GENERATOR C_COMPILER CXX_COMPILER LOCALETEST LOCPATH --toolchain=[FILE] [EMULATOR...]
# (LOCALETEST: vorl bound to the build tree's catalogs; LOCPATH: where C.UTF-8 is compiled
# for the target; FILE: a cross build's toolchain file, none for a native one; EMULATOR:
# what runs the target's programs, if anything)
set -euo pipefail

cmake=$1 cpack=$2 source=$3 build=$4 work=$5 linguas=$6 manual_config=$7 generator=$8
cc=$9 cxx=${10} localetest=${11} locpath=${12} toolchain=${13#--toolchain=}
shift 13
emulator=("$@")
source "$(dirname "${BASH_SOURCE[0]}")/installed_files.sh"

rm -rf "$work"
mkdir -p "$work"
if [[ $(id -u) == 0 ]] && setpriv --reuid=65534 --regid=65534 --clear-groups -- true 2>/dev/null; then
  root=$(mktemp -d "${TMPDIR:-/tmp}/vorl-prefix-install-XXXXXX")
  trap 'rm -rf "$root"' EXIT
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
  root=$work/root
  as_user=()
fi
mkdir -p "$root/source" "$root/home" "$root/tmp"
cd "$root"

# The sources as they are, without version control and build trees.
excludes=(--exclude=./.git --exclude=./build)
[[ $build != "$source"/* ]] || excludes+=("--exclude=./${build#"$source"/}")
tar -C "$source" "${excludes[@]}" -cf - . | tar -C "$root/source" --no-same-owner -xf -
# A toolchain file of the sources stays among them, beside those it includes.
if [[ $toolchain == "$source"/* ]]; then
  toolchain=$root/source/${toolchain#"$source"/}
elif [[ -n $toolchain ]]; then
  cp "$toolchain" "$root/toolchain.cmake"
  toolchain=$root/toolchain.cmake
fi
chmod -R a+rX "$root"
if ((${#as_user[@]})); then
  chmod 755 "$root"
  chown 65534:65534 "$root/home" "$root/tmp"
fi

home=$root/home
prefix=$home/.local
tree=$home/build
user() { # user COMMAND...: COMMAND as the user, with an environment of its own
  "${as_user[@]}" env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C TMPDIR="$root/tmp" "$@"
}
step() { # step NAME COMMAND...: COMMAND as the user, its output in WORK_DIR/NAME.log
  user "${@:2}" >"$work/$1.log" 2>&1 || { echo "$1 failed:"; cat "$work/$1.log"; exit 1; }
}
# Translated manual pages where the build under test has them.
translated=ON
[[ -n $(sed -n 's/^\[po4a_langs\] *//p' "$manual_config") ]] || translated=OFF
step configure "$cmake" -S "$root/source" -B "$tree" -G "$generator" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_TESTING=OFF -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DVORL_TRANSLATED_MANUALS=$translated -DVORL_ZSH_COMPLETION_DIR="$prefix/share/zsh/site-functions" \
  ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"}
step build "$cmake" --build "$tree" --parallel 4
step install "$cmake" --install "$tree"

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok $*"; }

# Nothing outside the prefix: the install wrote only there, and the user's
# home holds nothing but the build tree and the prefix.
outside=$(awk -v prefix="$prefix/" 'index($0, prefix) != 1' "$tree/install_manifest.txt")
[[ -z $outside ]] && ok "the install wrote under $prefix alone" ||
  fail "the install wrote outside $prefix:"$'\n'"$outside"
in_home=$(cd "$home" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | LC_ALL=C sort | paste -sd' ')
[[ $in_home == ".local build" ]] && ok "the home holds the build tree and the prefix alone" ||
  fail "the home holds: $in_home"
want=$(installed_files "$linguas" "$manual_config" share/zsh/site-functions | LC_ALL=C sort)
got=$(cd "$prefix" && find . ! -type d -printf '%m %P\n' | LC_ALL=C sort)
if [[ $got == "$want" ]]; then ok "the prefix holds what an install holds"; else
  fail "the prefix differs (- expected, + found):"
  diff <(echo "$want") <(echo "$got") || true
fi

# The installed vorl speaks German from the prefix's catalog, and English
# without it (whatever the system's own directory of catalogs holds).
banner() { # banner LANGUAGE BINARY: what the binary's --version prints
  env -i LC_ALL=C.UTF-8 LANGUAGE="$1" LOCPATH="$locpath" PATH=/usr/bin:/bin \
    "${emulator[@]}" "$2" --version
}
installed=$prefix/bin/vorl
german=$(banner de "$localetest")
english=$(banner "" "$localetest")
[[ $german != "$english" ]] || fail "the build tree's catalogs give no German"
[[ $(banner de "$installed") == "$german" ]] && ok "the installed vorl speaks German" ||
  fail "the installed vorl with LANGUAGE=de prints:"$'\n'"$(banner de "$installed")"
catalog=$prefix/share/locale/de/LC_MESSAGES/galdrun.mo
mv "$catalog" "$catalog.away"
[[ $(banner de "$installed") == "$english" ]] &&
  ok "without the prefix's German catalog it speaks English" ||
  fail "without the prefix's German catalog it prints:"$'\n'"$(banner de "$installed")"
mv "$catalog.away" "$catalog"

# That build makes no packages, as the configure says in one line: their
# vorl would look for the catalogs under the prefix, not where they put them.
reason="No packages from this build: its vorl looks for the catalogs in $prefix/share/locale, the \
packages put them in /usr/share/locale (configure with -DCMAKE_INSTALL_PREFIX=/usr)"
grep -qxF -- "-- $reason" "$work/configure.log" && ok "the configure says it makes no packages" ||
  fail "the configure does not say \"$reason\""
if (cd "$tree" && user "$cpack" -G DEB) >"$work/cpack.log" 2>&1; then
  fail "cpack made a package of the build"
elif grep -qF -- "$reason" <<<"$(tr -s ' \n' '  ' <"$work/cpack.log")"; then
  ok "cpack refuses, saying why"
else
  fail "cpack failed without saying why:"$'\n'"$(cat "$work/cpack.log")"
fi
exit $failed
