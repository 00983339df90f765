#!/usr/bin/env bash
# README gives the set-up commands, and CI runs the test command as README
# gives it: a change to one that misses the other fails here. README's
# routes from the sources never share a tree: the tree of the route with
# CMake alone is neither a preset's tree nor one that holds them (a build
# of vorl at the top of build/ would meet the directory build/vorl), and its
# steps, each needing the one before, are joined so that a failure stops
# them.
#
# Usage: readme_commands_test.sh README CI_RUN PRESETS
set -euo pipefail

readme=$1 ci_run=$2 presets=$3
build_command='tools/build && build/vorl/vorl -n 7 build/vorl/vorl'
test_command='tools/test'
cmake_tree=build/cmake
cmake_route=(
  "cmake -S . -B $cmake_tree -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=\$HOME/.local \\"
  "    -DBUILD_TESTING=OFF &&"
  "  cmake --build $cmake_tree &&"
  "  cmake --install $cmake_tree"
)

status=0
for command in "$build_command" "$test_command" "cmake --install build/vorl" \
  "tools/install-packages build package && cmake --workflow --preset package" \
  "xargs -d '\n' rm -f -- < build/vorl/install_manifest.txt"; do
  if ! grep -qxF "    $command" "$readme"; then
    echo "README gives no command line \"$command\""
    status=1
  fi
done
# The route with CMake alone, its lines one after the other.
route=$(printf '    %s\n' "${cmake_route[@]}")
if ! grep -qzF -- "$route" "$readme"; then
  echo "README gives no route with CMake alone as:"$'\n'"$route"
  status=1
fi
# Every preset's tree is build/NAME (the base preset's binaryDir).
grep -qF '"binaryDir": "${sourceDir}/build/${presetName}"' "$presets" ||
  { echo "$presets: the presets' trees are no longer build/NAME"; status=1; }
for name in $(sed -n 's/^ *"name": "\([^"]*\)",.*/\1/p; s/^ *{ "name": "\([^"]*\)".*/\1/p' "$presets" | sort -u); do
  case $cmake_tree/ in
  build/"$name"/*) echo "README's tree $cmake_tree is that of the preset $name"; status=1 ;;
  esac
done
[[ $cmake_tree == build/?* ]] || { echo "README's tree $cmake_tree holds the presets' trees"; status=1; }
if ! sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$ci_run" |
  grep -xF "$test_command" >/dev/null; then
  echo "$ci_run does not run README's test command \"$test_command\""
  status=1
fi
((status == 0)) && echo "README gives the commands and the route with CMake alone in a tree of its own; $ci_run runs the test command"
exit "$status"
