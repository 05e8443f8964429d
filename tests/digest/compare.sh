#!/usr/bin/env bash
# Runs the trace digest of the Windows build under Wine and compares it with
# the known-good digest, trace by trace.
#   compare.sh KNOWN_DIGEST BUILD_DIR WINDOWS_DIGEST.exe
# Where 32-bit programs run natively it traces the full grid. Where they run
# emulated (see wine-route.sh), where every x87 operation is a call into qemu,
# it traces the small grid (trace_digest.cpp): every ring size and every wheel
# size, the largest ring with every wheel and every ring's largest wheel. Where
# Wine cannot run them, the test is skipped (exit 77).
set -euo pipefail

known=$1
build_dir=$2
windows=$3
wine_dir="$(dirname "$0")/../../scripts/lib"
skipped_status=77

# shellcheck source=scripts/lib/wine-route.sh
. "$wine_dir/wine-route.sh"
wyreno_wine_route
case "$WYRENO_WINE_ROUTE_IN_USE" in
  native) grid=full ;;
  emulated) grid=small ;;
  *)
    echo "skipped: Wine cannot run 32-bit programs here: $WYRENO_WINE_ROUTE_REASON"
    exit "$skipped_status"
    ;;
esac
echo "grid: $grid (32-bit programs run $WYRENO_WINE_ROUTE_IN_USE)"

work=$(mktemp -d "${TMPDIR:-/tmp}/wyreno-digest.XXXXXX")
trap 'rm -rf "$work"' EXIT

if [ "$grid" = full ]; then
  "$wine_dir/wine-session.sh" "$build_dir" "$windows" "$grid" | tr -d '\r' >"$work/windows.txt"
else
  # Emulated, one process keeps one core busy for minutes: two processes in
  # the one session share the traces, and their lines taken in turn give the
  # whole digest.
  # shellcheck disable=SC2016  # expanded by the inner shell
  "$wine_dir/wine-session.sh" "$build_dir" --command bash -c '
    wine "$1" "$3" 0/2 >"$2/share0.txt" &
    first=$!
    status=0
    wine "$1" "$3" 1/2 >"$2/share1.txt" || status=$?
    wait "$first" || status=$?
    exit "$status"' digest-shares "$windows" "$work" "$grid"
  for share in 0 1; do
    tr -d '\r' <"$work/share$share.txt" >"$work/lines$share.txt"
  done
  {
    head -n 1 "$work/lines0.txt"
    paste -d '\n' <(tail -n +2 "$work/lines0.txt") <(tail -n +2 "$work/lines1.txt") | grep -v '^$'
  } >"$work/windows.txt"
fi

"$(dirname "$0")/matches_known.sh" "$known" cat "$work/windows.txt"
