# shellcheck shell=bash
# Wine on a private X server, for the Wine tests, scripts/run and
# scripts/bench. Source this file (it brings xvfb.sh and wine-route.sh), then:
#   wyreno_wine_env BUILD_DIR   use the prefix of the route (wine-route.sh) in
#                               BUILD_DIR: wineprefix, or wineprefix-emulated
#                               when the 32-bit processes run through qemu
#   wyreno_start_xvfb           start a private Xvfb (xvfb.sh)
#   wyreno_prepare_prefix       create the prefix when it is missing
#   wyreno_stop_wine            stop every Wine process of the prefix that
#                               wyreno_wine_env chose (nothing before it)
#   wyreno_stop_xvfb            stop the private Xvfb (xvfb.sh)
# The functions return non-zero on failure; callers run under `set -e` or
# check the result. Where 32-bit programs run emulated, the caller runs in the
# route's namespace (wyreno_enter_wine_route) before it uses Wine.

# shellcheck source=scripts/lib/wine-route.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-route.sh"
# shellcheck source=scripts/lib/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# The prefix wyreno_wine_env chose; empty until then.
WYRENO_WINE_PREFIX=

wyreno_wine_env() {
  local build_dir
  build_dir=$(cd "$1" && pwd) || return 1
  wyreno_wine_route || return 1
  export WINEDEBUG=-all
  # No Mono or Gecko installers, no desktop menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  if [ "$WYRENO_WINE_ROUTE_IN_USE" = emulated ]; then
    # A prefix made there holds the 32-bit system that only the namespace
    # with qemu could install; it is kept apart from a natively made one.
    export WINEPREFIX="$build_dir/wineprefix-emulated"
    # A crashing program would start the debugger, which hangs under qemu.
    WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winedbg.exe=d"
  else
    export WINEPREFIX="$build_dir/wineprefix"
  fi
  WYRENO_WINE_PREFIX=$WINEPREFIX
  # A Czech locale makes Windows-1250 the ANSI code page.
  export LC_ALL=cs_CZ.UTF-8
}

# Only the server of our own prefix: without one, wineserver -k would stop
# the server of the user's ~/.wine and whatever runs there.
wyreno_stop_wine() {
  if [ -n "$WYRENO_WINE_PREFIX" ]; then
    WINEPREFIX="$WYRENO_WINE_PREFIX" wineserver -k 2>/dev/null || true
  fi
}

# Creates the prefix when it is missing (about ten seconds), and turns off
# window-manager control of Wine's windows: without a window manager a
# managed window stalls for about two seconds whenever it is destroyed.
# A prefix is complete once its marker file exists; an incomplete one left by
# an interrupted run is made again. Needs a display (wyreno_start_xvfb).
wyreno_prepare_prefix() {
  local marker="$WINEPREFIX/.wyreno-prefix-ready"
  if [ -e "$marker" ]; then
    return 0
  fi
  if [ -d "$WINEPREFIX" ]; then
    rm -rf "$WINEPREFIX"
  fi
  echo "Creating the Wine prefix $WINEPREFIX" >&2
  wineboot -i >/dev/null 2>&1 || return 1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 || return 1
  # The registry reaches the prefix's files when the server shuts down.
  wineserver -w || return 1
  grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg" || return 1
  touch "$marker"
}
