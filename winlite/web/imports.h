// The browser side of the web display (display.js), as the program imports it.
#pragma once

#include <cstdint>

// One browser event as winlite_web_next_event hands it over: a kind and
// four values, in display.js's order.
struct WebEvent {
    std::int32_t kind;
    std::int32_t values[4];
};

// Key: values are the virtual-key code, the scan code (with kWebKeyExtended),
// the key's flags and the time. A held key's repeats come as presses.
constexpr std::int32_t kWebEventKey = 1;
constexpr std::int32_t kWebKeyExtended = 0x100;
constexpr std::int32_t kWebKeyPressed = 1;
constexpr std::int32_t kWebKeyAlt = 4;
constexpr std::int32_t kWebKeyControl = 8;
// Resized: values are the work area's new width and height in device
// pixels and the device pixel ratio (in units of kWebRatioOne).
constexpr std::int32_t kWebEventResized = 2;
constexpr std::int32_t kWebRatioOne = 65536;
// Focus lost: the page no longer gets the keyboard; no values.
constexpr std::int32_t kWebEventFocusLost = 3;

extern "C" {
// The work area's size as the page lays it out, in device pixels, and the
// device pixel ratio (in units of kWebRatioOne).
void winlite_web_work_area(int* width, int* height, int* ratio);
// Takes the page's canvas as the client area (hidden until shown), starts
// listening for keys and resizes, and queues the keys the page kept while
// the program loaded.
void winlite_web_open();
void winlite_web_show(int visible);
// Stops listening, clears and hides the canvas.
void winlite_web_close();
// Windows-1250 bytes of the title.
void winlite_web_set_title(const char* bytes, int length);
// The window's icon as an .ico file, for the page's favicon.
void winlite_web_set_icon(const unsigned char* bytes, int length);
// Gives the canvas the client area's size (which clears it when the size
// changes) and its place in the work area, in device pixels.
void winlite_web_place_canvas(int left, int top, int width, int height);
// Puts the rectangle [left, right) x [top, bottom) of an RGBA buffer of
// width x height pixels (the canvas's size) on the canvas.
void winlite_web_present(const std::uint32_t* pixels, int width, int height, int left, int top,
                         int right, int bottom);
// Copies the oldest waiting event into event; 0 when none waits.
int winlite_web_next_event(WebEvent* event);
// Suspends the program until an event waits (the one asynchronous import).
void winlite_web_wait();
}
