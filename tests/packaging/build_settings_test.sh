#!/usr/bin/env bash
# The configure's check of the texts that config.h spells into C strings
# (cmake/check_settings.cmake): good values pass silently, each bad one is
# refused with one line naming its setting.
#
# Usage: build_settings_test.sh CMAKE CHECK_SETTINGS_SCRIPT
set -euo pipefail

cmake=$1 script=$2
export LC_ALL=C PATH=/usr/bin:/bin
defaults=(-DVORL_BUG_ADDRESS=bugs@example.org "-DVORL_AUTHOR=the team"
  "-DVORL_COPYRIGHT_HOLDER=the team" -DVORL_COPYRIGHT_YEAR=2026)
failed=0
# case EXPECTED SETTING VALUE: EXPECTED is "ok" or "refused".
case_of() {
  local expected=$1 setting=$2 value=$3 output status=0 message
  output=$("$cmake" "${defaults[@]}" "-D$setting=$value" -P "$script" 2>&1) || status=$?
  # CMake indents the message under its "CMake Error at ..." line.
  message=$(grep '^  [^ ]' <<<"$output" || true)
  if [[ $expected == ok && $status == 0 && -z $output ]]; then
    echo "ok $setting=$value accepted"
  elif [[ $expected == refused && $status != 0 && $message == "  $setting"* &&
          $(wc -l <<<"$message") == 1 ]]; then
    echo "ok $setting=$value refused:$message"
  else
    echo "FAIL $setting=$value: expected $expected, status $status:"; echo "$output"; failed=1
  fi
}
case_of ok VORL_COPYRIGHT_YEAR 2026
case_of ok VORL_COPYRIGHT_YEAR 2025-2026
case_of refused VORL_COPYRIGHT_YEAR '"2026"'
case_of refused VORL_COPYRIGHT_YEAR '2026\'
case_of refused VORL_COPYRIGHT_YEAR ''
case_of ok VORL_COPYRIGHT_HOLDER 'Zoë Galdrun & Co.'
case_of refused VORL_COPYRIGHT_HOLDER 'the "team"'
case_of refused VORL_COPYRIGHT_HOLDER 'C:\team'
case_of refused VORL_COPYRIGHT_HOLDER $'the\nteam'
case_of refused VORL_COPYRIGHT_HOLDER '100% team'
case_of refused VORL_COPYRIGHT_HOLDER ''
case_of refused VORL_AUTHOR $'the\tteam'
case_of refused VORL_BUG_ADDRESS 'bugs"@example.org'
exit $failed
