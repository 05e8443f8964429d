# shellcheck shell=bash
# Source this file, then:
#   wyreno_wait_until SECONDS COMMAND [ARGUMENTS...]
#       runs COMMAND every tenth of a second until it succeeds (returns 0) or
#       it has been tried for SECONDS (returns 1). Where waiting longer is
#       pointless (the process that would bring the event about has ended),
#       COMMAND succeeds too, and the caller looks at what it found.

wyreno_wait_until() {
  local tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    if "$@"; then
      return 0
    fi
    tries=$((tries - 1))
    sleep 0.1
  done
  return 1
}
