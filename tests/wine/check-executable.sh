#!/usr/bin/env bash
# Checks the size, the headers, the imports and the resources of Wyreno.exe:
# a 32-bit i386 GUI program for Windows 4.0 of at most 6 KB, loadable at any
# address and with non-executable data, that imports exactly the functions it
# uses from USER32, GDI32, KERNEL32 and msvcrt, and whose only resource is
# the Czech group icon MAINICON with one 32x32 16-colour image.
#   check-executable.sh Wyreno.exe [OBJDUMP]
set -euo pipefail

if [ "$#" -lt 1 ]; then
  echo "usage: $0 Wyreno.exe [OBJDUMP]" >&2
  exit 64
fi
exe=$1
objdump=${2:-i686-w64-mingw32-objdump}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect WHAT ACTUAL EXPECTED
expect() {
  if [ "$2" != "$3" ]; then
    fail "$1: got '$2', expected '$3'"
  fi
}

headers=$("$objdump" -p "$exe")
file_header=$("$objdump" -f "$exe")

# The value of a "Name<tab>value" line of the private headers.
header_field() {
  awk -v name="$1" '$1 == name { print $2; exit }' <<<"$headers"
}

# --- size and layout ---------------------------------------------------------
max_size=6144
size=$(stat -c %s "$exe")
if [ "$size" -gt "$max_size" ]; then
  fail "size: $size bytes, more than $max_size"
fi
# Code with its constants, the imports with the data, resources, relocations.
expect "sections" "$("$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ { print $2 }' | paste -sd ' ')" \
  ".text .idata .rsrc .reloc"

# --- headers -----------------------------------------------------------------
expect "file format" "$(sed -n 's/.*file format //p' <<<"$file_header" | head -n 1)" "pei-i386"
expect "architecture" "$(sed -n 's/^architecture: \([^,]*\).*/\1/p' <<<"$file_header")" "i386"
expect "optional header magic" "$(header_field Magic)" "010b"
expect "subsystem" "$(awk '$1 == "Subsystem" { print $2, $3, $4; exit }' <<<"$headers")" \
  "00000002 (Windows GUI)"
