/*
 * Starts a private headless sway for the tests and talks to it. The Sway constructor writes a
 * config into a fresh /tmp directory and launches sway, dropped to user nobody when run as root.
 * It then polls until sway's Wayland socket and IPC socket appear and an output query answers.
 * Message and Run go through the shell with that directory as the runtime directory. FindWindow
 * filters sway's tree with a Python script, and Grab turns grim's PPM into packed RGB. Keyboard
 * forks the key-injecting helper and speaks a line protocol with it: "ready" once at start, then
 * "ok" for each command.
 */
#include "sway.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace waylandtest {
namespace {

// The program's node in sway's tree, printed as "shell x y width height title".
constexpr const char* kFindWindow =
    "import json, sys\n"
    "def walk(node):\n"
    "    if node.get('app_id') == 'wyreno':\n"
    "        r = node['rect']\n"
    "        print(node.get('shell'), r['x'], r['y'], r['width'], r['height'], node.get('name'))\n"
    "        return True\n"
    "    return any(walk(c) for c in node.get('nodes', []) + node.get('floating_nodes', []))\n"
    "walk(json.load(sys.stdin))\n";

bool OnPath(const std::string& tool)
{
    // Exit status 0 only when the tool resolves; the name is not quoted, so callers pass plain
    // names.
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Single-quotes text for sh; each embedded quote becomes close, escaped quote, reopen, e.g. it's
// -> 'it'\''s'.
std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Returns everything the command wrote to standard output. pclose's status is discarded, so a
// failing command and one with no output look the same.
std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, count);
    }
    pclose(pipe);
    return output;
}

// The first entry of the directory whose name starts with prefix and ends
// with suffix, or empty.
std::string EntryOf(const std::string& directory, const std::string& prefix,
                    const std::string& suffix)
{
    std::error_code error;
    // The error_code overload makes an unreadable directory yield no entries instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // rfind(prefix, 0) == 0 is a starts-with test, and an empty suffix matches any name. Names
        // containing ".lock" are skipped so that a lock file beside the socket is not taken for
        // the display.
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name.find(".lock") == std::string::npos) {
            return name;
        }
    }
    return "";
}

}  // namespace

std::string MissingTools()
{
    std::vector<std::string> tools = {"sway", "swaymsg", "grim", "python3"};
    // As root, sway is started through setpriv, so that tool is needed too.
    if (geteuid() == 0) {
        tools.emplace_back("setpriv");
    }
    for (const std::string& tool : tools) {
        if (!OnPath(tool)) {
            // Reports only the first missing tool; empty means all are present.
            return tool + " is not installed (scripts/deps installs it)";
        }
    }
    return "";
}

