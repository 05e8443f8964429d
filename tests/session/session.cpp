/*
 * Starts a private X server, either Xvfb or Xorg with the dummy driver, as a forked child that
 * reports its display number through a -displayfd pipe. It then opens the test's own connection,
 * publishes window-manager root properties and, last, starts the request recorder, so that only
 * later clients are recorded. Process forks and execs other clients with their own DISPLAY and
 * environment, optionally capturing standard error through a non-blocking pipe that is drained
 * each time it is polled. The rest are polling and Xlib helpers: WaitUntil drives every wait,
 * FindWindowBelow searches the window tree, and the property, picture, colormap and key functions
 * read or act on the server directly.
 */
#include "session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

#include "record.h"

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

// WaitUntil sleeps this long between checks; ReadDisplayNumber polls for twenty of these, 100 ms,
// so its deadline is checked at least that often.
constexpr std::chrono::milliseconds kPollInterval{5};

// Requests on windows that have just gone away fail harmlessly; Xlib's
// default handler would end the test instead.
int IgnoreError(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

void Require(bool condition, const std::string& what)
{
    if (!condition) {
        throw std::runtime_error(what);
    }
}

void RedirectToNull(int fd)
{
    // When /dev/null cannot be opened, the descriptor keeps pointing where it did.
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, fd);
        close(null);
    }
}

// Reads Xvfb's display number from the pipe it was given with -displayfd.
std::string ReadDisplayNumber(int fd)
{
    // Collects one byte at a time up to the newline; an empty result means the deadline passed or
    // the pipe closed first.
    std::string number;
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        pollfd waiting = {fd, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(kPollInterval.count() * 20)) <= 0) {
            continue;
        }
        char c = 0;
        // Read gives 0 at end of file once every write end is closed, which happens only because
        // the parent closes its own copy after forking.
        if (read(fd, &c, 1) != 1) {
            break;  // the server ended without a display
        }
        if (c == '\n') {
            return number;
        }
        number += c;
    }
    return "";
}

void SetRootCardinals(Display* display, const char* property, const long* values, int count)
{
    // With format 32, Xlib takes the values as an array of C longs, count items long.
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, property, False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

// Xorg with the dummy driver: a large virtual screen with one output, which
// tests turn off to lay out monitors of their own with xrandr. Xorg must not
// look for input devices or switch virtual terminals.
constexpr const char* kXorgDummyConfiguration =
    "Section \"ServerFlags\"\n"
    "    Option \"AutoAddDevices\" \"false\"\n"
    "    Option \"AutoEnableDevices\" \"false\"\n"
    "    Option \"DontVTSwitch\" \"true\"\n"
    "EndSection\n"
    "Section \"Device\"\n"
    "    Identifier \"dummy\"\n"
    "    Driver \"dummy\"\n"
    "    VideoRam 262144\n"
    "EndSection\n"
    "Section \"Monitor\"\n"
    "    Identifier \"monitor\"\n"
    "    HorizSync 5.0-1000.0\n"
    "    VertRefresh 5.0-200.0\n"
    "EndSection\n"
    "Section \"Screen\"\n"
    "    Identifier \"screen\"\n"
    "    Device \"dummy\"\n"
    "    Monitor \"monitor\"\n"
    "    DefaultDepth 24\n"
    "    SubSection \"Display\"\n"
    "        Depth 24\n"
    "        Virtual 4096 4096\n"
    "    EndSubSection\n"
    "EndSection\n";

constexpr const char* kXorgProgram = "/usr/lib/xorg/Xorg";
constexpr const char* kDummyDriver = "/usr/lib/xorg/modules/drivers/dummy_drv.so";

// A window that names itself in _NET_SUPPORTING_WM_CHECK, as a running
// window manager's does; or, stale, the id of a window destroyed at once.
Window MakeManagerCheck(Display* display, ServerOptions::Check check)
{
    // The window names itself and the root names the window, the pair a client checks to tell
    // whether a manager is running.
    const Window root = DefaultRootWindow(display);
    const Atom property = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(display, window, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    XChangeProperty(display, root, property, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&window), 1);
    // The root keeps the destroyed id, so check_ is None for a stale check.
    if (check == ServerOptions::Check::kStale) {
        XDestroyWindow(display, window);
        return None;
    }
    return window;
}

}  // namespace

