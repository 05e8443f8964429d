/*
 * Starts a private KWin for the Wayland tests and tears it down. The constructor makes a runtime
 * directory, copies kwin_wayland into it, starts an Xvfb as large as the output in device pixels,
 * runs the copy nested in that server, and waits for its Wayland socket and output window. A step
 * that fails sets problem_ and skips the rest, leaving running_ false. Clients connect with
 * ClientEnvironment, and Output takes the X server's picture of the window that was found.
 */
#include "kwin.h"

#include <filesystem>
#include <sstream>

#include "compositor.h"

namespace waylandtest {
namespace {

constexpr const char* kKwin = "kwin_wayland";
constexpr const char* kSocket = "wyreno-kwin";

}  // namespace

std::string KwinMissing()
{
    return OnPath(kKwin) ? "" : "kwin_wayland is not installed (scripts/deps installs it)";
}

Kwin::Kwin(int side, double scale)
{
    // Rounded to the nearest device pixel: a side of 101 at scale 1.25 is 126.25, plus 0.5 is
    // 126.75, truncated to 126.
    deviceSide_ = static_cast<int>(side * scale + 0.5);
    directory_ = MakeRuntimeDirectory("wyreno-kwin");
    if (directory_.empty()) {
        problem_ = "no runtime directory";
        return;
    }
    // The copy, without the file capabilities of the installed binary.
    const std::string binary = directory_ + "/" + kKwin;
    std::error_code error;
    // The installed path comes from the shell's command -v, with its newline stripped; a failed
    // copy (an empty path, or a file already there) is reported through error.
    std::filesystem::copy_file(Capture("command -v " + std::string(kKwin) + " | tr -d '\\n'"),
                               binary, error);
    if (error) {
        problem_ = "cannot copy kwin_wayland: " + error.message();
        return;
    }
    // The server gets the device size, while KWin below gets the logical side and the scale, so
    // the window it opens should have the server's size.
    x11test::ServerOptions options;
    options.width = deviceSide_;
    options.height = deviceSide_;
    server_ = std::make_unique<x11test::XServer>(options);
    std::ostringstream scaleText;
    scaleText << scale;
    // The empty WAYLAND_DISPLAY and QT_QPA_PLATFORM and the disabled D-Bus address keep KWin away
    // from the caller's session; its home and runtime directory are the private directory.
    process_ = std::make_unique<x11test::Process>(
        std::vector<std::string>{binary, "--x11-display", server_->name(), "--width",
                                 std::to_string(side), "--height", std::to_string(side),
                                 "--scale", scaleText.str(), "--socket", kSocket,
                                 "--no-lockscreen", "--no-global-shortcuts",
                                 "--no-kactivities"},
        server_->name(), false,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + directory_, "HOME=" + directory_,
                                 "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                 "DBUS_SESSION_BUS_ADDRESS=disabled:"},
        true);
    // Up once its socket is there and its window has the output's size.
    const bool up = x11test::WaitUntil([&] {
        // An ended process stops the wait at once, instead of running out the time; running_ below
        // tells this case from success.
        if (process_->HasEnded()) {
            return true;
        }
        if (EntryOf(directory_, kSocket, "").empty()) {
            return false;
        }
        // Looks for a window of exactly deviceSide_ on both sides; window_ stays 0 until one
        // exists.
        window_ = x11test::FindWindowBelow(server_->display(), DefaultRootWindow(server_->display()),
                                           1, [&](Window candidate) {
                                               const x11test::Geometry geometry = x11test::GeometryOf(
                                                   server_->display(), candidate);
                                               return geometry.width == deviceSide_ &&
                                                      geometry.height == deviceSide_;
                                           });
        return window_ != 0;
    });
    running_ = up && !process_->HasEnded();
    if (!running_) {
        problem_ = "KWin did not start";
    }
}

Kwin::~Kwin()
{
    // The process goes before the X server it is nested in, and both go before the directory
    // holding the binary and the socket.
    process_.reset();
    server_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::vector<std::string> Kwin::ClientEnvironment() const
{
    return {"WAYLAND_DISPLAY=" + std::string(kSocket), "XDG_RUNTIME_DIR=" + directory_};
}

x11test::Picture Kwin::Output() const
{
    return x11test::TakePicture(server_->display(), window_);
}

}  // namespace waylandtest
