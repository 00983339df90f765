#!/usr/bin/env bash
# A distribution's cross build: dpkg-buildpackage -a ARCH, with
# DEB_BUILD_OPTIONS=nocheck and the nocheck profile, on a copy of the
# sources given a minimal debhelper directory (dh with its cmake build
# system, and the project's own changelog, copyright and lintian overrides),
# in WORK_DIR. The cross compiler is debhelper's choice; no toolchain file of
# the project is read. Then the package made: its architecture, its
# dependencies (the target's C library alone), the files Debian's package
# holds, and its vorl: a program of the target that loads no C++ runtime.
# That nocheck left the tests out of the build is checked in its cache.
#
# Skips, naming what is missing, where the builder lacks debhelper, the
# target's cross compiler or its C library (multiarch), or a build
# dependency; under VORL_CI these are errors (tests/support/missing_tool.sh).
#
# Usage: debian_cross_test.sh SOURCE_DIR WORK_DIR ARCH CMAKE NO_CXX_RUNTIME_SCRIPT
set -euo pipefail

source_dir=$1 work=$2 arch=$3 cmake=$4 no_cxx_runtime=$5
missing() { exec sh "$(dirname "$0")/../support/missing_tool.sh" "debian_cross_package: $*"; }

for tool in dpkg-buildpackage:dpkg-dev dpkg-architecture:dpkg-dev dh:debhelper \
  dpkg-deb:dpkg file:file readelf:binutils; do
  command -v "${tool%%:*}" >/dev/null || missing "${tool%%:*} is missing (Debian package ${tool#*:})"
done
triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) ||
  missing "dpkg-architecture knows no architecture $arch"
command -v "$triplet-g++" >/dev/null ||
  missing "$triplet-g++ is missing (Debian package crossbuild-essential-$arch)"
[[ $(dpkg-query -W -f='${Status}' "libc6-dev:$arch" 2>/dev/null) == *'install ok installed'* ]] ||
  missing "the C library of $arch is not installed (dpkg --add-architecture $arch; Debian package libc6-dev:$arch)"

rm -rf "$work"
tree=$work/vorl
mkdir -p "$tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude='./obj-*' --exclude=./debian \
  -cf - . | tar -C "$tree" -xf -

# The minimal debhelper directory. The .deb holds what the project's own
# (cmake/packaging.cmake) holds: Debian's copyright instead of LICENSE, the
# changelog, lintian's overrides, the zsh completion where Debian's zsh
# reads it.
debian=$tree/debian
mkdir -p "$debian"
cp "$source_dir/packaging/changelog" "$debian/changelog"
cp "$source_dir/packaging/copyright" "$debian/copyright"
cp "$source_dir/packaging/lintian-overrides" "$debian/vorl.lintian-overrides"
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$debian/changelog" | head -n1)
cat >"$debian/control" <<EOF
Source: vorl
Section: utils
Priority: optional
Maintainer: $maintainer
Build-Depends: debhelper-compat (= 13), cmake, gettext, po4a, googletest <!nocheck>
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: vorl
Architecture: any
Depends: \${shlibs:Depends}, \${misc:Depends}
Description: run a command at an adjusted vorlness
 vorl runs a command with its scheduling priority, its vorlness, changed
 by an adjustment, or, given no command, prints the current vorlness.
EOF
cat >"$debian/rules" <<'EOF'
#!/usr/bin/make -f
%:
	dh $@ --buildsystem=cmake

override_dh_auto_configure:
	dh_auto_configure -- -DVORL_ZSH_COMPLETION_DIR=share/zsh/vendor-completions

execute_after_dh_auto_install:
	rm debian/vorl/usr/share/doc/vorl/LICENSE
EOF
chmod +x "$debian/rules"

run() { # run LOG COMMAND...: in the copy, in an environment of its own
  (cd "$tree" && env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$work" LC_ALL=C.UTF-8 \
    DEB_BUILD_OPTIONS="nocheck parallel=$(($(nproc) < 8 ? $(nproc) : 8))" DEB_BUILD_PROFILES=nocheck \
    "${@:2}") >"$1" 2>&1
}
run "$work/builddeps.log" dpkg-checkbuilddeps -a "$arch" ||
  missing "the build dependencies for $arch are not met: $(grep -m1 -o 'Unmet build dependencies:.*' "$work/builddeps.log")"
run "$work/build.log" dpkg-buildpackage -a "$arch" -b -uc -us ||
  { tail -n 40 "$work/build.log"; echo "FAIL dpkg-buildpackage -a $arch (log: $work/build.log)"; exit 1; }
echo "ok dpkg-buildpackage -a $arch"

failed=0
fail() { echo "FAIL $*"; failed=1; }
check() { # check WHAT FOUND PATTERN
  if [[ $2 =~ $3 ]]; then echo "ok $1: $2"; else fail "$1: \"$2\" does not match /$3/"; fi
}
debs=("$work"/vorl_*_"$arch".deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || { echo "FAIL no vorl_*_$arch.deb in $work"; exit 1; }
deb=${debs[0]}
check "the build's tests" "$(grep '^BUILD_TESTING:' "$tree"/obj-*/CMakeCache.txt)" '=OFF$'
check Architecture "$(dpkg-deb -f "$deb" Architecture)" "^$arch\$"
check Depends "$(dpkg-deb -f "$deb" Depends)" '^libc6 \(>= [0-9][^)]*\)$'

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/bin/vorl usr/share/man/man1/vorl.1.gz usr/share/locale/de/LC_MESSAGES/galdrun.mo \
  usr/share/doc/vorl/copyright usr/share/doc/vorl/changelog.Debian.gz \
  usr/share/lintian/overrides/vorl usr/share/zsh/vendor-completions/_vorl; do
  [[ -f $root/$file ]] && echo "ok /$file" || fail "no /$file in the package"
done
for file in usr/share/doc/vorl/LICENSE usr/share/zsh/site-functions/_vorl; do
  [[ -e $root/$file ]] && fail "/$file in the package: Debian's own file replaces it" || echo "ok no /$file"
done

# The binary is the target's: what file says, and the machine in its ELF
# header as dpkg-architecture's target CPU names it.
binary=$root/usr/bin/vorl
check "file vorl" "$(file -b "$binary")" '^ELF .* executable'
machine=$(readelf -h "$binary" | sed -n 's/^ *Machine: *//p')
case $triplet in
  aarch64-*) expected='^AArch64$' ;;
  arm-*) expected='^ARM$' ;;
  x86_64-*) expected='X86-64' ;;
  *) expected=. ;;
esac
check "ELF machine" "$machine" "$expected"
"$cmake" -DBINARY="$binary" -DREADELF=readelf -P "$no_cxx_runtime" || fail "vorl loads the C++ runtime"

((failed == 0)) || exit 1
echo "the $arch package of a distribution's cross build is as it should be"