std::string XorgDummyMissing()
{
    // The checks run in this order, so the first problem found is the one reported; an empty
    // string means Xorg can be started.
    if (geteuid() != 0) {
        return "Xorg with the dummy driver needs root (run the tests as root)";
    }
    if (access(kXorgProgram, X_OK) != 0) {
        return "Xorg is not installed (xserver-xorg-core; scripts/deps installs it)";
    }
    if (access(kDummyDriver, R_OK) != 0) {
        return "Xorg's dummy driver is not installed (xserver-xorg-video-dummy; scripts/deps "
               "installs it)";
    }
    return "";
}

// ---- XServer ----------------------------------------------------------------

XServer::XServer(const ServerOptions& options)
{
    // The write end is inherited across exec and named to the server by its number after
    // -displayfd.
    int fds[2];
    Require(pipe(fds) == 0, "pipe failed");
    // For the default options this gives "640x480x24".
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "%dx%dx%d", options.width, options.height,
                  options.depth);
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", fds[1]);

    std::vector<std::string> command = {"Xvfb", "-displayfd", fdText, "-screen", "0", geometry,
                                        "-nolisten", "tcp"};
    // -cc is passed only when a visual class was asked for.
    if (options.visualClass >= 0) {
        command.insert(command.end(), {"-cc", std::to_string(options.visualClass)});
    }
    // The Xorg command replaces the Xvfb one entirely, so width, height, depth and visualClass do
    // not apply; the screen comes from the configuration.
    if (options.xorgDummy) {
        const std::string missing = XorgDummyMissing();
        Require(missing.empty(), missing);
        // mkdtemp fills in the X characters in place, so pattern then holds the directory's real
        // name.
        char pattern[] = "/tmp/wyreno-xorg-XXXXXX";
        Require(mkdtemp(pattern) != nullptr, "cannot make a directory for Xorg");
        directory_ = pattern;
        std::ofstream(directory_ + "/xorg.conf") << kXorgDummyConfiguration;
        command = {kXorgProgram, "-displayfd", fdText, "-config", directory_ + "/xorg.conf",
                   "-logfile", directory_ + "/Xorg.log", "-noreset", "-nolisten", "tcp"};
    }
    // The pointers point into command's strings, which stay unchanged and alive until execvp.
    std::vector<char*> arguments;
    for (std::string& argument : command) {
        arguments.push_back(argument.data());
    }
    arguments.push_back(nullptr);
    pid_ = fork();
    Require(pid_ >= 0, "fork failed");
    if (pid_ == 0) {
        close(fds[0]);
        RedirectToNull(STDOUT_FILENO);
        RedirectToNull(STDERR_FILENO);
        execvp(arguments[0], arguments.data());
        // Reached only when exec fails; the pipe then closes without a number and the parent
        // throws.
        _exit(127);
    }
    // Without this close, a server that died would never give end of file and the read would wait
    // out the whole deadline.
    close(fds[1]);
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    // command[0] is either "Xvfb" or the Xorg path, whichever was run.
    Require(!number.empty(), std::string(command[0]) + " did not report a display");
    name_ = ":" + number;

    // The handler is process-wide and is set before any connection, so it also covers the
    // recorder's connections and every later one.
    XSetErrorHandler(IgnoreError);
    display_ = XOpenDisplay(name_.c_str());
    Require(display_ != nullptr, "cannot connect to the X server on " + name_);

    if (!options.workArea.empty()) {
        SetRootCardinals(display_, "_NET_WORKAREA", options.workArea.data(),
                         static_cast<int>(options.workArea.size()));
    }
    if (options.currentDesktop >= 0) {
        SetRootCardinals(display_, "_NET_CURRENT_DESKTOP", &options.currentDesktop, 1);
    }
    if (options.managerCheck != ServerOptions::Check::kNone) {
        check_ = MakeManagerCheck(display_, options.managerCheck);
    }
    // The properties and check window must exist on the server before a program starts; the
    // recorder comes after this, so the test's own connection is not among the future clients it
    // records.
    XSync(display_, False);
    if (options.recordRequests) {
        requests_ = std::make_unique<RequestRecorder>(name_);
    }
}

void XServer::Kill()
{
    // The recorder goes first, while the server can still answer its disable and close requests.
    requests_.reset();
    if (display_ != nullptr) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // Reset so the destructor neither signals nor waits for the killed server; the Xorg
        // directory is still removed there.
        pid_ = -1;
    }
}

XServer::~XServer()
{
    requests_.reset();
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
    if (pid_ > 0) {
        // SIGTERM lets the server end in order, and waitpid blocks until it has.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!directory_.empty()) {
        std::error_code ignored;
        // The error_code form keeps remove_all from throwing out of the destructor.
        std::filesystem::remove_all(directory_, ignored);
    }
}

// ---- Process ----------------------------------------------------------------

