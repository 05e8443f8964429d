# shellcheck shell=bash
# How Wine's 32-bit processes run on this machine:
#   native     the kernel runs 32-bit programs itself
#   emulated   it does not (IA32 emulation off), so they run through
#              qemu-i386-static, registered for i386 programs with binfmt_misc
#              inside a private user and mount namespace (Linux 6.7 or later);
#              nothing changes system-wide
#   none       neither works
# WYRENO_WINE_ROUTE=native|emulated|none chooses the route; unset or auto
# detects it. Source this file, then:
#   wyreno_wine_route         resolve the route into WYRENO_WINE_ROUTE_IN_USE
#                             and WYRENO_WINE_ROUTE_REASON (once: a detected
#                             route is exported for every child process)
#   wyreno_wine_run CMD...    run a Wine command on that route
#   wyreno_private_binfmt_works
#                             whether this kernel gives a private namespace its
#                             own binfmt_misc (what the emulated route needs
#                             besides qemu)

WYRENO_QEMU_I386=/usr/bin/qemu-i386-static

# A binfmt_misc entry for i386 ELF executables and shared objects, in the
# register file's syntax (:name:type:offset:magic:mask:interpreter:flags),
# with the magic and mask qemu registers for i386. Flag F opens the
# interpreter when the entry is made, so that it is found from any mount.
wyreno_i386_binfmt_entry() {
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':wyreno-i386:M::%s:%s:%s:F' "$magic" "$mask" "$1"
}

# Inside the new namespace: mounts its own binfmt_misc, registers the
# interpreter given first for i386 programs, then runs the rest.
# shellcheck disable=SC2016  # expanded by the inner shell
WYRENO_I386_NAMESPACE_SCRIPT='
entry=$1
shift
if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null ||
   ! printf "%s" "$entry" 2>/dev/null >/proc/sys/fs/binfmt_misc/register; then
  echo "cannot register an interpreter for i386 programs in a private namespace" >&2
  exit 125
fi
exec "$@"'

# wyreno_in_i386_namespace INTERPRETER CMD...: runs CMD in a new user and
# mount namespace in which INTERPRETER runs every i386 program.
wyreno_in_i386_namespace() {
  local entry
  entry=$(wyreno_i386_binfmt_entry "$1")
  shift
  unshare --user --map-root-user --mount \
    bash -c "$WYRENO_I386_NAMESPACE_SCRIPT" wyreno-i386 "$entry" "$@"
}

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

# wyreno_probe_status [INTERPRETER]: writes the probe next to this file's
# repository build directory (somewhere programs may run, unlike a /tmp
# mounted noexec), starts it directly or through INTERPRETER in a private
# namespace, and prints its exit code. The probe is started by `sh -c exec`,
# which reports a program the kernel cannot run as an error instead of
# retrying it as a shell script (as execvp does, noisily), and under a
# time-out.
wyreno_probe_status() {
  local build_root probe_dir status=0
  build_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build"
  mkdir -p "$build_root" && probe_dir=$(mktemp -d "$build_root/.i386-probe.XXXXXX") || {
    echo 1
    return
  }
  if wyreno_write_i386_probe "$probe_dir/probe"; then
    if [ "$#" -eq 0 ]; then
      timeout "$WYRENO_PROBE_SECONDS" sh -c 'exec "$0"' "$probe_dir/probe" \
        >/dev/null 2>&1 || status=$?
    else
      timeout "$WYRENO_PROBE_SECONDS" unshare --user --map-root-user --mount \
        bash -c "$WYRENO_I386_NAMESPACE_SCRIPT" wyreno-i386 \
        "$(wyreno_i386_binfmt_entry "$1")" "$probe_dir/probe" >/dev/null 2>&1 || status=$?
    fi
  else
    status=1
  fi
  rm -rf "$probe_dir"
  echo "$status"
}

# True when a private namespace can have its own binfmt_misc: the probe then
# runs with /bin/true as its interpreter.
wyreno_private_binfmt_works() {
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
  # Detected once; the children of this process take the answer over.
  if [ -n "${WYRENO_WINE_ROUTE_IN_USE:-}" ] && [ -n "${WYRENO_WINE_ROUTE_REASON:-}" ]; then
    return 0
  fi
  if [ "$(wyreno_probe_status)" -eq "$WYRENO_PROBE_STATUS" ]; then
    WYRENO_WINE_ROUTE_IN_USE=native
    WYRENO_WINE_ROUTE_REASON="this kernel runs 32-bit programs"
  elif [ ! -x "$WYRENO_QEMU_I386" ]; then
    WYRENO_WINE_ROUTE_IN_USE=none
    WYRENO_WINE_ROUTE_REASON="this kernel does not run 32-bit programs, and $WYRENO_QEMU_I386 is missing (scripts/deps installs it)"
  elif [ "$(wyreno_probe_status "$WYRENO_QEMU_I386")" -eq "$WYRENO_PROBE_STATUS" ]; then
    WYRENO_WINE_ROUTE_IN_USE=emulated
    WYRENO_WINE_ROUTE_REASON="this kernel does not run 32-bit programs; they run through qemu-i386-static"
  else
    WYRENO_WINE_ROUTE_IN_USE=none
    WYRENO_WINE_ROUTE_REASON="this kernel runs neither 32-bit programs nor qemu-i386-static for them in a private namespace (needs Linux 6.7 or later)"
  fi
  export WYRENO_WINE_ROUTE_IN_USE WYRENO_WINE_ROUTE_REASON
}

# Runs a Wine command (wine, wineboot, wineserver) on the resolved route: as
# it is, or in a fresh private namespace with qemu-i386-static registered.
# Every such namespace is set up alike, so processes started from different
# ones share one Wine server and prefix.
wyreno_wine_run() {
  if [ "$WYRENO_WINE_ROUTE_IN_USE" = emulated ]; then
    wyreno_in_i386_namespace "$WYRENO_QEMU_I386" "$@"
  else
    "$@"
  fi
}
