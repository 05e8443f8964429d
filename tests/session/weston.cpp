/*
 * Runs weston on its X11 backend inside a private Xvfb and reads what it shows. The constructor
 * sizes the X screen to the output in device pixels plus a margin, parks the pointer in that
 * margin, writes a config and starts weston, then polls until weston's X window is found, its
 * socket is in the runtime directory and the scene graph shows an output background. Input goes
 * through XTEST on that X server, with logical coordinates scaled to device pixels, and keyboard
 * focus is set on weston's window. FindWindow reads the scene graph text for the program's
 * toplevel and the sub-surface right above it, and Crop cuts pictures to an area.
 */
#include "weston.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace waylandtest {
namespace {

// The output at once as it is: no fade-in at start and no animations when
// windows open, close or take focus; a black background without a panel; no
// screen lock; no on-screen keyboard.
constexpr const char* kConfiguration =
    "[core]\n"
    "idle-time=0\n"
    "[shell]\n"
    "panel-position=none\n"
    "background-color=0xff000000\n"
    "locking=false\n"
    "startup-animation=none\n"
    "animation=none\n"
    "close-animation=none\n"
    "focus-animation=none\n"
    "[input-method]\n"
    "path=\n";

// Passed to --socket and then looked up under the runtime directory, so both must use the same
// name.
constexpr const char* kSocket = "wayland-weston";

// Room beside weston's window on the X screen, where the pointer waits so
// that weston draws no cursor over the output.
constexpr int kMargin = 32;

// Reads "(x, y) -> (x2, y2)" after "position:" on a line of the scene graph.
bool ReadPosition(const std::string& line, Area& area)
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Parsing starts at "position:"; in the sscanf format each blank matches any run of
    // whitespace.
    const std::size_t at = line.find("position:");
    if (at == std::string::npos ||
        std::sscanf(line.c_str() + at, "position: (%d, %d) -> (%d, %d)", &left, &top, &right,
                    &bottom) != 4) {
        return false;
    }
    // Width and height come from the two corners: (10, 20) -> (110, 70) gives {10, 20, 100, 50}.
    area = Area{left, top, right - left, bottom - top};
    return true;
}

}  // namespace

std::string MissingWestonTools()
{
    // Reports only the first tool that is not on PATH.
    for (const char* tool : {"Xvfb", "weston", "weston-debug"}) {
        if (!OnPath(tool)) {
            return std::string(tool) + " is not installed (scripts/deps installs it)";
        }
    }
    return "";
}

