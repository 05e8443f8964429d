// Toplevel windows: their own xdg toplevel where the compositor draws the
// frame (or nothing can draw one), libdecor's frame where the client must
// draw it; creation, the compositor's configures and bounds, the scale of the
// outputs a window is on, fitting the whole window on its output, showing,
// destruction and the title.
#include <libdecor.h>
#include <wayland-client.h>

#include <algorithm>
#include <numeric>

#include "core/display.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "support/text.h"
#include "wayland/display.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace winlite::wayland {
namespace {

// The desktop entry's name (cz.wyreno.wyreno.desktop), so that launchers,
// task bars and software centres match the window to it and find its icon.
constexpr const char* kAppId = "cz.wyreno.wyreno";
constexpr std::size_t kTitleSize = 1024;  // UTF-8 bytes of a title, with its zero

int ToDevice(int logical, int scale)
{
    return (logical * scale + kScaleUnit / 2) / kScaleUnit;
}

// The logical size whose device size is at most this one, so that a window
// fitted in device pixels stays inside; at a fractional scale a multiple of
// the logical pixels that make whole device pixels (4 at 1.25, 2 at 1.5), so
// that the compositor shows the buffer one to one instead of resampling it.
int ToLogical(int device, int scale)
{
    const int step = kScaleUnit / std::gcd(scale, kScaleUnit);
    const int logical = device * kScaleUnit / scale;
    return std::max(step, logical - logical % step);
}

// The output the window is mostly drawn for: of those it is on, the one of
// the largest scale; before it is on any, the first.
const Output* MainOutput(const Window& window)
{
    const Output* main = nullptr;
    for (int i = 0; i < window.outputCount; ++i) {
        const Output* output = OutputOf(window.outputs[i]);
        if (output != nullptr && (main == nullptr || ScaleOf(*output) > ScaleOf(*main))) {
            main = output;
        }
    }
    return main != nullptr ? main : FirstOutput();
}

// The scale a window should have: the compositor's preferred one where it
// tells it, else the largest of the outputs it is on, or before it is on
// any, the first output's, so that its first picture is usually already right.
int WantedScale(const Window& window)
{
    if (window.preferredScale > 0 && window.viewport != nullptr) {
        return window.preferredScale;
    }
    int scale = 0;
    for (int i = 0; i < window.outputCount; ++i) {
        const Output* output = OutputOf(window.outputs[i]);
        if (output != nullptr) {
            scale = std::max(scale, ScaleOf(*output));
        }
    }
    if (scale == 0) {
        const Output* first = FirstOutput();
        scale = first != nullptr ? ScaleOf(*first) : kScaleUnit;
    }
    return scale;
}

// The largest client area, in device pixels, with which the whole window
// (libdecor's title bar included) lies within the bounds the compositor
// gives, else within its output; 0 x 0 when nothing limits it.
void RoomFor(const Window& window, int& width, int& height)
{
    const Connection& connection = TheConnection();
    const Output* output = MainOutput(window);
    width = 0;
    height = 0;
    if (output == nullptr) {
        return;
    }
    width = output->width;
    height = output->height;
    const int boundsWidth = window.boundsWidth > 0 ? window.boundsWidth : connection.boundsWidth;
    const int boundsHeight =
        window.boundsHeight > 0 ? window.boundsHeight : connection.boundsHeight;
    if (boundsWidth > 0 && boundsHeight > 0) {
        width = std::min(width, boundsWidth * window.scale / kScaleUnit);
        height = std::min(height, boundsHeight * window.scale / kScaleUnit);
    }
    height = std::max(1, height - DrawnTitleBar() * window.scale / kScaleUnit);
}

// Gives the window the logical size of this client area in device pixels,
// made smaller where the whole window would not fit: a square stays square.
void FitLogicalSize(Window& window, int width, int height)
{
    int roomWidth = 0;
    int roomHeight = 0;
    RoomFor(window, roomWidth, roomHeight);
    if (roomWidth > 0 && (width > roomWidth || height > roomHeight)) {
        if (width == height) {
            width = std::min({width, roomWidth, roomHeight});
            height = width;
        } else {
            width = std::min(width, roomWidth);
            height = std::min(height, roomHeight);
        }
    }
    window.logicalWidth = ToLogical(width, window.scale);
    window.logicalHeight = ToLogical(height, window.scale);
}

// The whole client area must be drawn again at its new size.
void ReportSize(Window& window)
{
    const core::DisplayWindow id = IdOf(window);
    core::OnResized(id, DeviceWidth(window), DeviceHeight(window));
    core::OnExposed(id, RECT{0, 0, DeviceWidth(window), DeviceHeight(window)});
}

// Takes the size of a configure (logical; 0 x 0 leaves it to the client:
// the size the program asked for, or kept, fitted to the screen). A size is
// binding for a maximised, full-screen or tiled window; otherwise it is what
// the window had or what the user made it, fitted to the screen as well.
void Configure(Window& window, int width, int height, bool binding)
{
    const int oldWidth = window.logicalWidth;
    const int oldHeight = window.logicalHeight;
    window.compositorSized = binding && width > 0 && height > 0;
    if (width > 0 && height > 0) {
        window.logicalWidth = width;
        window.logicalHeight = height;
        if (!binding) {
            FitLogicalSize(window, DeviceWidth(window), DeviceHeight(window));
        }
    } else if (window.configured) {
        FitLogicalSize(window, DeviceWidth(window), DeviceHeight(window));
    } else {
        FitLogicalSize(window, window.askedWidth, window.askedHeight);
    }
    if (!window.configured) {
        window.configured = true;
        core::OnScreenChanged(IdOf(window), true);
        ReportSize(window);
    } else if (window.logicalWidth != oldWidth || window.logicalHeight != oldHeight) {
        ReportSize(window);
    }
}

// Tells libdecor the client size, for it to size its frame around it.
void CommitFrameState(Window& window, libdecor_configuration* configuration)
{
    libdecor_state* state = libdecor_state_new(window.logicalWidth, window.logicalHeight);
    libdecor_frame_commit(window.frame, state, configuration);
    libdecor_state_free(state);
}

// ---- libdecor's frame ----------------------------------------------------------

void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data)
{
    Window& window = *static_cast<Window*>(data);
    int width = 0;
    int height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
        width = 0;
        height = 0;
    }
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    const unsigned binding = LIBDECOR_WINDOW_STATE_MAXIMIZED | LIBDECOR_WINDOW_STATE_FULLSCREEN |
                             LIBDECOR_WINDOW_STATE_TILED_LEFT | LIBDECOR_WINDOW_STATE_TILED_RIGHT |
                             LIBDECOR_WINDOW_STATE_TILED_TOP | LIBDECOR_WINDOW_STATE_TILED_BOTTOM;
    const bool bound = libdecor_configuration_get_window_state(configuration, &state) &&
                       (static_cast<unsigned>(state) & binding) != 0;
    Configure(window, width, height, bound);
    CommitFrameState(window, configuration);
}

