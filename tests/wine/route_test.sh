#!/usr/bin/env bash
# shellcheck disable=SC2016  # the code strings are for an inner shell
# Checks how scripts/lib/wine-route.sh decides the route for Wine's 32-bit processes:
# a chosen route is taken as it is and a wrong one refused, detection is
# silent and agrees with the probe, a detected route is passed on to child
# processes, and without qemu a kernel that runs no 32-bit program has no
# route. Runs no Windows program.
set -uo pipefail

route_script="$(dirname "$0")/../../scripts/lib/wine-route.sh"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs CODE in a fresh shell that has sourced wine-route.sh, without any
# route or detection from this environment; extra NAME=VALUE settings first.
in_route_shell() {
  local code=$1
  shift
  env -u WYRENO_WINE_ROUTE -u WYRENO_WINE_ROUTE_IN_USE -u WYRENO_WINE_ROUTE_REASON \
    -u WYRENO_I386_NAMESPACE "$@" bash -c ". '$route_script'; $code"
}

# --- a chosen route ------------------------------------------------------------
# value | route in use, or "refused" | emulation packages needed
while IFS='|' read -r value expected needed; do
  output=$(in_route_shell 'wyreno_wine_route && echo "$WYRENO_WINE_ROUTE_IN_USE: $WYRENO_WINE_ROUTE_REASON"' \
    WYRENO_WINE_ROUTE="$value" 2>&1)
  status=$?
  if [ "$expected" = refused ]; then
    if [ "$status" -ne 64 ] || ! grep -q "WYRENO_WINE_ROUTE must be" <<<"$output"; then
      fail "WYRENO_WINE_ROUTE=$value: not refused (status $status: $output)"
    fi
  elif [ "$output" != "$expected: chosen with WYRENO_WINE_ROUTE=$value" ]; then
    fail "WYRENO_WINE_ROUTE=$value: got '$output'"
  fi
  if [ -n "$needed" ]; then
    actual=no
    if in_route_shell wyreno_emulation_needed WYRENO_WINE_ROUTE="$value"; then
      actual=yes
    fi
    if [ "$actual" != "$needed" ]; then
      fail "WYRENO_WINE_ROUTE=$value: emulation packages needed: $actual, expected $needed"
    fi
  fi
done <<'EOF'
native|native|no
emulated|emulated|yes
none|none|no
Emulated|refused|
qemu|refused|
EOF

# --- detection -----------------------------------------------------------------
probe_status=$(in_route_shell wyreno_probe_status)
runs_native=no
[ "$probe_status" -eq 42 ] && runs_native=yes
echo "the kernel runs the 32-bit probe: $runs_native (exit $probe_status)"

detection_noise=$(in_route_shell wyreno_wine_route 2>&1)
[ -z "$detection_noise" ] || fail "detection printed: $detection_noise"

route=$(in_route_shell 'wyreno_wine_route; echo "$WYRENO_WINE_ROUTE_IN_USE"')
echo "detected route: $route"
case "$route:$runs_native" in
  native:yes | emulated:no | none:no) ;;
  *) fail "detected route $route where the kernel runs the probe: $runs_native" ;;
esac

# The detected route reaches a child, which takes it over without probing:
# there a probe would report a kernel that runs nothing.
child_code=". '$route_script'; wyreno_probe_status() { echo 1; }; wyreno_wine_route
  echo \"\$WYRENO_WINE_ROUTE_IN_USE\""
inherited=$(in_route_shell "wyreno_wine_route; bash -c $(printf %q "$child_code")" 2>&1)
[ "$inherited" = "$route" ] || fail "a child process found the route '$inherited', not '$route'"

# Without qemu, a kernel that runs no 32-bit program has no route, and the
# reason names what is missing.
if [ "$runs_native" = no ]; then
  output=$(in_route_shell 'wyreno_wine_route; echo "$WYRENO_WINE_ROUTE_IN_USE: $WYRENO_WINE_ROUTE_REASON"' \
    WYRENO_QEMU_I386=/nonexistent/qemu-i386-static)
  case "$output" in
    "none: "*/nonexistent/qemu-i386-static*) ;;
    *) fail "without qemu: got '$output'" ;;
  esac
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures checks failed"
  exit 1
fi
echo "the route is decided as expected"
