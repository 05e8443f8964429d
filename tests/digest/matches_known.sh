#!/usr/bin/env bash
# Compares a trace digest with the known-good one, trace by trace: every line
# must be the known line of the same trace, and a full grid must have them all.
#   matches_known.sh KNOWN_DIGEST COMMAND [ARGUMENT...]
# COMMAND prints the digest (its first line names the grid). A reduced or a
# small grid has fewer traces, in another order; each must still be the known
# line. A reduced grid's traces must together cover every ring and wheel
# pair, a small grid's every ring size and every wheel size.
set -euo pipefail

known=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/wyreno-known.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$@" | tr -d '\r' >"$work/digest.txt"
awk -v known_file="$known" '
  function name(line) { return substr(line, 1, index(line, ": ") - 1) }
  BEGIN {
    while ((getline line < known_file) > 0) {
      if (line !~ /^grid: /) {
        known[name(line)] = line; total++
        split(line, fields, " "); if (!(fields[2] in pairs)) { pairs[fields[2]] = 1; pairCount++ }
        split(fields[2], sizes, "/"); if (!(sizes[1] in rings)) { rings[sizes[1]] = 1; ringCount++ }
        if (!(sizes[2] in wheels)) { wheels[sizes[2]] = 1; wheelCount++ }
      }
    }
  }
  FNR == 1 { grid = $2; next }
  {
    traces++
    if (!($2 in covered)) { covered[$2] = 1; coveredCount++ }
    split($2, sizes, "/")
    if (!(sizes[1] in ringsCovered)) { ringsCovered[sizes[1]] = 1; ringsCoveredCount++ }
    if (!(sizes[2] in wheelsCovered)) { wheelsCovered[sizes[2]] = 1; wheelsCoveredCount++ }
    if (!(name($0) in known)) { print "not a trace of the grid: " $0; wrong++ }
    else if (known[name($0)] != $0) {
      if (wrong < 20) print "expected " known[name($0)] "\n     got " $0
      wrong++
    }
  }
  END {
    if (grid == "full" && traces != total) {
      print "the full grid has " total " traces, the digest " traces; wrong++
    }
    if (grid != "small" && coveredCount != pairCount) {
      print "the digest covers " coveredCount " of the " pairCount " ring and wheel pairs"; wrong++
    }
    if (ringsCoveredCount != ringCount || wheelsCoveredCount != wheelCount) {
      print "the digest covers " ringsCoveredCount " of the " ringCount " ring sizes and " \
        wheelsCoveredCount " of the " wheelCount " wheel sizes"; wrong++
    }
    if (traces == 0) { print "the digest printed no traces"; wrong++ }
    if (wrong) { print wrong " of " traces " traces differ from the known digest"; exit 1 }
    print "all " traces " traces as known (" grid " grid)"
  }' "$work/digest.txt"