void FrameClose(libdecor_frame* /*frame*/, void* data)
{
    core::OnCloseRequested(IdOf(*static_cast<Window*>(data)));
}

// libdecor's frame asks for the client's surface to be committed with its
// own (its parts are synchronised subsurfaces).
void FrameCommit(libdecor_frame* /*frame*/, void* data)
{
    wl_surface_commit(static_cast<Window*>(data)->surface);
}

void FrameDismissPopup(libdecor_frame* /*frame*/, const char* /*seat*/, void* /*data*/)
{
}

libdecor_frame_interface gFrameInterface = {
    FrameConfigure, FrameClose, FrameCommit, FrameDismissPopup, {}, {}, {}, {}, {}, {}, {}, {},
    {},           {}};

// ---- The window's own toplevel ---------------------------------------------------

void ToplevelConfigure(void* data, xdg_toplevel* /*toplevel*/, int32_t width, int32_t height,
                       wl_array* states)
{
    auto& window = *static_cast<Window*>(data);
    window.configureWidth = width;
    window.configureHeight = height;
    window.configureBinding = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
        switch (state[i]) {
        case XDG_TOPLEVEL_STATE_MAXIMIZED:
        case XDG_TOPLEVEL_STATE_FULLSCREEN:
        case XDG_TOPLEVEL_STATE_TILED_LEFT:
        case XDG_TOPLEVEL_STATE_TILED_RIGHT:
        case XDG_TOPLEVEL_STATE_TILED_TOP:
        case XDG_TOPLEVEL_STATE_TILED_BOTTOM:
            window.configureBinding = true;
            break;
        default:
            break;
        }
    }
}

