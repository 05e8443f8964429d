// Key messages: which message a key press or release posts, and its lParam.
#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// lParam's fields: repeat count (bits 0-15), scan code (16-23), extended key
// (24), Alt held (29), key down before (30), released (31).
constexpr int kScanCodeShift = 16;
constexpr LPARAM kExtendedBit = LPARAM{1} << 24;
constexpr LPARAM kAltBit = LPARAM{1} << 29;
constexpr LPARAM kWasDownBit = LPARAM{1} << 30;
constexpr LPARAM kReleasedBit = static_cast<LPARAM>(0x80000000U);

UINT KeyMessage(const KeyEvent& key)
{
    // Alt combinations, Alt itself and F10 are system keys: they go to the
    // menu, not to the program's own key handling.
    const bool system = key.alt || key.virtualKey == VK_MENU || key.virtualKey == VK_F10;
    if (key.pressed) {
        return system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    }
    return system ? WM_SYSKEYUP : WM_KEYUP;
}

LPARAM KeyParameter(const KeyEvent& key)
{
    LPARAM lParam = 1 | static_cast<LPARAM>((key.scanCode & 0xFFU) << kScanCodeShift);
    if (key.extended) {
        lParam |= kExtendedBit;
    }
    if (key.alt) {
        lParam |= kAltBit;
    }
    // A release always follows a press; a repeat comes while the key is down.
    if (!key.pressed || key.repeat) {
        lParam |= kWasDownBit;
    }
    if (!key.pressed) {
        lParam |= kReleasedBit;
    }
    return lParam;
}

}  // namespace

void OnKey(DisplayWindow id, const KeyEvent& key)
{
    const Window* window = FindDisplayWindow(id);
    if (window == nullptr || key.virtualKey == 0) {
        return;
    }
    Post(HandleOf(*window), KeyMessage(key), key.virtualKey, KeyParameter(key), key.time);
}

}  // namespace winlite::core
