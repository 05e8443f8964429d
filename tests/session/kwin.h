// A private KWin for the Wayland tests: kwin_wayland nested in a private
// Xvfb through its X11 backend, so that the X server's picture of KWin's
// window is the output in device pixels, at any output scale. KWin refuses
// to run as a binary with file capabilities in a container, so a copy of it
// runs, under the name KWin checks for its own platform plugin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace waylandtest {

class Kwin {
public:
    // An output of side x side logical pixels at this scale.
    Kwin(int side, double scale);
    ~Kwin();
    Kwin(const Kwin&) = delete;
    Kwin& operator=(const Kwin&) = delete;

    bool running() const { return running_; }
    const std::string& problem() const { return problem_; }
    // The output's side in device pixels.
    int deviceSide() const { return deviceSide_; }
    // WAYLAND_DISPLAY and XDG_RUNTIME_DIR for a client of this KWin.
    std::vector<std::string> ClientEnvironment() const;
    // The output as KWin shows it, in device pixels.
    x11test::Picture Output() const;

private:
    std::string directory_;
    std::string socket_;
    int deviceSide_ = 0;
    std::unique_ptr<x11test::XServer> server_;
    std::unique_ptr<x11test::Process> process_;
    Window window_ = 0;  // KWin's X window, the output
    bool running_ = false;
    std::string problem_;
};

// Why KWin cannot run here, or empty when it can.
std::string KwinMissing();

}  // namespace waylandtest
