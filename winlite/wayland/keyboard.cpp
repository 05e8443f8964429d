// The seat's keyboard: its keymap through xkbcommon, keys reported with the
// virtual-key and scan codes of winlite's keyboard rules (an evdev code + 8
// is the XKB key code, as on X), and key repeat, which Wayland leaves to the client: a
// timer from repeat_info, for the last key pressed, stopping on its release,
// on focus loss and with the window.
#include <sys/mman.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "core/display.h"
#include "support/keyboard.h"
#include "wayland/display.h"

namespace winlite::wayland {
namespace {

constexpr std::uint32_t kEvdevToXkb = 8;  // xkb key codes are the evdev codes + 8
constexpr long kNanosecondsPerMillisecond = 1000000;
constexpr long kMillisecondsPerSecond = 1000;

// The symbol of a key at one shift level of a layout, or 0.
xkb_keysym_t SymbolAtLevel(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t layout,
                           xkb_level_index_t level)
{
    const xkb_keysym_t* symbols = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, code, layout, level, &symbols);
    return count > 0 ? symbols[0] : 0;
}

// Reports one press or release of the key with this evdev code.
void ReportKey(std::uint32_t evdevCode, bool pressed, std::uint32_t time)
{
    Connection& connection = TheConnection();
    if (connection.keymap == nullptr || connection.focus == core::kNoDisplayWindow) {
        return;
    }
    const xkb_keycode_t code = evdevCode + kEvdevToXkb;
    const xkb_layout_index_t layout = xkb_state_key_get_layout(connection.keyState, code);
    keyboard::KeySymbols symbols = {};
    symbols.plain = SymbolAtLevel(connection.keymap, code, layout, 0);
    symbols.shifted = SymbolAtLevel(connection.keymap, code, layout, 1);
    symbols.modified = xkb_state_key_get_one_sym(connection.keyState, code);
    const keyboard::KeyChange change{
        pressed,
        xkb_state_mod_name_is_active(connection.keyState, XKB_MOD_NAME_ALT,
                                     XKB_STATE_MODS_EFFECTIVE) > 0,
        xkb_state_mod_name_is_active(connection.keyState, XKB_MOD_NAME_CTRL,
                                     XKB_STATE_MODS_EFFECTIVE) > 0,
        time};
    core::OnKey(connection.focus, keyboard::KeyEventOf(code, symbols, change));
}

void ArmTimer(long firstMilliseconds, long intervalMilliseconds)
{
    const int timer = TheConnection().repeatTimer;
    itimerspec timing = {};
    timing.it_value.tv_sec = firstMilliseconds / kMillisecondsPerSecond;
    timing.it_value.tv_nsec =
        (firstMilliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
    timing.it_interval.tv_sec = intervalMilliseconds / kMillisecondsPerSecond;
    timing.it_interval.tv_nsec =
        (intervalMilliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
    timerfd_settime(timer, 0, &timing, nullptr);
}

// ---- wl_keyboard --------------------------------------------------------------

void Keymap(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t format, int32_t file,
            uint32_t size)
{
    Connection& connection = TheConnection();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(file);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    close(file);
    if (text == MAP_FAILED) {
        return;
    }
    xkb_keymap* keymap = xkb_keymap_new_from_string(connection.xkb, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (keymap == nullptr) {
        return;
    }
    xkb_state_unref(connection.keyState);
    xkb_keymap_unref(connection.keymap);
    connection.keymap = keymap;
    connection.keyState = xkb_state_new(keymap);
}

void Enter(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, wl_surface* surface,
           wl_array* /*keys*/)
{
    const Window* window = WindowOfSurface(surface);
    TheConnection().focus = window != nullptr ? IdOf(*window) : core::kNoDisplayWindow;
}

void Leave(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/,
           wl_surface* /*surface*/)
{
    Connection& connection = TheConnection();
    StopRepeat();
    // The program hears no more of the keys held now; the core forgets them.
    if (connection.focus != core::kNoDisplayWindow) {
        core::OnFocusLost(connection.focus);
    }
    connection.focus = core::kNoDisplayWindow;
}

void Key(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, uint32_t time,
         uint32_t key, uint32_t state)
{
    Connection& connection = TheConnection();
    const bool pressed = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    if (connection.keymap == nullptr) {
        return;
    }
    ReportKey(key, pressed, time);
    Repeat& repeat = connection.repeat;
    if (pressed && repeat.rate > 0 &&
        xkb_keymap_key_repeats(connection.keymap, key + kEvdevToXkb) != 0) {
        repeat.key = key;
        repeat.active = true;
        ArmTimer(repeat.delay > 0 ? repeat.delay : 1, kMillisecondsPerSecond / repeat.rate);
    } else if (pressed || (repeat.active && repeat.key == key)) {
        // Only the last key pressed repeats.
        StopRepeat();
    }
}

void Modifiers(void* /*data*/, wl_keyboard* /*keyboard*/, uint32_t /*serial*/, uint32_t depressed,
               uint32_t latched, uint32_t locked, uint32_t group)
{
    Connection& connection = TheConnection();
    if (connection.keyState != nullptr) {
        xkb_state_update_mask(connection.keyState, depressed, latched, locked, 0, 0, group);
    }
}

void RepeatInfo(void* /*data*/, wl_keyboard* /*keyboard*/, int32_t rate, int32_t delay)
{
    Repeat& repeat = TheConnection().repeat;
    repeat.rate = rate > 0 ? rate : 0;
    repeat.delay = delay > 0 ? delay : 0;
    if (repeat.rate == 0) {
        StopRepeat();
    }
}

const wl_keyboard_listener kKeyboardListener = {Keymap, Enter, Leave, Key, Modifiers, RepeatInfo};

void SeatCapabilities(void* /*data*/, wl_seat* seat, uint32_t capabilities)
{
    Connection& connection = TheConnection();
    const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    if (hasKeyboard && connection.keyboard == nullptr) {
        connection.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(connection.keyboard, &kKeyboardListener, nullptr);
    } else if (!hasKeyboard && connection.keyboard != nullptr) {
        Leave(nullptr, connection.keyboard, 0, nullptr);
        wl_keyboard_release(connection.keyboard);
        connection.keyboard = nullptr;
    }
}

void SeatName(void* /*data*/, wl_seat* /*seat*/, const char* /*name*/)
{
}

const wl_seat_listener kSeatListener = {SeatCapabilities, SeatName};

}  // namespace

void BindKeyboard(wl_seat* seat)
{
    Connection& connection = TheConnection();
    if (connection.repeatTimer < 0) {
        connection.repeatTimer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    }
    wl_seat_add_listener(seat, &kSeatListener, nullptr);
}

void ReleaseKeyboard()
{
    Connection& connection = TheConnection();
    StopRepeat();
    if (connection.keyboard != nullptr) {
        wl_keyboard_release(connection.keyboard);
        connection.keyboard = nullptr;
    }
    xkb_state_unref(connection.keyState);
    xkb_keymap_unref(connection.keymap);
    connection.keyState = nullptr;
    connection.keymap = nullptr;
    if (connection.repeatTimer >= 0) {
        close(connection.repeatTimer);
        connection.repeatTimer = -1;
    }
}

void StopRepeat()
{
    Connection& connection = TheConnection();
    connection.repeat.active = false;
    if (connection.repeatTimer >= 0) {
        ArmTimer(0, 0);
    }
}

void OnRepeatTimer()
{
    Connection& connection = TheConnection();
    std::uint64_t expirations = 0;
    if (read(connection.repeatTimer, &expirations, sizeof expirations) !=
        static_cast<ssize_t>(sizeof expirations)) {
        return;
    }
    // Each period that has passed is one repeat, also when the program was
    // busy through several of them.
    for (std::uint64_t i = 0; i < expirations && connection.repeat.active; ++i) {
        ReportKey(connection.repeat.key, true, 0);
    }
}

}  // namespace winlite::wayland