void ToplevelClose(void* data, xdg_toplevel* /*toplevel*/)
{
    core::OnCloseRequested(IdOf(*static_cast<Window*>(data)));
}

void ToplevelBounds(void* data, xdg_toplevel* /*toplevel*/, int32_t width, int32_t height)
{
    auto& window = *static_cast<Window*>(data);
    window.boundsWidth = width;
    window.boundsHeight = height;
}

void ToplevelCapabilities(void* /*data*/, xdg_toplevel* /*toplevel*/, wl_array* /*capabilities*/)
{
}

const xdg_toplevel_listener kToplevelListener = {ToplevelConfigure, ToplevelClose,
                                                 ToplevelBounds, ToplevelCapabilities};

// The configure is complete: acknowledged, and its size taken.
void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    auto& window = *static_cast<Window*>(data);
    xdg_surface_ack_configure(surface, serial);
    Configure(window, window.configureWidth, window.configureHeight, window.configureBinding);
}

const xdg_surface_listener kXdgSurfaceListener = {SurfaceConfigure};

// Asks for the compositor's frame; where it prefers the client's, there is none.
void DecorationConfigure(void* /*data*/, zxdg_toplevel_decoration_v1* /*decoration*/,
                         uint32_t /*mode*/)
{
}

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {DecorationConfigure};

