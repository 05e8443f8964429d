// The connection to the compositor: its globals, opening and closing for the
// start-up, what it tells of the screen, and the sentence when it is lost.
#include <dirent.h>
#include <libdecor.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/core.h"
#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wayland/backend.h"
#include "wayland/display.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace winlite::wayland {
namespace {

constexpr std::uint32_t kCompositorVersion = 4;  // damage in buffer coordinates
constexpr std::uint32_t kSeatVersion = 5;        // repeat_info
constexpr std::uint32_t kWmBaseVersion = 4;      // configure_bounds
constexpr int kExitLost = 1;

// The height of the title bar that libdecor's cairo plugin draws above the
// client area, in logical pixels.
constexpr int kLibdecorTitleBar = 24;

// Where libdecor looks for plugins: this variable's directories (separated
// by colons), else its own.
constexpr const char* kPluginDirectoryVariable = "LIBDECOR_PLUGIN_DIR";
constexpr const char* kPluginPrefix = "libdecor-";
constexpr const char* kPluginSuffix = ".so";

// libwayland's last complaint (a protocol error's text), kept for the
// program's own sentence rather than printed on its own.
char gLastComplaint[256] = {};

void KeepComplaint(const char* format, va_list arguments)
{
    std::vsnprintf(gLastComplaint, sizeof gLastComplaint, format, arguments);
    const std::size_t length = std::strlen(gLastComplaint);
    if (length > 0 && gLastComplaint[length - 1] == '\n') {
        gLastComplaint[length - 1] = '\0';
    }
}

WaylandDisplay& TheDisplay()
{
    static WaylandDisplay display;
    return display;
}

// Whether libdecor finds a plugin that draws frames: without one, it makes
// windows without any, and nothing is kept for a title bar.
bool LibdecorHasPlugin()
{
    const char* configured = std::getenv(kPluginDirectoryVariable);
    const std::string directories = configured != nullptr ? configured : WINLITE_LIBDECOR_PLUGINS;
    std::size_t start = 0;
    while (start <= directories.size()) {
        std::size_t end = directories.find(':', start);
        end = end == std::string::npos ? directories.size() : end;
        const std::string directory = directories.substr(start, end - start);
        DIR* listing = directory.empty() ? nullptr : opendir(directory.c_str());
        if (listing != nullptr) {
            bool found = false;
            while (const dirent* entry = readdir(listing)) {
                const std::string name = entry->d_name;
                found = found || (name.rfind(kPluginPrefix, 0) == 0 &&
                                  name.size() > std::strlen(kPluginSuffix) &&
                                  name.compare(name.size() - std::strlen(kPluginSuffix),
                                               std::string::npos, kPluginSuffix) == 0);
            }
            closedir(listing);
            if (found) {
                return true;
            }
        }
        start = end + 1;
    }
    return false;
}

// ---- Globals ----------------------------------------------------------------

void Ping(void* /*data*/, xdg_wm_base* base, uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {Ping};

template <typename Proxy>
Proxy* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface,
            uint32_t version)
{
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, version));
}

void Global(void* /*data*/, wl_registry* registry, uint32_t name, const char* interface,
            uint32_t version)
{
    Connection& connection = TheConnection();
    const auto is = [interface](const wl_interface& known) {
        return std::strcmp(interface, known.name) == 0;
    };
    if (is(wl_compositor_interface)) {
        connection.compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface,
                                                    std::min(version, kCompositorVersion));
    } else if (is(wl_shm_interface)) {
        connection.shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
    } else if (is(wl_seat_interface) && connection.seat == nullptr) {
        connection.seat =
            Bind<wl_seat>(registry, name, wl_seat_interface, std::min(version, kSeatVersion));
        BindKeyboard(connection.seat);
    } else if (is(wl_output_interface)) {
        AddOutput(name, version);
    } else if (is(xdg_wm_base_interface)) {
        connection.wmBaseVersion = std::min(version, kWmBaseVersion);
        connection.wmBase =
            Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, connection.wmBaseVersion);
        xdg_wm_base_add_listener(connection.wmBase, &kWmBaseListener, nullptr);
    } else if (is(zxdg_decoration_manager_v1_interface)) {
        connection.decorations = Bind<zxdg_decoration_manager_v1>(
            registry, name, zxdg_decoration_manager_v1_interface, 1);
    } else if (is(wp_viewporter_interface)) {
        connection.viewporter = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
    } else if (is(wp_fractional_scale_manager_v1_interface)) {
        connection.fractionalScales = Bind<wp_fractional_scale_manager_v1>(
            registry, name, wp_fractional_scale_manager_v1_interface, 1);
    } else if (is(zxdg_output_manager_v1_interface)) {
        connection.outputManager = Bind<zxdg_output_manager_v1>(
            registry, name, zxdg_output_manager_v1_interface, XdgOutputVersion(version));
        DescribeOutputs();
    }
}

