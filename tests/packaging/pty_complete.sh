# shellcheck shell=bash
# Sourced by the completion tests: completion as a user at a terminal gets it.
#
# pty_complete WORK SETUP LINE... -- COMMAND...: runs COMMAND, an
# interactive shell, on a pseudo-terminal (util-linux's script), types SETUP
# and a newline, then each LINE followed by a tab, the key Ctrl-X b and
# Ctrl-U, and prints, one a line, what the line being edited read at
# Ctrl-X b, or "(no answer)". SETUP must bind Ctrl-X b to write the line
# being edited to WORK/dump, and then create WORK/ready.
pty_complete() {
  local work=$1 setup=$2
  shift 2
  local lines=()
  while [[ $1 != -- ]]; do lines+=("$1"); shift; done
  shift
  rm -f "$work/ready" "$work/dump" "$work/answers"
  {
    printf '%s\n' "$setup"
    pty_wait_for "$work/ready" 100
    # The shell reads the next line with its terminal in raw mode only once
    # its line editor starts, just after SETUP has run; what comes before
    # is edited by the terminal (Ctrl-U would erase it).
    sleep 0.5
    local line
    for line in "${lines[@]}"; do
      for _ in 1 2 3; do
        printf '\025%s\t\030b\025' "$line"
        ! pty_wait_for "$work/dump" 50 || break
      done
      if [[ -e $work/dump ]]; then cat "$work/dump" >&3; else echo "(no answer)" >&3; fi
      rm -f "$work/dump"
    done
    printf 'exit\n'
    sleep 0.5
  } 3>"$work/answers" | script -q -e -c "$(printf '%q ' "$@")" /dev/null >"$work/pty.out" 2>&1
  cat "$work/answers"
}

# pty_wait_for FILE TENTHS: until FILE exists, at most TENTHS tenths of a second.
pty_wait_for() {
  local i
  for ((i = 0; i < $2; i++)); do
    [[ -e $1 ]] && return 0
    sleep 0.1
  done
  return 1
}

# pty_expect WORK SETUP -- COMMAND...: pty_complete with the lines of the
# array pty_lines, each of which must become the same entry of pty_wanted;
# prints a line for each, and fails if any differs.
# shellcheck disable=SC2154 # pty_lines and pty_wanted are the caller's
pty_expect() {
  local work=$1 setup=$2 got i status=0
  shift 3
  mapfile -t got < <(pty_complete "$work" "$setup" "${pty_lines[@]}" -- "$@")
  for i in "${!pty_lines[@]}"; do
    if [[ ${got[i]-} == "${pty_wanted[i]}" ]]; then
      echo "ok at a terminal [${pty_lines[i]}]"
    else
      echo "FAIL at a terminal [${pty_lines[i]}]: the line became [${got[i]-}], expected [${pty_wanted[i]}]"
      status=1
    fi
  done
  return $status
}