// An xdg toplevel on the window's surface, with the compositor's frame where
// it offers one; not yet committed.
void MakeToplevel(Window& window, const xdg_toplevel_listener& listener,
                  const xdg_surface_listener& surfaceListener)
{
    const Connection& connection = TheConnection();
    window.xdgSurface = xdg_wm_base_get_xdg_surface(connection.wmBase, window.surface);
    xdg_surface_add_listener(window.xdgSurface, &surfaceListener, &window);
    window.toplevel = xdg_surface_get_toplevel(window.xdgSurface);
    xdg_toplevel_add_listener(window.toplevel, &listener, &window);
    if (connection.decorations != nullptr) {
        window.decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(
            connection.decorations, window.toplevel);
        zxdg_toplevel_decoration_v1_add_listener(window.decoration, &kDecorationListener,
                                                 &window);
        zxdg_toplevel_decoration_v1_set_mode(window.decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
}

void DestroyRole(Window& window)
{
    if (window.decoration != nullptr) {
        zxdg_toplevel_decoration_v1_destroy(window.decoration);
    }
    if (window.toplevel != nullptr) {
        xdg_toplevel_destroy(window.toplevel);
    }
    if (window.xdgSurface != nullptr) {
        xdg_surface_destroy(window.xdgSurface);
    }
    if (window.frame != nullptr) {
        libdecor_frame_unref(window.frame);
    }
    if (window.viewport != nullptr) {
        wp_viewport_destroy(window.viewport);
    }
    if (window.fractional != nullptr) {
        wp_fractional_scale_v1_destroy(window.fractional);
    }
    wl_surface_destroy(window.surface);
}

// ---- The toplevel that hears the bounds ---------------------------------------------

void ProbeConfigure(void* /*data*/, xdg_toplevel* /*toplevel*/, int32_t /*width*/,
                    int32_t /*height*/, wl_array* /*states*/)
{
}

void ProbeClose(void* /*data*/, xdg_toplevel* /*toplevel*/)
{
}

void ProbeBounds(void* /*data*/, xdg_toplevel* /*toplevel*/, int32_t width, int32_t height)
{
    Connection& connection = TheConnection();
    connection.boundsWidth = width;
    connection.boundsHeight = height;
}

const xdg_toplevel_listener kProbeListener = {ProbeConfigure, ProbeClose, ProbeBounds,
                                              ToplevelCapabilities};

void ProbeSurfaceConfigure(void* data, xdg_surface* /*surface*/, uint32_t /*serial*/)
{
    static_cast<Window*>(data)->configured = true;
}

const xdg_surface_listener kProbeSurfaceListener = {ProbeSurfaceConfigure};

// ---- Outputs and scale ----------------------------------------------------------------

void SurfaceEnter(void* data, wl_surface* /*surface*/, wl_output* output)
{
    Window& window = *static_cast<Window*>(data);
    if (window.outputCount < kMaxOutputs) {
        window.outputs[window.outputCount++] = output;
    }
    UpdateScale(window);
}

void SurfaceLeave(void* data, wl_surface* /*surface*/, wl_output* output)
{
    Window& window = *static_cast<Window*>(data);
    auto* end = window.outputs + window.outputCount;
    window.outputCount =
        static_cast<int>(std::remove(window.outputs, end, output) - window.outputs);
    UpdateScale(window);
}

const wl_surface_listener kSurfaceListener = {SurfaceEnter, SurfaceLeave};

void PreferredScale(void* data, wp_fractional_scale_v1* /*fractional*/, uint32_t scale)
{
    Window& window = *static_cast<Window*>(data);
    window.preferredScale = static_cast<int>(scale);
    UpdateScale(window);
}

const wp_fractional_scale_v1_listener kFractionalListener = {PreferredScale};

void SetUtf8Title(const Window& window, const char* title)
{
    char utf8[kTitleSize];
    support::Cp1250ToUtf8(title, utf8, sizeof utf8);
    if (window.frame != nullptr) {
        libdecor_frame_set_title(window.frame, utf8);
    } else {
        xdg_toplevel_set_title(window.toplevel, utf8);
    }
}

}  // namespace

int DeviceWidth(const Window& window)
{
    return ToDevice(window.logicalWidth, window.scale);
}

int DeviceHeight(const Window& window)
{
    return ToDevice(window.logicalHeight, window.scale);
}

Window* WindowOf(core::DisplayWindow id)
{
    Connection& connection = TheConnection();
    if (id == core::kNoDisplayWindow || id > kMaxWindows) {
        return nullptr;
    }
    Window& window = connection.windows[id - 1];
    return window.used ? &window : nullptr;
}

core::DisplayWindow IdOf(const Window& window)
{
    return static_cast<core::DisplayWindow>(&window - TheConnection().windows) + 1;
}

Window* WindowOfSurface(const wl_surface* surface)
{
    for (Window& window : TheConnection().windows) {
        if (window.used && window.surface == surface && surface != nullptr) {
            return &window;
        }
    }
    return nullptr;
}

void UpdateScale(Window& window)
{
    const int scale = WantedScale(window);
    if (!window.configured) {
        window.scale = scale;
        return;
    }
    const int oldWidth = DeviceWidth(window);
    const int oldHeight = DeviceHeight(window);
    const int oldScale = window.scale;
    // The logical size stays where the whole window still fits at the new
    // scale and on the output it is now on; otherwise it fits again.
    window.scale = scale;
    if (!window.compositorSized) {
        const int logicalWidth = window.logicalWidth;
        const int logicalHeight = window.logicalHeight;
        FitLogicalSize(window, DeviceWidth(window), DeviceHeight(window));
        if (window.frame != nullptr &&
            (window.logicalWidth != logicalWidth || window.logicalHeight != logicalHeight)) {
            CommitFrameState(window, nullptr);
        }
    }
    if (scale != oldScale || DeviceWidth(window) != oldWidth ||
        DeviceHeight(window) != oldHeight) {
        ReportSize(window);
    }
}

void UpdateScales()
{
    for (Window& window : TheConnection().windows) {
        if (window.used) {
            UpdateScale(window);
        }
    }
}

void LearnBounds()
{
    Connection& connection = TheConnection();
    if (connection.wmBaseVersion < XDG_TOPLEVEL_CONFIGURE_BOUNDS_SINCE_VERSION) {
        return;
    }
    // A toplevel as the window will be, committed without a picture: the
    // compositor answers with its first configure, the bounds before it. It
    // is never shown.
    Window probe;
    probe.surface = wl_compositor_create_surface(connection.compositor);
    if (!connection.useLibdecor) {
        MakeToplevel(probe, kProbeListener, kProbeSurfaceListener);
    } else {
        probe.xdgSurface = xdg_wm_base_get_xdg_surface(connection.wmBase, probe.surface);
        xdg_surface_add_listener(probe.xdgSurface, &kProbeSurfaceListener, &probe);
        probe.toplevel = xdg_surface_get_toplevel(probe.xdgSurface);
        xdg_toplevel_add_listener(probe.toplevel, &kProbeListener, &probe);
    }
    wl_surface_commit(probe.surface);
    while (!probe.configured) {
        if (wl_display_dispatch(connection.display) < 0) {
            ConnectionLost();
        }
    }
    DestroyRole(probe);
}

core::OpenedWindow WaylandDisplay::Open(const core::WindowDescription& description)
{
    Connection& connection = TheConnection();
    Window* window = nullptr;
    for (Window& candidate : connection.windows) {
        if (!candidate.used) {
            window = &candidate;
            break;
        }
    }
    if (window == nullptr) {
        return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
    }
    *window = Window{};
    window->used = true;
    window->askedWidth = std::max(description.clientWidth, 1);
    window->askedHeight = std::max(description.clientHeight, 1);
    window->surface = wl_compositor_create_surface(connection.compositor);
    wl_surface_add_listener(window->surface, &kSurfaceListener, window);
    if (connection.viewporter != nullptr) {
        window->viewport = wp_viewporter_get_viewport(connection.viewporter, window->surface);
        if (connection.fractionalScales != nullptr) {
            window->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
                connection.fractionalScales, window->surface);
            wp_fractional_scale_v1_add_listener(window->fractional, &kFractionalListener,
                                                window);
        }
    }
    window->scale = WantedScale(*window);
    FitLogicalSize(*window, window->askedWidth, window->askedHeight);
    if (connection.useLibdecor) {
        libdecor* decor = Decor();
        window->frame = decor != nullptr
                            ? libdecor_decorate(decor, window->surface, &gFrameInterface, window)
                            : nullptr;
        if (window->frame == nullptr) {
            DestroyRole(*window);
            *window = Window{};
            return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
        }
        libdecor_frame_set_app_id(window->frame, kAppId);
    } else {
        MakeToplevel(*window, kToplevelListener, kXdgSurfaceListener);
        xdg_toplevel_set_app_id(window->toplevel, kAppId);
    }
    SetUtf8Title(*window, description.title);
    // Positions are the compositor's. Not on screen until it has sized the window.
    return core::OpenedWindow{IdOf(*window), DeviceWidth(*window), DeviceHeight(*window), false};
}

