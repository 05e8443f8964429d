#!/usr/bin/env bash
# Runs the trace digest natively and as the Windows build under Wine and
# fails on the first difference.
#   compare.sh NATIVE_DIGEST BUILD_DIR WINDOWS_DIGEST.exe
# Where 32-bit programs run natively both trace the full grid. Where they run
# emulated (see wine-route.sh), the emulated x87 code would take far too long
# for it, and both trace the reduced grid, which still covers every ring and
# wheel pair. Where Wine cannot run them, the test is skipped (exit 77).
set -euo pipefail

native=$1
build_dir=$2
windows=$3
wine_dir="$(dirname "$0")/../wine"
skipped_status=77

# shellcheck source=tests/wine/wine-route.sh
. "$wine_dir/wine-route.sh"
wyreno_wine_route
case "$WYRENO_WINE_ROUTE_IN_USE" in
  native) grid=full ;;
  emulated) grid=reduced ;;
  *)
    echo "skipped: Wine cannot run 32-bit programs here: $WYRENO_WINE_ROUTE_REASON"
    exit "$skipped_status"
    ;;
esac
echo "grid: $grid (32-bit programs run $WYRENO_WINE_ROUTE_IN_USE)"

work=$(mktemp -d "${TMPDIR:-/tmp}/wyreno-digest.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$native" "$grid" >"$work/native.txt"
"$wine_dir/wine-session.sh" "$build_dir" "$windows" "$grid" | tr -d '\r' >"$work/windows.txt"

# The first line names the grid; the rest are the traces.
traces=$(($(wc -l <"$work/native.txt") - 1))
if ! diff -u "$work/native.txt" "$work/windows.txt" | head -n 20; then
  :
fi
if ! cmp -s "$work/native.txt" "$work/windows.txt"; then
  echo "the Windows build traces differently from the native build" >&2
  exit 1
fi
echo "identical digests for $traces traces ($grid grid)"
