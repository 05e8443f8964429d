// A private X server with the program running on it, and the Xlib calls the
// end-to-end tests use to look at its window and to act like a user or a
// window manager would.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace x11test {

class RequestRecorder;

// Generous: the machine may be busy with other builds. Nothing passes or
// fails by how long it takes, only by whether it happens in this time.
constexpr std::chrono::milliseconds kPatience{20000};

struct ServerOptions {
    int width = 640;
    int height = 480;
    // _NET_WORKAREA (x, y, width, height per desktop) and _NET_CURRENT_DESKTOP
    // as a window manager would publish them; nothing is set when empty.
    std::vector<long> workArea;
    long currentDesktop = -1;
    // A check window as a window manager would publish it with
    // _NET_SUPPORTING_WM_CHECK: none, one that names itself (a live manager)
    // or the id of a window that is gone (a manager that has exited).
    enum class Check { kNone, kLive, kStale };
    Check managerCheck = Check::kNone;
    // Bits per pixel: 24 gives TrueColor, 8 a PseudoColor screen with a
    // colormap of 256 cells.
    int depth = 24;
    // The default visual's class (Xvfb's -cc: 5 is DirectColor), or -1 for
    // the server's choice.
    int visualClass = -1;
    // Xorg with the dummy driver instead of Xvfb: it honours RandR monitors
    // (xrandr --setmonitor), which Xvfb ignores. Needs root; see
    // XorgDummyMissing. The size is then the largest screen it can take.
    bool xorgDummy = false;
    // Record the requests of every client that connects later (the program,
    // a window manager), for requests().
    bool recordRequests = false;
};

// Why Xorg with the dummy driver cannot run here (not root, Xorg or the
// driver not installed), or empty when it can.
std::string XorgDummyMissing();

// Xvfb (or Xorg) on a display number of its own choosing, so that tests can
// run side by side, with one connection of the test's own.
class XServer {
public:
    explicit XServer(const ServerOptions& options);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    // The recorder when the options asked for one, else null.
    RequestRecorder* requests() const { return requests_.get(); }
    // Ends the server at once, as a crash would, after closing the test's
    // own connection (display() is null from then on).
    void Kill();

private:
    pid_t pid_ = -1;
    Display* display_ = nullptr;
    std::string name_;
    std::string directory_;  // Xorg's configuration and log
    Window check_ = None;
    std::unique_ptr<RequestRecorder> requests_;
};

// A child process; killed when still running at destruction.
class Process {
public:
    // Runs command (the program, found on PATH, and its arguments) with
    // DISPLAY set to display (and WAYLAND_DISPLAY unset, so that the native
    // program is an X client), or unset when display is empty, and with the
    // NAME=value settings of environment added. With captureErrors its
    // standard error goes to a pipe for errorOutput(). A background process
    // (a window manager, say) runs in a process group of its own, killed as a
    // whole at destruction with the helpers it started, and its output is
    // discarded.
    Process(const std::vector<std::string>& command, const std::string& display,
            bool captureErrors = false, const std::vector<std::string>& environment = {},
            bool background = false);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t pid() const { return pid_; }
    // Whether the process has ended; it is reaped when it has.
    bool HasEnded();
    // The exit code once the process has ended by itself, or -1 when it was
    // still running after the timeout or ended by a signal. Asked again after
    // the end, it gives the same answer.
    int WaitForExit(std::chrono::milliseconds timeout = kPatience);
    // What the process wrote to standard error; complete once it has ended.
    std::string errorOutput();
    // What it has written to standard error so far, while it runs.
    std::string errorsSoFar();

private:
    // Moves what waits in the pipe into errors_, so that a process writing
    // much is never blocked on a full pipe.
    void ReadErrors();

    pid_t pid_ = -1;
    int errorPipe_ = -1;
    bool background_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string errors_;
};

// Polls condition until it holds or the timeout passes; true when it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = kPatience);

// The first window, depth first below window and at most depth levels down,
// for which matches holds; None when there is none.
Window FindWindowBelow(Display* display, Window window, int depth,
                       const std::function<bool(Window)>& matches);

// The program's main window: the window whose WM_CLASS class is
// "WyrenoWndCls" (a child of the root, or of a window manager's frame), or
// None when it does not appear in time or givenUp, when given, holds first.
Window FindProgramWindow(Display* display, const std::function<bool()>& givenUp = {});

// A property's bytes whatever its type; empty when it is not there.
std::string ReadProperty(Display* display, Window window, const char* property);
// A property of 32-bit items (CARDINAL, ATOM, WM_SIZE_HINTS) as longs.
std::vector<long> ReadLongs(Display* display, Window window, const char* property);

struct Geometry {
    int x;
    int y;
    int width;
    int height;
};
Geometry GeometryOf(Display* display, Window window);

// The client area's pixels, row by row, as 0xRRGGBB; on a colormapped
// screen, the colours their cells hold.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
Picture TakePicture(Display* display, Window window);

// The colours of every cell of the default colormap, as 0xRRGGBB.
std::vector<std::uint32_t> ColormapColors(Display* display);

// The modifier mask that Num Lock sets on this server.
unsigned NumLockMask(Display* display);

// Sends a key press (and, unless told otherwise, its release) straight to the
// window, with the given modifier state.
void SendKey(Display* display, Window window, KeySym symbol, unsigned state,
             bool release = true);

// The same by key code, only queued in Xlib's output buffer: a flood goes out
// as fast as the connection takes it, once the buffer fills or is flushed.
void PostKey(Display* display, Window window, KeyCode code, unsigned state, bool release);

// The window manager's close button: WM_PROTOCOLS with WM_DELETE_WINDOW.
void SendDeleteWindow(Display* display, Window window);

}  // namespace x11test
