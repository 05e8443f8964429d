# shellcheck shell=bash
# How Wine's 32-bit processes run on this machine:
#   native     the kernel runs 32-bit programs itself
#   emulated   it does not (IA32 emulation switched off), so they run through
#              qemu-i386-static, registered for i386 programs with binfmt_misc
#              inside a private user and mount namespace (Linux 6.7 or later);
#              nothing changes system-wide. The Wine server is the 64-bit one
#              (package wine64), which runs natively and can debug the
#              emulated programs, as the Wine tests' driver does.
#   none       neither works
# WYRENO_QEMU_I386 and WYRENO_NATIVE_WINESERVER name qemu and the 64-bit
# server where they are not in Debian's places.
# WYRENO_WINE_ROUTE=native|emulated|none chooses the route; unset or auto
# detects it. Source this file, then:
#   wyreno_wine_route         resolve the route into WYRENO_WINE_ROUTE_IN_USE
#                             and WYRENO_WINE_ROUTE_REASON; a detected route
#                             is exported, so that child processes take it over
#   wyreno_enter_wine_route SCRIPT [ARGUMENTS...]
#                             on the emulated route, run SCRIPT again in a
#                             private namespace with qemu registered, in place
#                             of this process; every Wine process of a session
#                             must share it (the server may debug only programs
#                             of its own user namespace)
#   wyreno_emulation_needed   whether the packages of the emulated route are
#                             needed here (for scripts/deps, before they exist)
#   wyreno_wine_route_sentence
#                             the one line that tells the resolved route and
#                             why, as every script says it

WYRENO_QEMU_I386=${WYRENO_QEMU_I386:-/usr/bin/qemu-i386-static}
WYRENO_NATIVE_WINESERVER=${WYRENO_NATIVE_WINESERVER:-/usr/lib/wine/wineserver64}

# A binfmt_misc entry for i386 ELF executables and shared objects, in the
# register file's syntax (:name:type:offset:magic:mask:interpreter:flags),
# with the magic and mask qemu registers for i386. Flag F opens the
# interpreter when the entry is made, so that it is found from any mount.
wyreno_i386_binfmt_entry() {
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':wyreno-i386:M::%s:%s:%s:F' "$magic" "$mask" "$1"
}

# Run by bash inside a new user and mount namespace with the arguments
# ENTRY COMMAND...: mounts the namespace's own binfmt_misc, registers ENTRY
# and runs COMMAND, marked as running there.
# shellcheck disable=SC2016  # expanded by the inner shell
WYRENO_I386_NAMESPACE_SCRIPT='
entry=$1
shift
if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
   ! printf "%s" "$entry" 2>/dev/null >/proc/sys/fs/binfmt_misc/register; then
  echo "cannot register an interpreter for i386 programs in a private namespace" >&2
  exit 125
fi
export WYRENO_I386_NAMESPACE=1
exec "$@"'
WYRENO_NAMESPACE_OPTIONS=(--user --map-root-user --mount)

# Exit code of the probe program.
WYRENO_PROBE_STATUS=42
# Seconds a probe may take; qemu starts in well under one.
WYRENO_PROBE_SECONDS=20

# Writes a minimal static i386 Linux program (96 bytes) that exits with
# WYRENO_PROBE_STATUS, into FILE.
wyreno_write_i386_probe() {
  {
    # ELF header: 32-bit, little-endian, executable, i386, entry 0x08048054,
    # program headers at 52, one of them.
    printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
    printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00'
    printf '\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00'
    printf '\x00\x00\x00\x00'
    # One loadable segment: the whole file at 0x08048000, readable and
    # executable.
    printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'
    printf '\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'
    # mov eax, 1 (exit); mov ebx, 42; int 0x80
    printf '\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'
  } >"$1" && chmod +x "$1"
}

# wyreno_probe_status [INTERPRETER]: prints the exit code of the probe,
# started directly or, with INTERPRETER, in a private namespace where
# INTERPRETER runs i386 programs. The probe is written into the repository's
# build directory, where programs may run (unlike a /tmp mounted noexec). It
# is started by `sh -c exec`, which reports a program the kernel cannot run
# as an error (execvp would retry it as a shell script, noisily), and under a
# time-out.
# shellcheck disable=SC2016  # "$0" is the inner shell's
wyreno_probe_status() {
  local build_root probe_dir status=0
  build_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build"
  if ! mkdir -p "$build_root" || ! probe_dir=$(mktemp -d "$build_root/.i386-probe.XXXXXX"); then
    echo 1
    return
  fi
  if ! wyreno_write_i386_probe "$probe_dir/probe"; then
    status=1
  elif [ "$#" -eq 0 ]; then
    timeout "$WYRENO_PROBE_SECONDS" sh -c 'exec "$0"' "$probe_dir/probe" \
      >/dev/null 2>&1 || status=$?
  else
    timeout "$WYRENO_PROBE_SECONDS" unshare "${WYRENO_NAMESPACE_OPTIONS[@]}" \
      bash -c "$WYRENO_I386_NAMESPACE_SCRIPT" wyreno-i386 "$(wyreno_i386_binfmt_entry "$1")" \
      sh -c 'exec "$0"' "$probe_dir/probe" >/dev/null 2>&1 || status=$?
  fi
  rm -rf "$probe_dir"
  echo "$status"
}

