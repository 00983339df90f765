#!/usr/bin/env bash
# The release tarball of HEAD (tools/release-tarball): the same bytes when
# made twice, its checksum file right, exactly the files git tracks under
# vorl-VERSION/; and, extracted into the build tree, it configures, builds
# and passes the library tests, the command's output and translation tests
# (not those of changing the vorlness, which depend on the privileges of
# whoever runs them) and the manual and install tests, with no git on PATH
# nor found by CMake and without network, leaving its sources as they came.
#
# Usage: release_tarball_test.sh SOURCE_DIR WORK_DIR CMAKE CTEST GENERATOR C_COMPILER CXX_COMPILER
set -euo pipefail

source=$1 work=$2 cmake=$3 ctest=$4 generator=$5 cc=$6 cxx=$7
export PATH=/usr/bin:/bin LC_ALL=C
skip() { echo "$*"; exit 77; }
why=$(git -C "$source" rev-parse --git-dir 2>&1 >/dev/null) ||
  skip "git reads no checkout at $source, so there is no tarball to make: ${why%%$'\n'*}"
if unshare -n true 2>/dev/null; then
  offline=(unshare -n)
elif unshare -cn true 2>/dev/null; then
  offline=(unshare -cn) # a plain user, in a user namespace of its own
else
  skip "unshare cannot give this process a network namespace of its own, so no build without network"
fi

rm -rf "$work"
mkdir -p "$work/a" "$work/b"
tarball=$("$source/tools/release-tarball" "$work/a")
"$source/tools/release-tarball" "$work/b" >/dev/null
name=$(basename "$tarball" .tar.gz)
failed=0
fail() { echo "FAIL $*"; failed=1; }
cmp "$tarball" "$work/b/$name.tar.gz" && echo "ok the same bytes when made twice" ||
  fail "two tarballs of one commit differ"
(cd "$work/a" && sha256sum --check --quiet "$name.tar.gz.sha256") && echo "ok checksum" ||
  fail "the checksum file does not match"
tracked=$(git -C "$source" ls-files | sed "s|^|$name/|" | sort)
listed=$(tar -tzf "$tarball" | grep -v '/$' | sort)
if [[ $listed == "$tracked" ]]; then echo "ok $name/ holds exactly the tracked files"; else
  fail "the tarball differs from git ls-files (- tracked, + in the tarball):"
  diff <(echo "$tracked") <(echo "$listed") || true
fi

# A PATH of every program of the machine but git's, and CMake told to look
# nowhere else.
mkdir -p "$work/bin" "$work/home"
for program in /usr/bin/* /bin/*; do
  [[ $(basename "$program") == git* ]] || ln -sf "$program" "$work/bin/"
done
tar -C "$work" -xzf "$tarball"
tree=$work/$name build=$work/build
offline() { # offline NAME COMMAND...: COMMAND without network, git, or the caller's environment
  "${offline[@]}" env -i HOME="$work/home" PATH="$work/bin" LC_ALL=C "${@:2}" >"$work/$1.log" 2>&1 ||
    { echo "$1 failed:"; tail -n 60 "$work/$1.log"; exit 1; }
}
offline configure "$cmake" -S "$tree" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=ON \
  "-DCMAKE_IGNORE_PATH=/usr/bin;/bin;/usr/sbin;/sbin;/usr/local/bin;/usr/local/sbin"
if grep -q '^VORL_GIT:FILEPATH=.*NOTFOUND$' "$build/CMakeCache.txt"; then echo "ok configured without git"; else
  fail "the configure found git: $(grep '^VORL_GIT:' "$build/CMakeCache.txt")"
fi
offline build "$cmake" --build "$build" --parallel 8
offline test "$ctest" --test-dir "$build" --parallel 4 --no-tests=error \
  -R '^(xstrtol|alloc_or_die|grow_or_die|quote|version_banner|usage|vorl_print|vorl_links|translation|manual_page|staged_install|close_stdout)' \
  -E '^memcheck\.'
tail -n 3 "$work/test.log" | grep . | head -n 1

extracted=$(cd "$work" && find "$name" ! -type d | sort)
if [[ $extracted == "$listed" ]]; then echo "ok the sources are as they came"; else
  fail "the build changed the sources (- in the tarball, + after the build):"
  diff <(echo "$listed") <(echo "$extracted") || true
fi
exit $failed
