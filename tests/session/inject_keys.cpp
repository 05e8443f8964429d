// A keyboard for the tests: one zwp_virtual_keyboard_v1 on the compositor's
// seat with a real evdev keymap (pc105, us) from xkbcommon, so that key
// codes, symbols and scan codes are those of a PC keyboard. It reads
// commands from standard input, one a line, and answers each with "ok" once
// the compositor has handled it:
//   press CODE     presses the key with this evdev code
//   release CODE   releases it
//   tap CODE       presses and releases it
//   flood CODE N   taps it N times as fast as the connection takes them
// It keeps the keyboard until standard input ends, so that a test makes it
// once, before the program starts, and the focused window gets every key.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

wl_seat* gSeat = nullptr;
zwp_virtual_keyboard_manager_v1* gManager = nullptr;

void Global(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t /*version*/)
{
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && gSeat == nullptr) {
        gSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
        gManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
}

void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t /*name*/)
{
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

std::uint32_t Milliseconds()
{
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// The keymap text of a PC keyboard with the US layout, in a memory file.
bool UploadKeymap(zwp_virtual_keyboard_v1* keyboard)
{
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        return false;
    }
    char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
    const std::size_t size = std::strlen(text) + 1;
    const int file = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = file >= 0 && write(file, text, size) == static_cast<ssize_t>(size);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, file,
                                       static_cast<std::uint32_t>(size));
    }
    if (file >= 0) {
        close(file);
    }
    std::free(text);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    return written;
}

// Sends what is queued, waiting only while the socket is full.
bool Flush(wl_display* display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            return false;
        }
        pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&writable, 1, -1);
    }
    return true;
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "inject_keys: no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_display_roundtrip(display);
    if (gSeat == nullptr || gManager == nullptr) {
        std::fprintf(stderr, "inject_keys: the compositor offers no virtual keyboard\n");
        return 1;
    }
    zwp_virtual_keyboard_v1* keyboard =
        zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(gManager, gSeat);
    if (!UploadKeymap(keyboard) || wl_display_roundtrip(display) < 0) {
        std::fprintf(stderr, "inject_keys: the keymap was not taken\n");
        return 1;
    }
    std::cout << "ready" << std::endl;

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        std::uint32_t code = 0;
        int count = 1;
        words >> command >> code >> count;
        if (command == "flood") {
            for (int i = 0; i < count; ++i) {
                zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code,
                                            WL_KEYBOARD_KEY_STATE_PRESSED);
                zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code,
                                            WL_KEYBOARD_KEY_STATE_RELEASED);
                // libwayland's own buffer holds few requests: sent on as it fills.
                if (!Flush(display)) {
                    std::fprintf(stderr, "inject_keys: the compositor is gone\n");
                    return 1;
                }
            }
        }
        if (command == "press" || command == "tap") {
            zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code,
                                        WL_KEYBOARD_KEY_STATE_PRESSED);
        }
        if (command == "release" || command == "tap") {
            zwp_virtual_keyboard_v1_key(keyboard, Milliseconds(), code,
                                        WL_KEYBOARD_KEY_STATE_RELEASED);
        }
        if (wl_display_roundtrip(display) < 0) {
            std::fprintf(stderr, "inject_keys: the compositor is gone\n");
            return 1;
        }
        std::cout << "ok" << std::endl;
    }
    zwp_virtual_keyboard_v1_destroy(keyboard);
    zwp_virtual_keyboard_manager_v1_destroy(gManager);
    wl_seat_destroy(gSeat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
