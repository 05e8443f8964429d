// The keyboard of X11 and Wayland in the platform's terms: which virtual-key
// code and which PC scan code a key gives. Both displays take their keys from
// XKB (the X server's keymap, or the keymap a Wayland compositor sends), so
// key codes and key symbols mean the same there, and the rule is written once
// here, without any X or xkbcommon header.
//
// A display looks up three symbols of the key and hands them over with its
// key code:
//
//   keyboard::KeySymbols symbols;
//   // Xlib:        plain    = XLookupKeysym(&event, 0)
//   //              shifted  = XLookupKeysym(&event, 1)
//   //              modified = the symbol XLookupString returns for the event
//   // xkbcommon:   plain    = level 0 of the key in the active layout
//   //              shifted  = level 1 of the key in the active layout
//   //                         (xkb_keymap_key_get_syms_by_level, first symbol)
//   //              modified = xkb_state_key_get_one_sym(state, keyCode)
//   core::OnKey(window, keyboard::KeyEventOf(keyCode, symbols, modifiers));
//
// with whether the key went down or up, the modifiers held and the event's
// time; the core keeps which keys are down and makes the key message and its
// lParam.
//
// The rule, as the platform gives virtual keys on each layout:
// - Letters follow the layout where it has Latin letters (AZERTY's A is 'A',
//   Dvorak's too); on a layout without them (Russian, Greek) a letter key
//   gives the letter of its place on a US keyboard.
// - The main row gives the digit keys '0' to '9' whatever the layout puts on
//   it unshifted (AZERTY's &, Czech ě, Lithuanian ą): from the symbol, from
//   the shifted symbol, or else from the key's place.
// - The keypad gives VK_NUMPAD0 to VK_NUMPAD9 with Num Lock on and the arrows
//   and paging keys with it off; Ctrl+Pause is VK_CANCEL.
// - Other keys by their symbol, US punctuation by the platform's OEM codes
//   wherever it lies (Greek's ; on the Q key too); a key whose symbol says
//   nothing the platform has a code for gives the code of its US place.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/display.h"

namespace winlite::keyboard {

// An X key symbol (the same numbers in Xlib and xkbcommon).
using KeySym = std::uint32_t;

// The symbols of one key that the rule looks at.
struct KeySymbols {
    KeySym plain;     // without modifiers: the key's first level
    KeySym shifted;   // with Shift alone: the key's second level
    KeySym modified;  // with the modifiers of the event (Num Lock, Ctrl...)
};

// A key in the platform's terms.
struct Key {
    UINT virtualKey;  // 0 for a key without one
    UINT scanCode;    // the PC keyboard's set 1 scan code, without the 0xE0 prefix;
                      // 0 for a key a PC keyboard does not have
    bool extended;    // the key sends the 0xE0 prefix (arrows, right Ctrl, Num Lock...)
};

// keyCode is the XKB key code: the Linux input code plus 8.
Key Translate(std::uint32_t keyCode, const KeySymbols& symbols);

// What the platform's keyboard tells of one press or release besides the key.
struct KeyChange {
    bool pressed;  // pressed (also an auto-repeat) or released
    bool alt;      // the platform's Alt modifier is held (AltGr is not Alt)
    bool control;  // the platform's Ctrl modifier is held
    DWORD time;    // the event's time in milliseconds
};

// The event a display reports to the core for the key with this XKB key code.
core::KeyEvent KeyEventOf(std::uint32_t keyCode, const KeySymbols& symbols,
                          const KeyChange& change);

}  // namespace winlite::keyboard