Process::Process(const std::vector<std::string>& command, const std::string& display,
                 bool captureErrors, const std::vector<std::string>& environment, bool background)
    : background_(background)
{
    Require(!command.empty(), "no command to run");
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        // execvp takes char* but does not write through it, so the const strings can be passed.
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    int fds[2] = {-1, -1};
    // Without capture both descriptors stay -1 and are never touched.
    if (captureErrors) {
        Require(pipe(fds) == 0, "pipe failed");
    }
    pid_ = fork();
    Require(pid_ >= 0, "fork failed");
    if (pid_ == 0) {
        if (background) {
            // The child leads a new group whose id equals its pid, which the destructor signals as
            // a whole.
            setpgid(0, 0);
            RedirectToNull(STDOUT_FILENO);
            RedirectToNull(STDERR_FILENO);
        }
        // This runs after the background redirection, so captured standard error goes to the pipe
        // even for a background process.
        if (captureErrors) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            close(fds[1]);
        }
        if (display.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", display.c_str(), 1);
            // An X client, also when the tests run on a Wayland session.
            unsetenv("WAYLAND_DISPLAY");
        }
        // Applied after DISPLAY, so an entry here can override it; an entry without '=' is
        // skipped, and one ending in '=' sets an empty value.
        for (const std::string& setting : environment) {
            const std::size_t equals = setting.find('=');
            if (equals != std::string::npos) {
                setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
            }
        }
        execvp(arguments[0], arguments.data());
        // A failed exec shows up as exit code 127 from WaitForExit.
        _exit(127);
    }
    if (background) {
        setpgid(pid_, pid_);  // also here, so that it holds before either goes on
    }
    if (captureErrors) {
        close(fds[1]);
        errorPipe_ = fds[0];
        // Non-blocking, so ReadErrors stops as soon as the pipe is empty instead of waiting for
        // more output.
        fcntl(errorPipe_, F_SETFL, fcntl(errorPipe_, F_GETFL) | O_NONBLOCK);
    }
}

Process::~Process()
{
    if (background_ && pid_ > 0) {
        // The negative pid signals every process in the group the child leads.
        kill(-pid_, SIGKILL);  // the helpers too, even when the first has ended
    }
    // A reaped child is left alone, since its pid may already belong to another process.
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (errorPipe_ >= 0) {
        close(errorPipe_);
    }
}

void Process::ReadErrors()
{
    char buffer[4096];
    ssize_t count = 0;
    // The loop stops at end of file (0) or when the empty non-blocking pipe returns -1.
    while (errorPipe_ >= 0 && (count = read(errorPipe_, buffer, sizeof buffer)) > 0) {
        errors_.append(buffer, static_cast<std::size_t>(count));
    }
}

bool Process::HasEnded()
{
    ReadErrors();
    // WNOHANG returns 0 while the child runs; once reaped, waitpid is not called again and status_
    // keeps the result.
    if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
        reaped_ = true;
        ReadErrors();  // all it wrote is in the pipe now
    }
    return reaped_;
}

int Process::WaitForExit(std::chrono::milliseconds timeout)
{
    if (!WaitUntil([this] { return HasEnded(); }, timeout)) {
        return -1;
    }
    // A death by signal fails WIFEXITED and gives -1; later calls reuse the stored status_.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

std::string Process::errorOutput()
{
    ReadErrors();
    // Empty until the process has been reaped, so callers never see output that is still
    // incomplete.
    return reaped_ ? errors_ : std::string();
}

std::string Process::errorsSoFar()
{
    ReadErrors();
    return errors_;
}

// ---- Looking at windows -----------------------------------------------------

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    // The condition is always checked at least once, even with a zero timeout.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

namespace {

bool IsProgramWindow(Display* display, Window window)
{
    XClassHint hint = {};
    // Windows without WM_CLASS, or ones already destroyed, fail here and do not match.
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    const bool found =
        hint.res_class != nullptr && std::strcmp(hint.res_class, "WyrenoWndCls") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return found;
}

}  // namespace

// Depth 1 looks only at the direct children; with 3 it also looks at their children and
// grandchildren.
Window FindWindowBelow(Display* display, Window window, int depth,
                       const std::function<bool(Window)>& matches)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    // A window that has gone makes XQueryTree fail; the error handler ignores it and the search
    // returns None.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return None;
    }
    Window found = None;
    // Siblings are tried in XQueryTree's order, and a matching window's own children are not
    // searched.
    for (unsigned i = 0; i < count && found == None; ++i) {
        if (matches(children[i])) {
            found = children[i];
        } else if (depth > 1) {
            found = FindWindowBelow(display, children[i], depth - 1, matches);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

Window FindProgramWindow(Display* display, const std::function<bool()>& givenUp)
{
    constexpr int kLevels = 3;  // root, frame, the frame's inner parent
    Window found = None;
    // The tree is searched again on every poll, since the window may appear or be reparented into
    // a frame meanwhile; on timeout found is still None.
    WaitUntil([display, &found, &givenUp] {
        found = FindWindowBelow(display, DefaultRootWindow(display), kLevels,
                                [display](Window window) { return IsProgramWindow(display, window); });
        return found != None || (givenUp && givenUp());
    });
    return found;
}

namespace {

struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
};

RawProperty Read(Display* display, Window window, const char* property)
{
    RawProperty raw;
    unsigned long remaining = 0;
    // At most 65536 32-bit units are read from the start of the property, and it is not deleted.
    const long maxLongs = 1 << 16;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, maxLongs,
                           False, AnyPropertyType, &raw.type, &raw.format, &raw.count,
                           &remaining, &raw.data) != Success) {
        // On failure the result has null data, which both readers treat as an absent property.
        raw = RawProperty{};
    }
    return raw;
}

}  // namespace

