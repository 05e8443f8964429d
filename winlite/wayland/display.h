// The Wayland display of winlite: each window of the shell is an xdg
// toplevel (its own, with the compositor's frame where the compositor draws
// frames, else made through libdecor, which draws one), drawn in
// shared-memory buffers that hold exactly the device pixels the window covers:
// at a fractional scale through a viewport of the window's logical size, at
// an integer one through the buffer scale. Only what is Wayland lives here
// (the connection and its globals, outputs, windows, buffers, the keyboard);
// the window semantics are winlite's core. Internal to the backend.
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
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zxdg_toplevel_decoration_v1;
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

// Scales are kept in 120ths, as fractional-scale-v1 gives them: 180 is 1.5.
constexpr int kScaleUnit = 120;

// One monitor as the compositor announces it.
struct Output {
    wl_output* output = nullptr;
    zxdg_output_v1* xdgOutput = nullptr;
    std::uint32_t name = 0;  // the registry's name, for its removal
    int scale = 1;  // the integer scale of wl_output
    int width = 0;  // the current mode, in device pixels
    int height = 0;
    int logicalWidth = 0;  // its size in the compositor's coordinates, from
    int logicalHeight = 0; // xdg-output; 0 when not told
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
    // Its role: an xdg toplevel of its own (with the compositor's frame
    // where it draws one), or libdecor's frame.
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    libdecor_frame* frame = nullptr;
    wp_viewport* viewport = nullptr;            // where the compositor offers viewporter
    wp_fractional_scale_v1* fractional = nullptr;  // where it offers fractional scales
    int askedWidth = 0;  // the client size the program asked for, in device pixels
    int askedHeight = 0;
    int logicalWidth = 0;  // the surface's size in the compositor's coordinates
    int logicalHeight = 0;
    int scale = kScaleUnit;      // device pixels per logical pixel, in 120ths
    int preferredScale = 0;      // what fractional-scale-v1 prefers, or 0
    int committedBufferScale = 1;  // what the compositor knows
    int committedViewWidth = -1;   // the viewport's destination it knows (-1: none)
    int committedViewHeight = -1;
    int boundsWidth = 0;  // configure_bounds, logical; 0 when not given
    int boundsHeight = 0;
    int configureWidth = 0;  // the size of the toplevel configure being
    int configureHeight = 0; // received (0: the client chooses)
    bool configureBinding = false;  // it maximises, tiles or fills the screen
    bool mapped = false;
    bool configured = false;  // the compositor has sized it: it may be drawn
    bool compositorSized = false;  // the last configure gave the size
    bool commitPending = false;  // a picture waits to be committed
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
    xdg_wm_base* wmBase = nullptr;
    zxdg_decoration_manager_v1* decorations = nullptr;  // the compositor draws frames
    wp_viewporter* viewporter = nullptr;
    wp_fractional_scale_manager_v1* fractionalScales = nullptr;
    zxdg_output_manager_v1* outputManager = nullptr;
    std::uint32_t wmBaseVersion = 0;
    bool useLibdecor = false;  // windows are made through libdecor, which draws their frame
    libdecor* decor = nullptr; // made with the first such window
    int boundsWidth = 0;       // the bounds a new toplevel is given, logical; 0: none
    int boundsHeight = 0;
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

// outputs.cpp: the output announced first that is complete, or null.
const Output* FirstOutput();
Output* OutputOf(const wl_output* output);
void AddOutput(std::uint32_t name, std::uint32_t version);
void RemoveOutput(std::uint32_t name);
// Gives each output its xdg-output, once the manager is known.
void DescribeOutputs();
void ReleaseOutputs();
// The version of xdg-output to bind of what the compositor offers.
std::uint32_t XdgOutputVersion(std::uint32_t offered);
// The device pixels per logical pixel of an output, in 120ths: its mode over
// its logical size where xdg-output tells it and viewporter can show it,
// else its integer scale.
int ScaleOf(const Output& output);

// windows.cpp: the scale of the outputs a window is on changed, or it moved.
void UpdateScale(Window& window);
// Every window: an output changed.
void UpdateScales();
// Sends each window's pending picture; before waiting or reading events, so
// that what the program did after a paint (its title) goes first.
void CommitPictures();
// The window's client area in device pixels: its logical size at its scale.
int DeviceWidth(const Window& window);
int DeviceHeight(const Window& window);
// connection.cpp: the height of the frame libdecor draws above a client
// area, in logical pixels (0 where the compositor draws the frame or no
// plugin can).
int DrawnTitleBar();
// Hears the bounds a new toplevel is given, through a toplevel that is never
// shown, before the program sizes its window.
void LearnBounds();
// The libdecor context, made at the first use.
libdecor* Decor();
// events.cpp: reads what the compositor has sent into the queues, without
// handling it, so that its messages never pile up while the program paints.
void ReadAhead();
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
