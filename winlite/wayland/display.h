// The Wayland display of winlite: each window of the shell is an xdg
// toplevel made through libdecor, drawn in shared-memory buffers at the
// output's integer scale, so that one client pixel is one device pixel. Only
// what is Wayland lives here (the connection and its globals, outputs,
// windows, buffers, the keyboard); the window semantics are winlite's core.
// Internal to the backend.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/display.h"
#include "support/canvas.h"

struct libdecor;
struct libdecor_frame;
struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_keyboard;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace winlite::wayland {

using core::IntersectionOf;
using core::IsEmpty;
using core::UnionOf;
using support::Canvas;
using support::Outdated;

constexpr int kMaxOutputs = 8;
constexpr int kMaxWindows = 4;

// One monitor as the compositor announces it.
struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;  // the registry's name, for its removal
    int scale = 1;
    int width = 0;  // the current mode, in device pixels
    int height = 0;
    bool done = false;  // its first description is complete
};

// A shared-memory picture of a window's client area.
struct Buffer {
    wl_buffer* buffer = nullptr;
    Canvas canvas;      // its pixels, in the memory the compositor reads
    std::size_t bytes = 0;
    bool busy = false;  // attached and not yet released: the compositor may read it
    RECT stale = {};    // where the buffer shown last holds newer pixels
    std::uint64_t shown = 0;  // the window's commit that showed it last
};

// Two buffers, so that one is drawn while the compositor reads the other; a
// third only when a paint finds both still held.
constexpr int kBuffers = 3;

struct Window {
    bool used = false;
    wl_surface* surface = nullptr;
    libdecor_frame* frame = nullptr;
    int askedWidth = 0;  // the client size the program asked for, in device pixels
    int askedHeight = 0;
    int logicalWidth = 0;  // the surface's size in the compositor's coordinates
    int logicalHeight = 0;
    int scale = 1;          // device pixels per logical pixel
    int committedScale = 1; // the buffer scale the compositor knows
    bool mapped = false;
    bool configured = false;  // the compositor has sized it: it may be drawn
    Buffer buffers[kBuffers];
    int front = -1;    // the buffer last committed
    std::uint64_t commits = 0;  // how many pictures it has committed
    int drawing = -1;  // the buffer being painted, from the first drawing to EndPaint
    RECT damage = {};  // what this paint changed
    Outdated outdated;  // of the buffer being painted
    wl_output* outputs[kMaxOutputs] = {};  // the outputs the surface is on
    int outputCount = 0;
};

// Key repeat, which Wayland leaves to the client.
struct Repeat {
    int rate = 0;    // per second; 0 = keys do not repeat
    int delay = 0;   // milliseconds before the first repeat
    std::uint32_t key = 0;  // the evdev code of the repeating key
    bool active = false;
    core::DisplayWindow window = core::kNoDisplayWindow;
};

// The connection and what all windows share.
struct Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    wl_event_queue* releases = nullptr;  // buffer releases only, waited on while painting
    bool serverDecorations = false;  // the compositor draws window frames itself
    libdecor* decor = nullptr;
    Output outputs[kMaxOutputs];
    Window windows[kMaxWindows];
    // The keyboard.
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keyState = nullptr;
    core::DisplayWindow focus = core::kNoDisplayWindow;
    Repeat repeat;
    int repeatTimer = -1;  // a timerfd, armed while a key repeats
};

Connection& TheConnection();

class WaylandDisplay final : public core::Display {
public:
    // windows.cpp
    core::OpenedWindow Open(const core::WindowDescription& window) override;
    void Show(core::DisplayWindow window, core::ShowState state, bool wasShown) override;
    void Destroy(core::DisplayWindow window) override;
    void SetTitle(core::DisplayWindow window, const char* title) override;
    // drawing.cpp
    void FillRectangle(core::DisplayWindow window, const RECT& area, COLORREF color) override;
    void DrawPoints(core::DisplayWindow window, const core::DisplayPoint* points, int count,
                    COLORREF color) override;
    void EndPaint(core::DisplayWindow window) override;
    // connection.cpp
    core::ScreenFacts Screen() override;
    // events.cpp
    bool Poll() override;
    bool Wait() override;
};

// The window with this id, or null; ids are index + 1.
Window* WindowOf(core::DisplayWindow id);
core::DisplayWindow IdOf(const Window& window);
Window* WindowOfSurface(const wl_surface* surface);

// The output announced first that is complete, or null.
const Output* FirstOutput();
Output* OutputOf(const wl_output* output);

// windows.cpp: the scale of the outputs a window is on changed, or it moved.
void UpdateScale(Window& window);
// drawing.cpp: buffers of a window, freed at its destruction.
void FreeBuffers(Window& window);
// keyboard.cpp
void BindKeyboard(wl_seat* seat);
void ReleaseKeyboard();
void StopRepeat();
// Reports the repeats that are due; the timer fd was readable.
void OnRepeatTimer();

// The compositor is gone or refused a request: one sentence, exit code 1.
[[noreturn]] void ConnectionLost();

}  // namespace winlite::wayland