expect "subsystem version" "$(header_field MajorSubsystemVersion).$(header_field MinorSubsystemVersion)" "4.0"
expect "OS version" "$(header_field MajorOSystemVersion).$(header_field MinorOSystemVersion)" "4.0"
# Loaded at any address (ASLR), which needs the base relocations, and data
# never executed (DEP).
dll_characteristics=$((0x$(header_field DllCharacteristics)))
for flag in DYNAMIC_BASE:0x40 NX_COMPAT:0x100; do
  if [ $((dll_characteristics & ${flag#*:})) -eq 0 ]; then
    fail "DllCharacteristics: ${flag%%:*} is not set"
  fi
done
relocation_size=$(awk '$1 == "Entry" && $2 == "5" { print $4; exit }' <<<"$headers")
if [ $((0x${relocation_size:-0})) -eq 0 ] || grep -q "relocations stripped" <<<"$headers"; then
  fail "the base relocations are missing"
fi

# --- imports -----------------------------------------------------------------
dlls=$(awk '/DLL Name:/ { print toupper($3) }' <<<"$headers" | sort | paste -sd ' ')
expect "imported DLLs" "$dlls" "GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL"

# The functions imported from one DLL, one per line.
imports_of() {
  awk -v dll="$1" '
    /DLL Name:/ { inside = (toupper($3) == toupper(dll)); next }
    inside && NF == 0 { inside = 0 }
    inside && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print $3 }
  ' <<<"$headers"
}
# Exactly what the program calls: the window manager, the two GDI calls, the
# module handle and start-up information, and from msvcrt sine, cosine, the
# title's formatting and what the start-up needs.
expected_imports=(
  "USER32.DLL: BeginPaint CreateWindowExA DefWindowProcA DestroyWindow DispatchMessageA
   EndPaint GetClientRect GetMessageA GetSystemMetrics InvalidateRect LoadCursorA LoadIconA
   PostQuitMessage RegisterClassA SetWindowTextA ShowWindow"
  "GDI32.DLL: GetStockObject SetPixel"
  "KERNEL32.DLL: GetModuleHandleA GetStartupInfoA"
  "MSVCRT.DLL: __p__acmdln _controlfp _snprintf cos exit sin"
)
for entry in "${expected_imports[@]}"; do
  dll=${entry%%:*}
  expected=$(tr -s ' \n' '\n' <<<"${entry#*:}" | sed '/^$/d' | LC_ALL=C sort)
  actual=$(imports_of "$dll" | LC_ALL=C sort)
  while read -r function; do
    fail "$dll: imports $function, which the program does not call"
  done < <(LC_ALL=C comm -13 <(echo "$expected") <(echo "$actual") | sed '/^$/d')
  while read -r function; do
    fail "$dll: does not import $function"
  done < <(LC_ALL=C comm -23 <(echo "$expected") <(echo "$actual") | sed '/^$/d')
done

# --- resources -----------------------------------------------------------------
# objdump prints the resource directory as a tree: type entries, name entries
# and language entries at growing indentation, each language with its leaf.
# Flattened to one line per resource: type name language address size.
resources=$(awk '
  /^[0-9a-f]+ +Entry: / {
    match($0, /^[0-9a-f]+ +/)
    depth = RLENGTH
    if ($0 ~ /Entry: name:/) {
      id = $0; sub(/.*\]: /, "", id); sub(/, Value:.*/, "", id)
    } else {
      id = $4; sub(/,$/, "", id)
    }
    if (type_depth == 0 || depth <= type_depth) { type_depth = depth; type = id }
    else if (name_depth == 0 || depth <= name_depth) { name_depth = depth; name = id }
    else { language = id }
  }
  /^[0-9a-f]+ +Leaf: / {
    address = $4; sub(/,$/, "", address)
    size = $6; sub(/,$/, "", size)
    print type, name, language, address, size
  }
' <<<"$(sed -n '/The .rsrc Resource Directory section:/,$p' <<<"$headers")")

summary=$(awk 'NF { print $1, $2, $3 }' <<<"$resources" | sort | paste -sd ';')
# RT_ICON (3) number 1 and RT_GROUP_ICON (14) MAINICON, both language 0x0405.
expected_summary="0x000003 0x000001 0x000405;0x00000e MAINICON 0x000405"
expect "resources (type name language)" "$summary" "$expected_summary"

image_base=$((0x$(header_field ImageBase)))

# Reads COUNT bytes at a virtual address of .rsrc as little-endian unsigned
# integers of SIZE bytes each: read_rsrc ADDRESS SIZE COUNT.
read_rsrc() {
  local address=$1 size=$2 count=$3
  local section_line
  section_line=$("$objdump" -h "$exe" | awk '$2 == ".rsrc" { print $4, $6 }')
  local section_address=$((0x${section_line% *}))
  local section_offset=$((0x${section_line#* }))
  od -An -v --endian=little -t "u$size" -j $((section_offset + address - section_address)) \
    -N $((size * count)) "$exe" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}

# The contents, once the directory holds exactly the two resources.
if [ "$summary" = "$expected_summary" ]; then
  icon_leaf=$(awk '$1 == "0x000003" { print $4, $5 }' <<<"$resources")
  group_leaf=$(awk '$1 == "0x00000e" { print $4, $5 }' <<<"$resources")
  group_address=$((image_base + ${group_leaf% *}))
  # GRPICONDIR: reserved, type (1 = icon), count; then one 14-byte entry.
  expect "group icon header (reserved type count)" "$(read_rsrc "$group_address" 2 3)" "0 1 1"
  expect "group icon entry (width height colours reserved)" \
    "$(read_rsrc $((group_address + 6)) 1 4)" "32 32 16 0"
  expect "group icon entry (planes bits)" "$(read_rsrc $((group_address + 10)) 2 2)" "1 4"
  expect "group icon entry (bytes of the image)" "$(read_rsrc $((group_address + 14)) 4 1)" \
    "$((${icon_leaf#* }))"
  expect "group icon entry (icon id)" "$(read_rsrc $((group_address + 18)) 2 1)" "1"
  expect "group icon size" "$((${group_leaf#* }))" "20"

  # The image starts with a BITMAPINFOHEADER: its height counts the colour
  # bitmap and the transparency mask.
  icon_address=$((image_base + ${icon_leaf% *}))
  expect "icon bitmap header (size width height)" "$(read_rsrc "$icon_address" 4 3)" "40 32 64"
  expect "icon bitmap header (planes bits)" "$(read_rsrc $((icon_address + 12)) 2 2)" "1 4"
fi

if [ "$failures" -ne 0 ]; then
  echo "$exe: $failures checks failed"
  exit 1
fi
echo "$exe: $size bytes; headers, imports and resources as expected"
