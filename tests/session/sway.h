// A private headless sway for the Wayland tests, the test keyboard on it, and
// what the tests read from it: the program's window in sway's tree and
// pictures of it in device pixels (grim).
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "compositor.h"
#include "session.h"

namespace waylandtest {

struct SwayOptions {
    int width = 1280;  // the output's mode, in device pixels
    int height = 1024;
    double scale = 1;  // fractional scales as sway takes them
    // A second output of the same mode right of the first, at this scale;
    // none when 0.
    int secondScale = 0;
    int repeatDelay = 300;  // milliseconds
    int repeatRate = 25;    // per second
};

// sway with the headless backend and the pixman renderer in a runtime
// directory of its own. sway refuses to run as root: as root it runs as
// nobody, with the directory given to that user.
class Sway {
public:
    explicit Sway(const SwayOptions& options = {});
    ~Sway();
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    // Whether it came up; when not, why (for a failure or a skip).
    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }

    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of this sway.
    std::vector<std::string> ClientEnvironment() const;
    // Runs swaymsg with these arguments; its standard output.
    std::string Message(const std::string& arguments) const;
    // The swaymsg command that prints sway's events of these types (a JSON
    // list) as they come, one a line.
    std::string SubscribeCommand(const std::string& types) const;
    // Runs a shell command with the client environment; its standard output.
    std::string Run(const std::string& command) const;
    // Ends sway at once, as a crash would.
    void Kill();

private:
    std::string directory_;
    std::string socket_;  // sway's IPC socket
    std::string display_;
    std::unique_ptr<x11test::Process> process_;
    bool running_ = false;
    std::string problem_;
};

// Why the Wayland tests cannot run here, or empty when they can: sway,
// swaymsg and grim on PATH (and setpriv when running as root).
std::string MissingTools();

// The test keyboard (inject_keys) on a sway, started before the program so
// that sway hands the program the keyboard it focuses.
class Keyboard {
public:
    explicit Keyboard(const Sway& sway);
    ~Keyboard();
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool ready() const { return ready_; }
    // Each returns once the compositor has handled the key.
    bool Press(unsigned evdevCode);
    bool Release(unsigned evdevCode);
    bool Tap(unsigned evdevCode);
    // Taps the key this many times, as fast as the compositor takes them.
    bool Flood(unsigned evdevCode, int count);

private:
    bool Send(const std::string& command);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ready_ = false;
};

// The program's toplevel as sway's tree shows it.
struct SwayWindow {
    bool found = false;
    std::string shell;  // "xdg_shell" for a native client, "xwayland" otherwise
    std::string title;
    int x = 0;  // in logical pixels
    int y = 0;
    int width = 0;
    int height = 0;
};
SwayWindow FindWindow(const Sway& sway);

// The output's area in logical pixels, grabbed by grim in device pixels.
x11test::Picture Grab(const Sway& sway, int x, int y, int width, int height);

}  // namespace waylandtest