Weston::Weston(const WestonOptions& options) : options_(options)
{
    x11test::ServerOptions screen;
    // The output in device pixels plus the margin: 640 logical pixels at scale 2 give a screen
    // 1312 wide.
    screen.width = options.width * options.scale + kMargin;
    screen.height = options.height * options.scale + kMargin;
    try {
        server_ = std::make_unique<x11test::XServer>(screen);
    } catch (const std::exception& error) {
        problem_ = std::string("no X server for weston: ") + error.what();
        return;
    }
    Display* display = server_->display();
    // The pointer goes to the bottom-right corner, inside the margin and off weston's output.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.width - 1,
                 screen.height - 1);
    XSync(display, False);

    directory_ = MakeRuntimeDirectory("wyreno-weston");
    if (directory_.empty()) {
        problem_ = "no runtime directory";
        return;
    }
    const std::string config = directory_ + "/weston.ini";
    // The temporary stream is flushed and closed at the end of the statement, before weston reads
    // the file.
    std::ofstream(config) << kConfiguration;
    // The pixman renderer: with the GL one (llvmpipe here) weston's X window
    // stays black to XGetImage.
    process_ = std::make_unique<x11test::Process>(
        std::vector<std::string>{"weston", "--backend=x11-backend.so", "--use-pixman",
                                 "--width=" + std::to_string(options.width),
                                 "--height=" + std::to_string(options.height),
                                 "--scale=" + std::to_string(options.scale),
                                 std::string("--socket=") + kSocket, "--config=" + config,
                                 "--log=" + directory_ + "/weston.log", "--debug"},
        server_->name(), false,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + directory_, "HOME=" + directory_}, true);
    // Up once its X window is there and its shell has given the output a
    // background.
    const bool up = x11test::WaitUntil([&] {
        // An exited weston ends the wait; running_ below tells the two outcomes apart.
        if (process_->HasEnded()) {
            return true;
        }
        // The window is searched for only until it is found.
        if (output_ == None) {
            output_ = x11test::FindWindowBelow(
                display, DefaultRootWindow(display), 1, [display](Window window) {
                    XClassHint hint = {};
                    // XGetClassHint allocates both strings on success, so both are freed before
                    // the result is returned.
                    if (XGetClassHint(display, window, &hint) == 0) {
                        return false;
                    }
                    const bool weston = std::string(hint.res_class) == "Weston Compositor";
                    XFree(hint.res_name);
                    XFree(hint.res_class);
                    return weston;
                });
        }
        display_ = EntryOf(directory_, kSocket, "");
        // The scene graph names an output background only once weston's shell has set one.
        return output_ != None && !display_.empty() &&
               SceneGraph().find("background for output") != std::string::npos;
    });
    running_ = up && !process_->HasEnded();
    if (!running_) {
        // running_ stays false here, so the destructor keeps the directory and its log.
        problem_ = "weston did not start (its log: " + directory_ + "/weston.log)";
        return;
    }
    // Keys go to weston's window wherever the pointer is.
    XSetInputFocus(display, output_, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

Weston::~Weston()
{
    process_.reset();
    // Kept when weston did not start: its log tells why.
    if (!directory_.empty() && running_) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::vector<std::string> Weston::ClientEnvironment() const
{
    return {"WAYLAND_DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + directory_};
}

std::string Weston::SceneGraph() const
{
    // stderr is dropped, so a failing weston-debug gives empty text and FindWindow finds nothing.
    return Capture("env XDG_RUNTIME_DIR=" + Quoted(directory_) + " WAYLAND_DISPLAY=" +
                   Quoted(display_) + " weston-debug scene-graph 2>/dev/null");
}

x11test::Picture Weston::Screen() const
{
    return x11test::TakePicture(server_->display(), output_);
}

void Weston::TapKey(KeySym symbol) const
{
    Display* display = server_->display();
    // Press and release go out back to back; XSync makes sure the server has them before this
    // returns.
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

void Weston::MovePointer(int x, int y) const
{
    Display* display = server_->display();
    // Logical to device pixels: (100, 50) at scale 2 becomes (200, 100).
    XTestFakeMotionEvent(display, DefaultScreen(display), x * options_.scale,
                         y * options_.scale, CurrentTime);
    XSync(display, False);
}

void Weston::Click(int x, int y) const
{
    // The pointer moves first so the press and release land at that point.
    MovePointer(x, y);
    Display* display = server_->display();
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
}

WestonWindow FindWindow(const Weston& weston)
{
    // A view's first line names its role, its client's PID and, for a
    // toplevel, "top-level window 'title' of app_id"; its position follows.
    WestonWindow window;
    std::istringstream graph(weston.SceneGraph());
    std::string line;
    std::string pid;
    // Cleared after the view's first position line, so later position lines cannot reuse it.
    std::string view;  // the line that began the view being read
    const std::string titleStart = "top-level window '";
    // The trailing comma keeps an app_id that only begins with kAppId from matching.
    const std::string titleEnd = std::string("' of ") + kAppId + ",";
    while (std::getline(graph, line)) {
        // A view's header line; its position comes on a later line.
        if (line.find("View ") != std::string::npos && line.find("(role ") != std::string::npos) {
            view = line;
            continue;
        }
        Area area;
        // Lines outside a view and lines without a position are skipped.
        if (view.empty() || !ReadPosition(line, area)) {
            continue;
        }
        const std::size_t end = view.find(titleEnd);
        // Only the first toplevel of the program is taken; later views only look for its title
        // bar.
        if (!window.found && view.find("role xdg_toplevel") != std::string::npos &&
            end != std::string::npos) {
            // The title lies between "top-level window '" and "' of <app_id>,".
            const std::size_t start = view.find(titleStart) + titleStart.size();
            window.found = true;
            window.title = view.substr(start, end - start);
            window.client = area;
            const std::size_t at = view.find("PID ");
            // pid keeps the text "PID <number>" up to its comma, which the sub-surface's header
            // must hold too.
            pid = view.substr(at, view.find(',', at) - at);
        } else if (window.found && view.find("role wl_subsurface, " + pid + ",") !=
                                       std::string::npos &&
                   area.x == window.client.x && area.width == window.client.width &&
                   area.y + area.height == window.client.y) {
            window.hasTitleBar = true;
            window.titleBar = area;
        }
        view.clear();
    }
    return window;
}

x11test::Picture Crop(const x11test::Picture& picture, const Area& area)
{
    x11test::Picture part;
    // The area is clipped to the picture on all four sides.
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, picture.width);
    const int bottom = std::min(area.y + area.height, picture.height);
    // No overlap, or an empty area, gives an empty picture.
    if (right <= left || bottom <= top) {
        return part;
    }
    part.width = right - left;
    part.height = bottom - top;
    for (int y = top; y < bottom; ++y) {
        // Rows are width pixels apart; each row contributes its pixels from left up to, not
        // including, right.
        const auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
        part.pixels.insert(part.pixels.end(), row + left, row + right);
    }
    return part;
}

}  // namespace waylandtest
