// Keyboard translation for the X11 backend: X key symbols to the platform's
// virtual-key codes, and X key codes to a PC keyboard's scan codes.
#pragma once

#include <windows.h>

#include <X11/X.h>

namespace winlite::x11 {

// The symbols of one pressed key that the translation looks at.
struct KeySymbols {
    // Without modifiers (group 1, level 1): letters and main-row digits give
    // the same code with Shift or Caps Lock.
    KeySym plain;
    // With Shift alone (level 2): layouts that put punctuation on the
    // main-row keys keep their digits there.
    KeySym shifted;
    // After the modifiers of the event, which only the keypad consults: with
    // Num Lock on its digit keys are VK_NUMPAD0 to VK_NUMPAD9, with Num Lock
    // off they are the arrows and paging keys.
    KeySym modified;
};

// The virtual-key code of a pressed key, or 0 for a key that has none.
WPARAM VirtualKeyFor(const KeySymbols& symbols);

// A PC keyboard's set 1 scan code, and whether the key sends the 0xE0 prefix.
struct ScanCode {
    unsigned code;  // 0 for a key a PC keyboard does not have
    bool extended;
};

// The scan code of the key with this X key code.
ScanCode ScanCodeFor(unsigned keyCode);

}  // namespace winlite::x11