Sway::Sway(const SwayOptions& options)
{
    // mkdtemp rewrites the XXXXXX in place, so pattern becomes the created path.
    char pattern[] = "/tmp/wyreno-sway-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        // Every failure below returns early with problem_ set and no sway started.
        problem_ = "no runtime directory";
        return;
    }
    directory_ = pattern;
    const std::string config = directory_ + "/config";
    {
        std::ofstream file(config);
        file << "output * resolution " << options.width << "x" << options.height << " scale "
             << options.scale << "\n"
             << "input type:keyboard repeat_delay " << options.repeatDelay << "\n"
             << "input type:keyboard repeat_rate " << options.repeatRate << "\n"
             // The program's window at the size it asks for, without a border,
             // so that its rectangle in the tree is its client area.
             << "for_window [app_id=\"wyreno\"] floating enable, border none\n"
             << "default_floating_border none\n"
             << "focus_follows_mouse no\n";
    }
    std::vector<std::string> command = {"sway", "-c", config};
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            problem_ = "no user nobody to run sway as";
            return;
        }
        // sway, running as nobody, must be able to create its sockets in the directory and read
        // the config.
        if (chown(directory_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            chown(config.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem_ = "cannot give the runtime directory to nobody";
            return;
        }
        // The argv becomes setpriv ... sway -c config.
        command.insert(command.begin(),
                       {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    chmod(directory_.c_str(), 0700);
    // The empty WAYLAND_DISPLAY and the WLR_ variables keep sway off any host display: headless
    // backend, software rendering, no input devices.
    process_ = std::make_unique<x11test::Process>(
        command, "", false,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + directory_, "HOME=" + directory_,
                                 "WAYLAND_DISPLAY=", "WLR_BACKENDS=headless",
                                 "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
        true);
    // Names like wayland-1 are not known in advance, so each poll rescans the directory. A reply
    // containing "scale" shows the IPC socket answers with outputs set up. Ending the wait when
    // sway exits avoids waiting out the timeout after a crash.
    const bool up = x11test::WaitUntil([&] {
        display_ = EntryOf(directory_, "wayland-", "");
        socket_ = EntryOf(directory_, "sway-ipc.", ".sock");
        return (!display_.empty() && !socket_.empty() &&
                Message("-t get_outputs").find("\"scale\"") != std::string::npos) ||
               process_->HasEnded();
    });
    // up alone is not enough, because the wait also succeeds when sway has ended.
    running_ = up && !process_->HasEnded();
    if (!running_) {
        problem_ = "sway did not start";
    }
}

Sway::~Sway()
{
    // The process goes first, so sway is no longer using the directory when it is removed.
    process_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::vector<std::string> Sway::ClientEnvironment() const
{
    return {"WAYLAND_DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + directory_};
}

std::string Sway::Message(const std::string& arguments) const
{
    // Arguments are appended unquoted, so a caller may add shell syntax such as the pipe
    // FindWindow uses.
    return Capture("swaymsg -s " + Quoted(directory_ + "/" + socket_) + " " + arguments +
                   " 2>/dev/null");
}

std::string Sway::Run(const std::string& command) const
{
    return Capture("env XDG_RUNTIME_DIR=" + Quoted(directory_) +
                   " WAYLAND_DISPLAY=" + Quoted(display_) + " " + command);
}

void Sway::Kill()
{
    if (process_ != nullptr) {
        // A negative pid signals the whole process group with that id; WaitForExit then reaps
        // sway.
        kill(-process_->pid(), SIGKILL);
        process_->WaitForExit();
    }
    running_ = false;
}

// ---- Keyboard ---------------------------------------------------------------

Keyboard::Keyboard(const Sway& sway)
{
    // toChild carries commands to the helper's standard input; fromChild carries its standard
    // output back.
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        for (const std::string& setting : sway.ClientEnvironment()) {
            const std::size_t equals = setting.find('=');
            // Splits at the first '=': "WAYLAND_DISPLAY=wayland-1" sets WAYLAND_DISPLAY to
            // wayland-1.
            setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
        }
        execl(WYRENO_INJECT_KEYS, WYRENO_INJECT_KEYS, nullptr);
        // Reached only if exec fails.
        _exit(127);
    }
    // Without closing the parent's copy of the write end, the read below would block forever if
    // the helper died instead of seeing end of file.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    char line[16] = {};
    const ssize_t count = read(output_, line, sizeof line - 1);
    // ready_ is true only when the helper's first output begins with "ready".
    ready_ = count > 0 && std::strncmp(line, "ready", 5) == 0;
}

Keyboard::~Keyboard()
{
    // Closing its input gives the helper end of file before it is killed.
    if (input_ >= 0) {
        close(input_);
    }
    if (output_ >= 0) {
        close(output_);
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Keyboard::Send(const std::string& command)
{
    const std::string line = command + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    char answer[8] = {};
    // Blocks for the three-byte "ok\n", so each command is acknowledged before the next is sent; a
    // short read counts as failure.
    return read(output_, answer, 3) == 3 && std::strncmp(answer, "ok\n", 3) == 0;
}

bool Keyboard::Press(unsigned evdevCode)
{
    // For example, Press(KEY_ESC) sends "press 1".
    return Send("press " + std::to_string(evdevCode));
}

bool Keyboard::Release(unsigned evdevCode)
{
    return Send("release " + std::to_string(evdevCode));
}

bool Keyboard::Tap(unsigned evdevCode)
{
    return Send("tap " + std::to_string(evdevCode));
}

// ---- What sway shows ----------------------------------------------------------

SwayWindow FindWindow(const Sway& sway)
{
    SwayWindow window;
    const std::string line =
        sway.Message("-r -t get_tree | python3 -c " + Quoted(kFindWindow));
    std::istringstream fields(line);
    // Fields are read in the order kFindWindow prints them, and getline keeps the spaces inside
    // the title. When the script printed nothing, found stays unset.
    if (fields >> window.shell >> window.x >> window.y >> window.width >> window.height) {
        std::getline(fields, window.title);
        if (!window.title.empty() && window.title[0] == ' ') {
            window.title.erase(0, 1);
        }
        window.found = true;
    }
    return window;
}

x11test::Picture Grab(const Sway& sway, int x, int y, int width, int height)
{
    x11test::Picture picture;
    std::ostringstream command;
    // The region is given as "x,y WxH" in layout coordinates; the PPM goes to standard output.
    command << "grim -t ppm -g '" << x << "," << y << " " << width << "x" << height
            << "' - 2>/dev/null";
    const std::string ppm = sway.Run(command.str());
    // P6, width, height, 255, then RGB bytes.
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    // Anything but binary P6 gives an empty picture; maximum is read but not checked.
    if (!(header >> magic >> picture.width >> picture.height >> maximum) || magic != "P6") {
        return x11test::Picture{};
    }
    // Pixel bytes follow the single whitespace byte after the maximum, where tellg points. For
    // "P6\n2 1\n255\n", tellg is 10, so start is 11.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // Three bytes per pixel are needed; shorter output gives an empty picture.
    if (ppm.size() < start + count * 3) {
        return x11test::Picture{};
    }
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + start + i * 3);
        // Packs the bytes as 0xRRGGBB: 0x12 0x34 0x56 becomes 0x123456.
        picture.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    return picture;
}

}  // namespace waylandtest