void GlobalRemove(void* /*data*/, wl_registry* /*registry*/, uint32_t name)
{
    RemoveOutput(name);
}

const wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void DecorError(libdecor* /*context*/, libdecor_error /*error*/, const char* message)
{
    std::fprintf(stderr, "wyreno: the window decorations failed: %s\n", message);
    std::_Exit(kExitLost);
}

libdecor_interface gDecorInterface = {DecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

template <typename Proxy>
void Destroy(Proxy*& proxy, void (*destroy)(Proxy*))
{
    if (proxy != nullptr) {
        destroy(proxy);
        proxy = nullptr;
    }
}

}  // namespace

Connection& TheConnection()
{
    static Connection connection;
    return connection;
}

libdecor* Decor()
{
    Connection& connection = TheConnection();
    if (connection.decor == nullptr) {
        connection.decor = libdecor_new(connection.display, &gDecorInterface);
    }
    return connection.decor;
}

int DrawnTitleBar()
{
    return TheConnection().useLibdecor ? kLibdecorTitleBar : 0;
}

void ConnectionLost()
{
    wl_display* display = TheConnection().display;
    const int error = wl_display_get_error(display);
    if (error == EPROTO) {
        // The compositor said why: the object it refused, and its words.
        const wl_interface* interface = nullptr;
        std::uint32_t object = 0;
        const std::uint32_t code = wl_display_get_protocol_error(display, &interface, &object);
        std::fprintf(stderr,
                     "wyreno: the Wayland compositor ended the connection for protocol error %u "
                     "on %s %u (%s)\n",
                     code, interface != nullptr ? interface->name : "an object", object,
                     gLastComplaint);
    } else {
        std::fprintf(stderr, "wyreno: the connection to the Wayland compositor was lost (%s)\n",
                     std::strerror(error != 0 ? error : EPIPE));
    }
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
    // Device pixels: the output's mode, and the bounds a new window is
    // given (where the compositor tells them) at the output's scale.
    const int scale = ScaleOf(*output);
    facts.width = output->width;
    facts.height = output->height;
    facts.workArea = RECT{0, 0, output->width, output->height};
    if (connection.boundsWidth > 0 && connection.boundsHeight > 0) {
        facts.workArea.right =
            std::min(facts.width, connection.boundsWidth * scale / kScaleUnit);
        facts.workArea.bottom =
            std::min(facts.height, connection.boundsHeight * scale / kScaleUnit);
    }
    // The compositor's frame lies outside its bounds; libdecor's inside them.
    facts.frame = core::FrameSize{0, DrawnTitleBar() * scale / kScaleUnit, 0, 0};
    return facts;
}

// ---- Start-up ---------------------------------------------------------------

core::Display* Open(int /*argc*/, char** /*argv*/)
{
    Connection& connection = TheConnection();
    wl_log_set_handler_client(KeepComplaint);
    connection.display = wl_display_connect(nullptr);
    if (connection.display == nullptr) {
        return nullptr;
    }
    connection.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    connection.releases = wl_display_create_queue(connection.display);
    // A first roundtrip proves a compositor is there (WAYLAND_SOCKET may
    // name any file).
    connection.registry = wl_display_get_registry(connection.display);
    wl_registry_add_listener(connection.registry, &kRegistryListener, nullptr);
    if (wl_display_roundtrip(connection.display) < 0) {
        Close();
        return nullptr;
    }
    // What the globals tell of themselves (outputs, keymap).
    if (wl_display_roundtrip(connection.display) < 0) {
        ConnectionLost();
    }
    if (connection.compositor == nullptr || connection.shm == nullptr ||
        connection.wmBase == nullptr) {
        std::fprintf(stderr, "wyreno: the Wayland compositor offers no shared-memory windows\n");
        std::exit(kExitLost);
    }
    // libdecor only where the client must draw its frame and a plugin can.
    connection.useLibdecor = connection.decorations == nullptr && LibdecorHasPlugin();
    LearnBounds();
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
    ReleaseOutputs();
    Destroy(connection.outputManager, zxdg_output_manager_v1_destroy);
    Destroy(connection.fractionalScales, wp_fractional_scale_manager_v1_destroy);
    Destroy(connection.viewporter, wp_viewporter_destroy);
    Destroy(connection.decorations, zxdg_decoration_manager_v1_destroy);
    Destroy(connection.wmBase, xdg_wm_base_destroy);
    Destroy(connection.seat, wl_seat_destroy);
    Destroy(connection.shm, wl_shm_destroy);
    Destroy(connection.compositor, wl_compositor_destroy);
    wl_registry_destroy(connection.registry);
    wl_event_queue_destroy(connection.releases);
    wl_display_disconnect(connection.display);
    xkb_context_unref(connection.xkb);
    connection = Connection{};
}

}  // namespace winlite::wayland
