// The connection to the compositor: its globals and outputs, opening and
// closing for the start-up, and what it tells of the screen.
#include <libdecor.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "wayland/backend.h"
#include "wayland/display.h"

namespace winlite::wayland {
namespace {

constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer coordinates
constexpr std::uint32_t kOutputVersion = 2;      // scale and done
constexpr std::uint32_t kSeatVersion = 5;        // repeat_info
constexpr int kExitLost = 1;

// The height of the title bar that libdecor's cairo plugin draws above the
// client area where the compositor draws no frames, in logical pixels.
constexpr int kLibdecorTitleBar = 24;

WaylandDisplay& TheDisplay()
{
    static WaylandDisplay display;
    return display;
}

// ---- Outputs ----------------------------------------------------------------

void OutputGeometry(void* /*data*/, wl_output* /*output*/, int32_t /*x*/, int32_t /*y*/,
                    int32_t /*physicalWidth*/, int32_t /*physicalHeight*/, int32_t /*subpixel*/,
                    const char* /*make*/, const char* /*model*/, int32_t /*transform*/)
{
}

void OutputMode(void* data, wl_output* /*output*/, uint32_t flags, int32_t width, int32_t height,
                int32_t /*refresh*/)
{
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0) {
        auto* output = static_cast<Output*>(data);
        output->width = width;
        output->height = height;
    }
}

void OutputDone(void* data, wl_output* /*output*/)
{
    auto* output = static_cast<Output*>(data);
    output->done = true;
    // A scale may have changed under a window.
    for (Window& window : TheConnection().windows) {
        if (window.used) {
            UpdateScale(window);
        }
    }
}

void OutputScale(void* data, wl_output* /*output*/, int32_t factor)
{
    static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
}

void OutputText(void* /*data*/, wl_output* /*output*/, const char* /*text*/)
{
}

const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale,
                                            OutputText, OutputText};

void AddOutput(uint32_t name, uint32_t version)
{
    Connection& connection = TheConnection();
    for (Output& output : connection.outputs) {
        if (output.output == nullptr) {
            output = Output{};
            output.name = name;
            output.output = static_cast<wl_output*>(
                wl_registry_bind(connection.registry, name, &wl_output_interface,
                                 std::min(version, kOutputVersion)));
            wl_output_add_listener(output.output, &kOutputListener, &output);
            return;
        }
    }
}

// ---- Globals ----------------------------------------------------------------

void Global(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version)
{
    Connection& connection = TheConnection();
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        connection.compositor = static_cast<wl_compositor*>(wl_registry_bind(
            registry, name, &wl_compositor_interface, std::min(version, kCompositorVersion)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        connection.shm =
            static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && connection.seat == nullptr) {
        connection.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, kSeatVersion)));
        BindKeyboard(connection.seat);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        AddOutput(name, version);
    } else if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        // libdecor asks for the compositor's frames where it offers them.
        connection.serverDecorations = true;
    }
}

void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t name)
{
    Connection& connection = TheConnection();
    for (Output& output : connection.outputs) {
        if (output.output != nullptr && output.name == name) {
            for (Window& window : connection.windows) {
                auto* end = window.outputs + window.outputCount;
                if (std::find(window.outputs, end, output.output) != end) {
                    window.outputCount =
                        static_cast<int>(std::remove(window.outputs, end, output.output) -
                                         window.outputs);
                    UpdateScale(window);
                }
            }
            wl_output_destroy(output.output);
            output = Output{};
        }
    }
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void DecorError(libdecor* /*context*/, libdecor_error /*error*/, const char* message)
{
    std::fprintf(stderr, "wyreno: the window decorations failed: %s\n", message);
    std::_Exit(kExitLost);
}

libdecor_interface gDecorInterface = {DecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

}  // namespace

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

const Output* FirstOutput()
{
    for (const Output& output : TheConnection().outputs) {
        if (output.output != nullptr && output.done) {
            return &output;
        }
    }
    return nullptr;
}

Output* OutputOf(const wl_output* output)
{
    for (Output& candidate : TheConnection().outputs) {
        if (candidate.output == output && output != nullptr) {
            return &candidate;
        }
    }
    return nullptr;
}

void ConnectionLost()
{
    const int error = wl_display_get_error(TheConnection().display);
    std::fprintf(stderr, "wyreno: the connection to the Wayland compositor was lost (%s)\n",
                 std::strerror(error != 0 ? error : EPIPE));
    // At once: nothing of the program's state can be given back to a
    // compositor that is gone, and nothing else is left to do.
    std::_Exit(kExitLost);
}

core::ScreenFacts WaylandDisplay::Screen()
{
    const Connection& connection = TheConnection();
    const Output* output = FirstOutput();
    core::ScreenFacts facts = {};
    if (output == nullptr) {
        return facts;
    }
    facts.width = output->width;
    facts.height = output->height;
    // No compositor of today tells the bounds a window should keep to.
    facts.workArea = RECT{0, 0, output->width, output->height};
    if (!connection.serverDecorations) {
        facts.frame = core::FrameSize{0, kLibdecorTitleBar * output->scale, 0, 0};
    }
    return facts;
}

// ---- Start-up ---------------------------------------------------------------

core::Display* Open(int /*argc*/, char** /*argv*/)
{
    Connection& connection = TheConnection();
    connection.display = wl_display_connect(nullptr);
    if (connection.display == nullptr) {
        return nullptr;
    }
    connection.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    connection.releases = wl_display_create_queue(connection.display);
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &kRegistryListener, nullptr);
    // The globals, then what they tell of themselves (outputs, keymap).
    if (wl_display_roundtrip(connection.display) < 0 ||
        wl_display_roundtrip(connection.display) < 0) {
        ConnectionLost();
    }
    if (connection.compositor == nullptr || connection.shm == nullptr) {
        std::fprintf(stderr, "wyreno: the Wayland compositor offers no shared-memory surfaces\n");
        std::exit(kExitLost);
    }
    connection.decor = libdecor_new(connection.display, &gDecorInterface);
    return &TheDisplay();
}

void Close()
{
    Connection& connection = TheConnection();
    if (connection.display == nullptr) {
        return;
    }
    for (Window& window : connection.windows) {
        if (window.used) {
            TheDisplay().Destroy(IdOf(window));
        }
    }
    ReleaseKeyboard();
    if (connection.decor != nullptr) {
        libdecor_unref(connection.decor);
    }
    for (Output& output : connection.outputs) {
        if (output.output != nullptr) {
            wl_output_destroy(output.output);
            output = Output{};
        }
    }
    if (connection.seat != nullptr) {
        wl_seat_destroy(connection.seat);
    }
    if (connection.shm != nullptr) {
        wl_shm_destroy(connection.shm);
    }
    if (connection.compositor != nullptr) {
        wl_compositor_destroy(connection.compositor);
    }
    wl_registry_destroy(connection.registry);
    wl_event_queue_destroy(connection.releases);
    wl_display_disconnect(connection.display);
    xkb_context_unref(connection.xkb);
    connection = Connection{};
}


}  // namespace winlite::wayland
