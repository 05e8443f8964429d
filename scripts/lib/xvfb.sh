# shellcheck shell=bash
# A private X server, for scripts/run and scripts/bench and for the Wine
# sessions. Source this file, then:
#   wyreno_start_xvfb   start a private Xvfb of WYRENO_XVFB_SCREEN and export
#                       its DISPLAY
#   wyreno_stop_xvfb    stop it
# wyreno_start_xvfb returns non-zero on failure; callers run under `set -e` or
# check the result.

# shellcheck source=scripts/lib/wait.sh
. "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

# Screen size of the private X server: room for the whole window of a
# 1024-line screen.
WYRENO_XVFB_SCREEN=${WYRENO_XVFB_SCREEN:-1280x1024x24}
WYRENO_XVFB_PID=${WYRENO_XVFB_PID:-}
WYRENO_XVFB_DIR=${WYRENO_XVFB_DIR:-}

# True once Xvfb has written its display number (it is then ready for
# clients), or once it has ended.
wyreno_xvfb_ready_or_gone() {
  [ -s "$WYRENO_XVFB_DIR/display" ] || ! kill -0 "$WYRENO_XVFB_PID" 2>/dev/null
}

# Starts Xvfb on the first free display number (-displayfd) and waits until
# it accepts connections.
wyreno_start_xvfb() {
  WYRENO_XVFB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/wyreno-xvfb.XXXXXX") || return 1
  local number_file="$WYRENO_XVFB_DIR/display"
  Xvfb -displayfd 3 -screen 0 "$WYRENO_XVFB_SCREEN" -nolisten tcp \
    3>"$number_file" >"$WYRENO_XVFB_DIR/log" 2>&1 &
  WYRENO_XVFB_PID=$!
  wyreno_wait_until 10 wyreno_xvfb_ready_or_gone || true
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start:" >&2
    cat "$WYRENO_XVFB_DIR/log" >&2
    return 1
  fi
  local number
  number=$(head -n 1 "$number_file")
  export DISPLAY=":$number"
}

wyreno_stop_xvfb() {
  if [ -n "$WYRENO_XVFB_PID" ]; then
    kill "$WYRENO_XVFB_PID" 2>/dev/null || true
    wait "$WYRENO_XVFB_PID" 2>/dev/null || true
    WYRENO_XVFB_PID=
  fi
  if [ -n "$WYRENO_XVFB_DIR" ]; then
    rm -rf "$WYRENO_XVFB_DIR"
    WYRENO_XVFB_DIR=
  fi
}
