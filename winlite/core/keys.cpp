// Key messages: the key state table, which message a key press or release
// posts, and its lParam.
#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// lParam's fields: repeat count (bits 0-15), scan code (16-23), extended key
// (24), Alt held (29), key down before (30), released (31).
constexpr int kScanCodeShift = 16;
constexpr LPARAM kRepeatCountOne = 1;
constexpr LPARAM kExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleasedBit = static_cast<LPARAM>(0x80000000U);

// The table keeps Shift, Ctrl and Alt by side, as the platform does: with
// both Shift keys held, releasing one leaves Shift down.
constexpr UINT kVkLeftShift = 0xA0;
constexpr UINT kVkRightShift = 0xA1;
constexpr UINT kVkLeftControl = 0xA2;
constexpr UINT kVkRightControl = 0xA3;
constexpr UINT kVkLeftMenu = 0xA4;
constexpr UINT kVkRightMenu = 0xA5;
constexpr UINT kRightShiftScanCode = 0x36;  // right Shift is not an extended key
constexpr UINT kKeyMask = kKeyCount - 1;

UINT TableEntry(const KeyEvent& key)
{
    switch (key.virtualKey) {
    case VK_SHIFT:
        return key.scanCode == kRightShiftScanCode ? kVkRightShift : kVkLeftShift;
    case VK_CONTROL:
        return key.extended ? kVkRightControl : kVkLeftControl;
    case VK_MENU:
        return key.extended ? kVkRightMenu : kVkLeftMenu;
    default:
        return key.virtualKey & kKeyMask;
    }
}

bool EitherDown(UINT left, UINT right)
{
    return gState.keyDown[left] || gState.keyDown[right];
}

// The message of a key, after the table has taken it in. Alt combinations
// and F10 are system keys, meant for the window menu; with Ctrl held they
// are not (Ctrl+Alt is AltGr to the platform). Alt itself goes down as a
// system key, and comes up as one only when no system key came meanwhile.
UINT KeyMessage(const KeyEvent& key, bool alt)
{
    const bool control = key.control;
    bool system = false;
    switch (key.virtualKey) {
    case VK_MENU:
        if (key.pressed) {
            system = !control;
            gState.altAlone = system;
        } else {
            system = gState.altAlone;
            gState.altAlone = false;
        }
        break;
    case VK_CONTROL:
        // Ctrl released while Alt is held ends the combination as a system key.
        system = !key.pressed && alt;
        break;
    case VK_F10:
        system = true;
        break;
    default:
        system = alt && !control;
        break;
    }
    if (system && key.virtualKey != VK_MENU) {
        gState.altAlone = false;
    }
    if (key.pressed) {
        return system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    return system ? WM_SYSKEYUP : WM_KEYUP;
}

KeyWatcher gKeyWatcher = nullptr;  // kept across Reset

}  // namespace

void WatchKeys(KeyWatcher watcher)
{
    gKeyWatcher = watcher;
}

void OnKey(DisplayWindow id, const KeyEvent& key)
{
    const Window* window = FindDisplayWindow(id);
    if (window == nullptr || key.virtualKey == 0) {
        return;
    }
    const UINT entry = TableEntry(key);
    const bool wasDown = gState.keyDown[entry];
    if (gKeyWatcher != nullptr) {
        gKeyWatcher(key, wasDown);
    }
    gState.keyDown[entry] = key.pressed;
    // Alt's own press and release follow the table; for any other key the
    // platform's modifiers count, which also know an Alt or Ctrl that went
    // down before the window had the keyboard.
    const bool alt =
        key.virtualKey == VK_MENU ? EitherDown(kVkLeftMenu, kVkRightMenu) : key.alt;

    LPARAM lParam = kRepeatCountOne | static_cast<LPARAM>((key.scanCode & 0xFFU) << kScanCodeShift);
    if (key.extended) {
        lParam |= kExtendedBit;
    }
    if (alt) {
        lParam |= kAltBit;
    }
    // A release counts as from a key that was down, whatever the table says.
    if (wasDown || !key.pressed) {
        lParam |= kWasDownBit;
    }
    if (!key.pressed) {
        lParam |= kReleasedBit;
    }
    Post(HandleOf(*window), KeyMessage(key, alt), key.virtualKey, lParam, key.time);
}

void OnFocusLost(DisplayWindow id)
{
    if (FindDisplayWindow(id) == nullptr) {
        return;
    }
    for (bool& down : gState.keyDown) {
        down = false;
    }
    gState.altAlone = false;
}

}  // namespace winlite::core
