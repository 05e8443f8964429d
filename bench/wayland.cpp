// The Wayland figures: the time from the fork of the native program to its
// first title under a fresh headless sway (the title is set right after the
// first paint), as a median of several starts, with sway's own window
// events (swaymsg -t subscribe) telling when the title arrived; the same
// under a fresh KWin nested in Xvfb, where KWin draws the frame, and under
// sway again, both told by the program's own protocol log (when it sent the
// title), and the first-paint driver on Xvfb beside them; then the latency
// driver under sway at output scale 1.5 and, in the same run, on Xvfb, so
// that the key to title of the two displays compare.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "kwin.h"
#include "session.h"
#include "sway.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStarts = 7;
constexpr int kLatencyScreen = 1400;  // room for a 1000 x 1000 client
constexpr double kLatencyScale = 1.5;  // the output scale of the latency run under sway
constexpr int kKwinSide = 1024;        // KWin's output, logical pixels
constexpr auto kPatience = std::chrono::seconds(20);

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs command with the environment's settings added; its standard output.
std::string RunWith(const std::vector<std::string>& environment, const std::string& command)
{
    std::string line = "env";
    for (const std::string& setting : environment) {
        line += " '" + setting + "'";
    }
    line += " " + command;
    return waylandtest::Capture(line);
}

// Milliseconds from the program's fork to the first window event of sway
// that carries its title; a negative value when none came.
double FirstTitle()
{
    waylandtest::Sway sway;
    if (!sway.running()) {
        return -1;
    }
    // The subscriber, started and answering before the program runs.
    FILE* events = popen(
        ("exec " + sway.SubscribeCommand("'[\"window\", \"tick\"]'") + " 2>/dev/null").c_str(),
        "r");
    if (events == nullptr) {
        return -1;
    }
    // Everything read is kept: events are long lines, read in pieces.
    const int file = fileno(events);
    std::string received;
    char chunk[4096];
    const auto ReadSome = [&](int timeout) {
        pollfd readable = {file, POLLIN, 0};
        if (poll(&readable, 1, timeout) <= 0) {
            return false;
        }
        const ssize_t count = read(file, chunk, sizeof chunk);
        if (count <= 0) {
            return false;
        }
        received.append(chunk, static_cast<std::size_t>(count));
        return true;
    };
    // sway's first tick event says the subscription holds: no event is missed.
    while (received.find("\"first\": true") == std::string::npos) {
        if (!ReadSome(static_cast<int>(kPatience.count() * 1000))) {
            pclose(events);
            return -1;
        }
    }
    received.clear();
    const Clock::time_point forked = Clock::now();
    auto program = std::make_unique<x11test::Process>(std::vector<std::string>{WYRENO_PATH}, "",
                                                      false, sway.ClientEnvironment());
    double titled = -1;
    while (Clock::now() - forked < kPatience) {
        if (!ReadSome(1000)) {
            continue;
        }
        if (received.find("11 \\/ 7   50%") != std::string::npos) {
            titled = std::chrono::duration<double, std::milli>(Clock::now() - forked).count();
            break;
        }
    }
    program.reset();  // before sway, which it would otherwise see go
    sway.Kill();
    pclose(events);
    return titled;
}

// Milliseconds from the program's fork to its sending of the first title,
// as its protocol log on standard error shows it; negative when none came.
double TitleSent(const std::vector<std::string>& environment)
{
    std::vector<std::string> settings = environment;
    settings.emplace_back("WAYLAND_DEBUG=1");
    const Clock::time_point forked = Clock::now();
    x11test::Process program({WYRENO_PATH}, "", true, settings);
    while (Clock::now() - forked < kPatience && !program.HasEnded()) {
        if (program.errorsSoFar().find("set_title(\"Wy\xc5\x99" "eno  -   11 / 7   50%") !=
            std::string::npos) {
            return std::chrono::duration<double, std::milli>(Clock::now() - forked).count();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

double TitleSentUnderKwin()
{
    waylandtest::Kwin kwin(kKwinSide, 1);
    return kwin.running() ? TitleSent(kwin.ClientEnvironment()) : -1;
}

double TitleSentUnderSway()
{
    waylandtest::Sway sway;
    return sway.running() ? TitleSent(sway.ClientEnvironment()) : -1;
}

// The median of several starts of one kind, those that came.
double MedianOf(double (*start)(), std::size_t& counted)
{
    std::vector<double> values;
    for (int i = 0; i < kStarts; ++i) {
        const double value = start();
        if (value >= 0) {
            values.push_back(value);
        }
    }
    counted = values.size();
    return Median(values);
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string missing = waylandtest::MissingTools();
    if (!missing.empty()) {
        std::printf("skipped: %s\n", missing.c_str());
        return 0;
    }
    std::vector<double> titles;
    for (int i = 0; i < kStarts; ++i) {
        const double title = FirstTitle();
        if (title >= 0) {
            titles.push_back(title);
        }
    }
    std::printf("first title under a fresh headless sway (1280 x 1024), ms from the fork, "
                "median of %zu: %.1f\n",
                titles.size(), Median(titles));

    // The moment the program sends its title, under KWin and sway alike.
    std::size_t counted = 0;
    if (waylandtest::KwinMissing().empty()) {
        const double kwin = MedianOf(TitleSentUnderKwin, counted);
        std::printf("first title sent under a fresh KWin (%d x %d, KWin's frame), ms from the "
                    "fork, median of %zu: %.1f\n",
                    kKwinSide, kKwinSide, counted, kwin);
    } else {
        std::printf("KWin skipped: %s\n", waylandtest::KwinMissing().c_str());
    }
    const double swaySent = MedianOf(TitleSentUnderSway, counted);
    std::printf("first title sent under a fresh headless sway (1280 x 1024), ms from the "
                "fork, median of %zu: %.1f\n",
                counted, swaySent);
    std::printf("\nfirst-paint driver on Xvfb, in the same run\n%s",
                RunWith({"WAYLAND_DISPLAY="}, WYRENO_FIRST_PAINT_PATH).c_str());

    waylandtest::SwayOptions options;
    options.width = kLatencyScreen;
    options.height = kLatencyScreen;
    options.scale = kLatencyScale;
    waylandtest::Sway sway(options);
    std::printf("\nlatency driver under headless sway at scale %.2f\n%s", kLatencyScale,
                RunWith(sway.ClientEnvironment(), WYRENO_LATENCY_PATH).c_str());
    x11test::ServerOptions screen;
    screen.width = kLatencyScreen;
    screen.height = kLatencyScreen;
    x11test::XServer server(screen);
    std::printf("\nlatency driver on Xvfb, in the same run\n%s",
                RunWith({"WAYLAND_DISPLAY=", "DISPLAY=" + server.name()}, WYRENO_LATENCY_PATH)
                    .c_str());
    return 0;
}
