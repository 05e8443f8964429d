// Toplevel windows through libdecor: creation, the compositor's configures,
// the scale of the outputs a window is on, showing, destruction and the title.
#include <libdecor.h>
#include <wayland-client.h>

#include <algorithm>

#include "core/display.h"
#include "support/text.h"
#include "wayland/display.h"

namespace winlite::wayland {
namespace {

// The desktop entry's name, so that launchers and task bars find its icon.
constexpr const char* kAppId = "wyreno";
constexpr std::size_t kTitleSize = 1024;  // UTF-8 bytes of a title, with its zero

int CeilDiv(int value, int divisor)
{
    return (value + divisor - 1) / divisor;
}

// The client area in device pixels.
int DeviceWidth(const Window& window)
{
    return window.logicalWidth * window.scale;
}

int DeviceHeight(const Window& window)
{
    return window.logicalHeight * window.scale;
}

// The whole client area must be drawn again at its new size.
void ReportSize(Window& window)
{
    const core::DisplayWindow id = IdOf(window);
    core::OnResized(id, DeviceWidth(window), DeviceHeight(window));
    core::OnExposed(id, RECT{0, 0, DeviceWidth(window), DeviceHeight(window)});
}

void FrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data)
{
    Window& window = *static_cast<Window*>(data);
    int width = 0;
    int height = 0;
    // No size (or 0 x 0) leaves it to the client: the size the program asked for.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0) {
        width = window.configured ? window.logicalWidth
                                  : std::max(1, CeilDiv(window.askedWidth, window.scale));
        height = window.configured ? window.logicalHeight
                                   : std::max(1, CeilDiv(window.askedHeight, window.scale));
    }
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, state, configuration);
    libdecor_state_free(state);

    const bool resized = width != window.logicalWidth || height != window.logicalHeight;
    window.logicalWidth = width;
    window.logicalHeight = height;
    if (!window.configured) {
        window.configured = true;
        core::OnScreenChanged(IdOf(window), true);
        ReportSize(window);
    } else if (resized) {
        ReportSize(window);
    }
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

// The scale a window should have: the largest of the outputs it is on, or
// before it is on any, the first output's, so that its first picture is
// usually already right.
int WantedScale(const Window& window)
{
    int scale = 0;
    for (int i = 0; i < window.outputCount; ++i) {
        const Output* output = OutputOf(window.outputs[i]);
        if (output != nullptr) {
            scale = std::max(scale, output->scale);
        }
    }
    if (scale == 0) {
        const Output* first = FirstOutput();
        scale = first != nullptr ? first->scale : 1;
    }
    return scale;
}

void SetUtf8Title(const Window& window, const char* title)
{
    char utf8[kTitleSize];
    support::Cp1250ToUtf8(title, utf8, sizeof utf8);
    libdecor_frame_set_title(window.frame, utf8);
}

}  // namespace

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
    if (scale == window.scale) {
        return;
    }
    window.scale = scale;
    // The logical size stays; the client area gains or loses device pixels.
    if (window.configured) {
        ReportSize(window);
    }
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
    if (window == nullptr || connection.decor == nullptr) {
        return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
    }
    *window = Window{};
    window->used = true;
    window->askedWidth = std::max(description.clientWidth, 1);
    window->askedHeight = std::max(description.clientHeight, 1);
    window->scale = WantedScale(*window);
    window->logicalWidth = CeilDiv(window->askedWidth, window->scale);
    window->logicalHeight = CeilDiv(window->askedHeight, window->scale);
    window->surface = wl_compositor_create_surface(connection.compositor);
    wl_surface_add_listener(window->surface, &kSurfaceListener, window);
    window->frame = libdecor_decorate(connection.decor, window->surface, &gFrameInterface, window);
    if (window->frame == nullptr) {
        wl_surface_destroy(window->surface);
        *window = Window{};
        return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
    }
    libdecor_frame_set_app_id(window->frame, kAppId);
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
        libdecor_frame_map(window->frame);
    }
    if (state == core::ShowState::Minimized) {
        libdecor_frame_set_minimized(window->frame);
    } else if (state == core::ShowState::Maximized) {
        libdecor_frame_set_maximized(window->frame);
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
    libdecor_frame_unref(window->frame);
    wl_surface_destroy(window->surface);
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
