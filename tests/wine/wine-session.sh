#!/usr/bin/env bash
# Runs one Windows program under Wine on a private Xvfb and exits with its
# exit code. The Wine server stays up for the whole run, so that the program
# and everything it starts share one warm server.
#   wine-session.sh BUILD_DIR PROGRAM.exe [ARGUMENTS...]
# With only BUILD_DIR, it just makes sure the prefix exists.
set -euo pipefail

if [ "$#" -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [PROGRAM.exe [ARGUMENTS...]]" >&2
  exit 64
fi

# shellcheck source=tests/wine/wine-env.sh
. "$(dirname "$0")/wine-env.sh"

wyreno_wine_env "$1"
shift

# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  wyreno_stop_wine
  wyreno_stop_xvfb
}
trap cleanup EXIT

wyreno_start_xvfb
wyreno_prepare_prefix

if [ "$#" -eq 0 ]; then
  exit 0
fi

wineserver -p
status=0
wine "$@" || status=$?
exit "$status"