# True when the emulated route is chosen, or when it is detected and would
# work once qemu is there: the kernel runs no 32-bit program but gives a
# private namespace its own binfmt_misc (the probe then runs with /bin/true
# as its interpreter).
wyreno_emulation_needed() {
  case "${WYRENO_WINE_ROUTE:-auto}" in
    emulated) return 0 ;;
    auto) ;;
    *) return 1 ;;
  esac
  [ "$(wyreno_probe_status)" -ne "$WYRENO_PROBE_STATUS" ] &&
    [ "$(wyreno_probe_status /bin/true)" -eq 0 ]
}

wyreno_wine_route() {
  local requested=${WYRENO_WINE_ROUTE:-auto}
  case "$requested" in
    native | emulated | none)
      WYRENO_WINE_ROUTE_IN_USE=$requested
      WYRENO_WINE_ROUTE_REASON="chosen with WYRENO_WINE_ROUTE=$requested"
      return 0
      ;;
    auto) ;;
    *)
      echo "WYRENO_WINE_ROUTE must be auto, native, emulated or none, not '$requested'" >&2
      return 64
      ;;
  esac
  # Detected once; the children of the detecting process take the answer
  # over. (Inside the namespace the probe would run, through qemu.)
  if [ -n "${WYRENO_WINE_ROUTE_IN_USE:-}" ] && [ -n "${WYRENO_WINE_ROUTE_REASON:-}" ]; then
    return 0
  fi
  local missing=()
  if [ "$(wyreno_probe_status)" -eq "$WYRENO_PROBE_STATUS" ]; then
    WYRENO_WINE_ROUTE_IN_USE=native
    WYRENO_WINE_ROUTE_REASON="this kernel runs 32-bit programs"
  else
    [ -x "$WYRENO_QEMU_I386" ] || missing+=("$WYRENO_QEMU_I386")
    [ -x "$WYRENO_NATIVE_WINESERVER" ] || missing+=("$WYRENO_NATIVE_WINESERVER")
    if [ "${#missing[@]}" -gt 0 ]; then
      WYRENO_WINE_ROUTE_IN_USE=none
      WYRENO_WINE_ROUTE_REASON="this kernel does not run 32-bit programs, and ${missing[*]} for running them emulated is missing (scripts/deps installs it)"
    elif [ "$(wyreno_probe_status "$WYRENO_QEMU_I386")" -eq "$WYRENO_PROBE_STATUS" ]; then
      WYRENO_WINE_ROUTE_IN_USE=emulated
      WYRENO_WINE_ROUTE_REASON="this kernel does not run 32-bit programs"
    else
      WYRENO_WINE_ROUTE_IN_USE=none
      WYRENO_WINE_ROUTE_REASON="this kernel runs neither 32-bit programs nor, in a private namespace, qemu-i386-static for them (that needs Linux 6.7 or later)"
    fi
  fi
  export WYRENO_WINE_ROUTE_IN_USE WYRENO_WINE_ROUTE_REASON
}

wyreno_enter_wine_route() {
  if [ "$WYRENO_WINE_ROUTE_IN_USE" != emulated ] || [ -n "${WYRENO_I386_NAMESPACE:-}" ]; then
    return 0
  fi
  local program
  for program in "$WYRENO_QEMU_I386" "$WYRENO_NATIVE_WINESERVER"; do
    if [ ! -x "$program" ]; then
      echo "$program is missing: scripts/deps installs it for running 32-bit programs emulated" >&2
      return 1
    fi
  done
  exec unshare "${WYRENO_NAMESPACE_OPTIONS[@]}" bash -c "$WYRENO_I386_NAMESPACE_SCRIPT" \
    wyreno-i386 "$(wyreno_i386_binfmt_entry "$WYRENO_QEMU_I386")" "$@"
}

wyreno_wine_route_sentence() {
  case "$WYRENO_WINE_ROUTE_IN_USE" in
    native) echo "Wine runs 32-bit programs natively here: $WYRENO_WINE_ROUTE_REASON" ;;
    emulated) echo "Wine runs 32-bit programs emulated here, through qemu-i386-static: $WYRENO_WINE_ROUTE_REASON" ;;
    *) echo "Wine cannot run 32-bit programs here: $WYRENO_WINE_ROUTE_REASON" ;;
  esac
}
