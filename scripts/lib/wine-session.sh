#!/usr/bin/env bash
# Runs one Windows program under Wine on a private Xvfb and exits with its
# exit code. The Wine server stays up for the whole run, so that the program
# and everything it starts share one warm server.
#   wine-session.sh BUILD_DIR PROGRAM.exe [ARGUMENTS...]
#   wine-session.sh BUILD_DIR --command COMMAND [ARGUMENTS...]
# With only BUILD_DIR, it just makes sure the prefix exists. With --command it
# runs COMMAND in the session instead, for callers that start several Windows
# programs with `wine` themselves.
# Where this machine cannot run 32-bit Windows programs at all (route none,
# see wine-route.sh), it says why and exits with 77, which CTest reports as
# a skipped test.
set -euo pipefail

skipped_status=77

if [ "$#" -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [PROGRAM.exe [ARGUMENTS...] | --command COMMAND [ARGUMENTS...]]" >&2
  exit 64
fi

# shellcheck source=scripts/lib/wine-env.sh
. "$(dirname "$0")/wine-env.sh"

wyreno_wine_route
if [ "$WYRENO_WINE_ROUTE_IN_USE" = none ]; then
  echo "skipped: $(wyreno_wine_route_sentence)"
  exit "$skipped_status"
fi
if [ "$WYRENO_WINE_ROUTE_IN_USE" = emulated ] && [ -z "${WYRENO_I386_NAMESPACE:-}" ]; then
  wyreno_wine_route_sentence >&2
fi
# The whole session, Xvfb and the Wine server included, in one namespace.
wyreno_enter_wine_route "$0" "$@"
wyreno_wine_env "$1"
shift

# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  wyreno_stop_wine
  wyreno_stop_xvfb
}
trap cleanup EXIT

if [ -n "${WYRENO_I386_NAMESPACE:-}" ]; then
  # A server left behind by an interrupted session lives in that session's
  # namespace, where it can neither be joined as a new one nor debug this
  # session's programs.
  wyreno_stop_wine
fi
wyreno_start_xvfb
wyreno_prepare_prefix

if [ "$#" -eq 0 ]; then
  exit 0
fi

wineserver -p
status=0
if [ "$1" = --command ]; then
  shift
  "$@" || status=$?
else
  wine "$@" || status=$?
fi
exit "$status"