void WaylandDisplay::Show(core::DisplayWindow id, core::ShowState state, bool /*wasShown*/)
{
    Window* window = WindowOf(id);
    if (window == nullptr || state == core::ShowState::Hidden) {
        // A toplevel cannot be hidden and shown again as it was; it stays.
        return;
    }
    if (!window->mapped) {
        window->mapped = true;
        if (window->frame != nullptr) {
            libdecor_frame_map(window->frame);
        } else {
            // Without a picture: the compositor answers with the first configure.
            wl_surface_commit(window->surface);
        }
    }
    if (state == core::ShowState::Minimized) {
        if (window->frame != nullptr) {
            libdecor_frame_set_minimized(window->frame);
        } else {
            xdg_toplevel_set_minimized(window->toplevel);
        }
    } else if (state == core::ShowState::Maximized) {
        if (window->frame != nullptr) {
            libdecor_frame_set_maximized(window->frame);
        } else {
            xdg_toplevel_set_maximized(window->toplevel);
        }
    }
}

void WaylandDisplay::Destroy(core::DisplayWindow id)
{
    Window* window = WindowOf(id);
    if (window == nullptr) {
        return;
    }
    Connection& connection = TheConnection();
    if (connection.focus == id) {
        StopRepeat();
        connection.focus = core::kNoDisplayWindow;
    }
    DestroyRole(*window);
    FreeBuffers(*window);
    *window = Window{};
    wl_display_flush(connection.display);
}

void WaylandDisplay::SetTitle(core::DisplayWindow id, const char* title)
{
    const Window* window = WindowOf(id);
    if (window != nullptr) {
        SetUtf8Title(*window, title);
    }
}

}  // namespace winlite::wayland
