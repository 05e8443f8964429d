#!/usr/bin/env bash
# Runs the trace digest natively and as the Windows build under Wine and
# fails on the first difference.
#   compare.sh NATIVE_DIGEST BUILD_DIR WINDOWS_DIGEST.exe
set -euo pipefail

native=$1
build_dir=$2
windows=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/wyreno-digest.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$native" >"$work/native.txt"
"$(dirname "$0")/../wine/wine-session.sh" "$build_dir" "$windows" | tr -d '\r' >"$work/windows.txt"

lines=$(wc -l <"$work/native.txt")
if ! diff -u "$work/native.txt" "$work/windows.txt" | head -n 20; then
  :
fi
if ! cmp -s "$work/native.txt" "$work/windows.txt"; then
  echo "the Windows build traces differently from the native build" >&2
  exit 1
fi
echo "identical digests for $lines traces"