std::string ReadProperty(Display* display, Window window, const char* property)
{
    RawProperty raw = Read(display, window, property);
    std::string text;
    if (raw.data != nullptr) {
        // Any type is read, but only an 8-bit format gives text; other formats give an empty
        // string.
        if (raw.format == 8) {
            text.assign(reinterpret_cast<const char*>(raw.data), raw.count);
        }
        XFree(raw.data);
    }
    return text;
}

std::vector<long> ReadLongs(Display* display, Window window, const char* property)
{
    RawProperty raw = Read(display, window, property);
    std::vector<long> values;
    if (raw.data != nullptr) {
        if (raw.format == 32) {
            // Xlib hands format-32 items back as an array of C longs, whatever the size of long,
            // so they can be copied directly.
            const long* longs = reinterpret_cast<const long*>(raw.data);
            values.assign(longs, longs + raw.count);
        }
        XFree(raw.data);
    }
    return values;
}

Geometry GeometryOf(Display* display, Window window)
{
    XWindowAttributes attributes = {};
    // A failed query gives a zero size, which TakePicture turns into an empty picture.
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return Geometry{0, 0, 0, 0};
    }
    return Geometry{attributes.x, attributes.y, attributes.width, attributes.height};
}

Picture TakePicture(Display* display, Window window)
{
    Picture picture;
    const Geometry geometry = GeometryOf(display, window);
    // A window with no area, or one that has gone, gives a picture with zero size and no pixels.
    if (geometry.width <= 0 || geometry.height <= 0) {
        return picture;
    }
    XImage* image =
        XGetImage(display, window, 0, 0, static_cast<unsigned>(geometry.width),
                  static_cast<unsigned>(geometry.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return picture;
    }
    // On a TrueColor screen each component lies in its mask, as wide as the
    // screen's depth gives it (8 bits at 24, 10 at 30), and is read as the
    // nearest 8-bit value, as a screenshot would; on any other screen the
    // colormap gives each pixel's colour (per component on a DirectColor one).
    const int screen = DefaultScreen(display);
    // The masks and class are the default visual's, not taken from the window itself.
    const Visual* visual = DefaultVisual(display, screen);
    const bool trueColor = visual->c_class == TrueColor;
    struct Component {
        int shift;
        unsigned long maximum;
    };
    // Shifts the mask down to its lowest set bit: 0xFF0000 gives shift 16 and maximum 0xFF,
    // 0x3FF00000 gives shift 20 and maximum 0x3FF; a zero mask stays at shift 0 and maximum 0.
    const auto componentOf = [](unsigned long mask) {
        Component found = {0, mask};
        while (found.maximum != 0 && (found.maximum & 1U) == 0) {
            found.maximum >>= 1U;
            ++found.shift;
        }
        return found;
    };
    const Component components[] = {componentOf(visual->red_mask),
                                    componentOf(visual->green_mask),
                                    componentOf(visual->blue_mask)};
    const auto rgbOf = [&components](unsigned long pixel) {
        std::uint32_t rgb = 0;
        for (const Component& part : components) {
            const unsigned long value = (pixel >> part.shift) & part.maximum;
            // Scales to 0..255 with rounding: on a 10-bit component, 1023 gives
            // (1023*255+511)/1023 = 255 and 512 gives 131071/1023 = 128; red, green and blue shift
            // in to make 0xRRGGBB.
            rgb = (rgb << 8U) |
                  static_cast<std::uint32_t>(
                      part.maximum == 0 ? 0 : (value * 255U + part.maximum / 2) / part.maximum);
        }
        return rgb;
    };
    std::map<unsigned long, std::uint32_t> colors;
    // Distinct pixel values are gathered first, so that all their colours come back from a single
    // XQueryColors request.
    if (!trueColor) {
        for (int y = 0; y < geometry.height; ++y) {
            for (int x = 0; x < geometry.width; ++x) {
                colors.emplace(XGetPixel(image, x, y), 0);
            }
        }
        std::vector<XColor> cells;
        for (const auto& entry : colors) {
            XColor cell = {};
            cell.pixel = entry.first;
            cells.push_back(cell);
        }
        XQueryColors(display, DefaultColormap(display, screen), cells.data(),
                     static_cast<int>(cells.size()));
        for (const XColor& cell : cells) {
            // XColor components are 16-bit, and their high byte is kept, so 0xFFFF becomes 0xFF.
            colors[cell.pixel] = (static_cast<std::uint32_t>(cell.red >> 8U) << 16U) |
                                 (static_cast<std::uint32_t>(cell.green >> 8U) << 8U) |
                                 static_cast<std::uint32_t>(cell.blue >> 8U);
        }
    }
    picture.width = geometry.width;
    picture.height = geometry.height;
    picture.pixels.resize(static_cast<std::size_t>(geometry.width) *
                          static_cast<std::size_t>(geometry.height));
    for (int y = 0; y < geometry.height; ++y) {
        for (int x = 0; x < geometry.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // Pixels are stored row by row at y * width + x.
            picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(geometry.width) +
                           static_cast<std::size_t>(x)] =
                trueColor ? rgbOf(pixel) : colors[pixel];
        }
    }
    XDestroyImage(image);
    return picture;
}

std::vector<std::uint32_t> ColormapColors(Display* display)
{
    const int screen = DefaultScreen(display);
    // One cell for each entry the default visual's colormap has, for example 256 on an 8-bit
    // PseudoColor screen, all queried in one request.
    const int cells = DefaultVisual(display, screen)->map_entries;
    std::vector<XColor> colors(static_cast<std::size_t>(cells));
    for (int i = 0; i < cells; ++i) {
        colors[static_cast<std::size_t>(i)].pixel = static_cast<unsigned long>(i);
    }
    XQueryColors(display, DefaultColormap(display, screen), colors.data(), cells);
    std::vector<std::uint32_t> rgb;
    rgb.reserve(colors.size());
    for (const XColor& color : colors) {
        rgb.push_back((static_cast<std::uint32_t>(color.red >> 8U) << 16U) |
                      (static_cast<std::uint32_t>(color.green >> 8U) << 8U) |
                      static_cast<std::uint32_t>(color.blue >> 8U));
    }
    return rgb;
}

unsigned NumLockMask(Display* display)
{
    // A server with no Num Lock key gives code 0, and the mask then stays 0.
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    // The eight modifier rows run from Shift to Mod5, and the first row holding the key wins, so
    // Num Lock in Mod2 (row 4) gives 0x10.
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (numLock != 0 && map->modifiermap[modifier * map->max_keypermod + i] == numLock) {
                mask = 1U << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

void PostKey(Display* display, Window window, KeyCode code, unsigned state, bool release)
{
    XEvent event = {};
    XKeyEvent& key = event.xkey;
    key.type = KeyPress;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.same_screen = True;
    key.state = state;
    key.keycode = code;
    // With propagate True, an event the window has not selected goes on to its ancestors; the
    // release reuses the same event with only its type changed.
    XSendEvent(display, window, True, KeyPressMask, &event);
    if (release) {
        key.type = KeyRelease;
        XSendEvent(display, window, True, KeyReleaseMask, &event);
    }
}

void SendKey(Display* display, Window window, KeySym symbol, unsigned state, bool release)
{
    const KeyCode code = XKeysymToKeycode(display, symbol);
    // Throws when the server has no key for the symbol, instead of sending key code 0.
    Require(code != 0, "no key code for a key symbol");
    PostKey(display, window, code, state, release);
    // Flushed at once, unlike PostKey, so the key goes out before the call returns.
    XFlush(display);
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event = {};
    XClientMessageEvent& message = event.xclient;
    message.type = ClientMessage;
    message.window = window;
    message.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.format = 32;
    message.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.data.l[1] = CurrentTime;
    // An empty event mask with no propagation delivers the message to the client that created the
    // window, the way a window manager sends WM_DELETE_WINDOW.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace x11test
