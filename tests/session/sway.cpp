/*
 * Starts a private headless sway for the Wayland tests and reads back what it shows. The Sway
 * constructor writes a config into a fresh runtime directory, launches sway (through setpriv as
 * nobody when run as root) and polls until its Wayland socket, its IPC socket and its outputs are
 * there; Message, SubscribeCommand and Run then reach it through swaymsg or a shell that carries
 * the client environment. Keyboard forks the program named by WYRENO_INJECT_KEYS with that
 * environment and drives it over two pipes, one command line out and "ok" back for each.
 * FindWindow walks the JSON of get_tree with a small cursor-based reader, and Grab turns grim's
 * PPM output into packed RGB pixels.
 */
#include "sway.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace waylandtest {
namespace {

// Just enough of a JSON reader for sway's tree: it finds the node whose
// app_id is the program's and reads its shell, name and rect.
struct TreeReader {
    // The JSON being read, borrowed: it must outlive the reader.
    const std::string& text;
    // The cursor, held by reference so the caller's index moves too; every method leaves it just
    // past what it read.
    std::size_t& at;

    void SkipBlanks()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            ++at;
        }
    }

    std::string String()
    {
        std::string value;
        ++at;  // the opening quote
        while (at < text.size() && text[at] != '"') {
            if (text[at] == '\\' && at + 1 < text.size()) {
                ++at;
                if (text[at] == 'u' && at + 4 < text.size()) {
                    // Titles are UTF-8 as they are; \u only stands for controls here.
                    value += static_cast<char>(std::stoi(text.substr(at + 1, 4), nullptr, 16));
                    at += 5;
                    continue;
                }
            }
            value += text[at++];
        }
        ++at;  // the closing quote
        return value;
    }

    // Skips any value; reads a number's integer part into number.
    void Value(long* number = nullptr)
    {
        // Objects are read as key, colon and value pairs, arrays as values, each with its optional
        // comma; anything else (numbers, true, false, null) runs up to the next comma or closing
        // bracket.
        SkipBlanks();
        if (at >= text.size()) {
            return;
        }
        const char first = text[at];
        if (first == '"') {
            String();
        } else if (first == '{' || first == '[') {
            const char close = first == '{' ? '}' : ']';
            ++at;
            for (SkipBlanks(); at < text.size() && text[at] != close; SkipBlanks()) {
                if (first == '{') {
                    String();
                    SkipBlanks();
                    ++at;  // the colon
                }
                Value();
                SkipBlanks();
                if (text[at] == ',') {
                    ++at;
                }
            }
            // Steps over the closing brace or bracket.
            ++at;
        } else {
            const std::size_t start = at;
            while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']') {
                ++at;
            }
            if (number != nullptr) {
                *number = std::strtol(text.c_str() + start, nullptr, 10);
            }
        }
    }

    // Reads the object at the cursor: the program's window when it is, or
    // when one of its nodes holds it.
    SwayWindow Find()
    {
        // window collects this object's own fields; inside keeps the last descendant that matched.
        SwayWindow window;
        SwayWindow inside;
        // x, y, width, height in that order; zero for any that the rect lacks.
        long rect[4] = {};
        SkipBlanks();
        // A value that is not an object is skipped and reported as not found.
        if (at >= text.size() || text[at] != '{') {
            Value();
            return window;
        }
        ++at;
        for (SkipBlanks(); at < text.size() && text[at] != '}'; SkipBlanks()) {
            const std::string key = String();
            SkipBlanks();
            ++at;  // the colon
            SkipBlanks();
            // Only string values are read for these keys; a value of another type falls through to
            // Value() and is skipped.
            if ((key == "app_id" || key == "shell" || key == "name") && text[at] == '"') {
                const std::string value = String();
                if (key == "app_id") {
                    // Only an exact match with kAppId marks the node; shell and name are kept
                    // either way but used only when it matched.
                    window.found = value == kAppId;
                } else if (key == "shell") {
                    window.shell = value;
                } else {
                    window.title = value;
                }
            } else if (key == "rect" && text[at] == '{') {
                ++at;
                // Fields are matched by name, in any order; unknown ones are read and dropped.
                for (SkipBlanks(); text[at] != '}'; SkipBlanks()) {
                    const std::string field = String();
                    SkipBlanks();
                    ++at;
                    long value = 0;
                    Value(&value);
                    const char* names[] = {"x", "y", "width", "height"};
                    for (int i = 0; i < 4; ++i) {
                        // Only the slot whose name matches takes the value: "width": 800 sets
                        // rect[2] to 800 and leaves the others.
                        rect[i] = field == names[i] ? value : rect[i];
                    }
                    SkipBlanks();
                    if (text[at] == ',') {
                        ++at;
                    }
                }
                ++at;
            } else if ((key == "nodes" || key == "floating_nodes") && text[at] == '[') {
                ++at;
                for (SkipBlanks(); text[at] != ']'; SkipBlanks()) {
                    const SwayWindow found = Find();
                    if (found.found) {
                        inside = found;
                    }
                    SkipBlanks();
                    if (text[at] == ',') {
                        ++at;
                    }
                }
                ++at;
            } else {
                Value();
            }
            SkipBlanks();
            if (at < text.size() && text[at] == ',') {
                ++at;
            }
        }
        ++at;
        // A match on this node itself wins over any descendant.
        if (window.found) {
            window.x = static_cast<int>(rect[0]);
            window.y = static_cast<int>(rect[1]);
            window.width = static_cast<int>(rect[2]);
            window.height = static_cast<int>(rect[3]);
            return window;
        }
        // Still not found when no descendant matched.
        return inside;
    }
};

// Whether sway's list of outputs holds this many, each with its scale set.
bool Shows(const std::string& outputs, int count)
{
    // True once the text names HEADLESS-count and holds a "scale" key anywhere; with two outputs,
    // HEADLESS-2 only shows up when the second one exists.
    return outputs.find("HEADLESS-" + std::to_string(count)) != std::string::npos &&
           outputs.find("\"scale\"") != std::string::npos;
}

}  // namespace

std::string MissingTools()
{
    std::vector<std::string> tools = {"sway", "swaymsg", "grim"};
    // setpriv is needed only here, since the constructor runs sway through it as root.
    if (geteuid() == 0) {
        tools.emplace_back("setpriv");
    }
    for (const std::string& tool : tools) {
        if (!OnPath(tool)) {
            return tool + " is not installed (scripts/deps installs it)";
        }
    }
    // Empty means every tool was found.
    return "";
}

Sway::Sway(const SwayOptions& options)
{
    directory_ = MakeRuntimeDirectory("wyreno-sway");
    // On failure problem_ says why and running_ stays false.
    if (directory_.empty()) {
        problem_ = "no runtime directory";
        return;
    }
    const std::string config = directory_ + "/config";
    {
        std::ofstream file(config);
        // The mode and scale are set for every output; the second one's scale is overridden below.
        file << "output * resolution " << options.width << "x" << options.height << " scale "
             << options.scale << "\n";
        // The second output starts at the first one's width in logical pixels: 1280 device pixels
        // at scale 2 put it at x = 640.
        if (options.secondScale > 0) {
            // Side by side, top edges aligned, in logical pixels.
            file << "output HEADLESS-1 position 0 0\n"
                 << "output HEADLESS-2 position " << options.width / options.scale << " 0 scale "
                 << options.secondScale << "\n";
        }
        file
             << "input type:keyboard repeat_delay " << options.repeatDelay << "\n"
             << "input type:keyboard repeat_rate " << options.repeatRate << "\n"
             // The program's window at the size it asks for, without a border,
             // so that its rectangle in the tree is its client area.
             << "for_window [app_id=\"" << kAppId << "\"] floating enable, border none\n"
             << "default_floating_border none\n"
             << "focus_follows_mouse no\n";
    }
    // Must match WLR_HEADLESS_OUTPUTS below and the count Shows() waits for.
    const int outputs = options.secondScale > 0 ? 2 : 1;
    std::vector<std::string> command = {"sway", "-c", config};
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            problem_ = "no user nobody to run sway as";
            return;
        }
        // sway runs as nobody, so it needs to own the directory to create its sockets there and to
        // read the config.
        if (chown(directory_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0 ||
            chown(config.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem_ = "cannot give the runtime directory to nobody";
            return;
        }
        // setpriv runs sway as nobody with no supplementary groups.
        command.insert(command.begin(),
                       {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
    }
    process_ = std::make_unique<x11test::Process>(
        command, "", false,
        std::vector<std::string>{"XDG_RUNTIME_DIR=" + directory_, "HOME=" + directory_,
                                 "WAYLAND_DISPLAY=", "WLR_BACKENDS=headless",
                                 "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1",
                                 "WLR_HEADLESS_OUTPUTS=" + std::to_string(outputs)},
        true);
    const bool up = x11test::WaitUntil([&] {
        // The socket names are looked up again on each try, since sway creates them only after it
        // starts.
        display_ = EntryOf(directory_, "wayland-", "");
        socket_ = EntryOf(directory_, "sway-ipc.", ".sock");
        // The predicate also succeeds once sway has exited, so a crash ends the wait early instead
        // of waiting it out.
        return (!display_.empty() && !socket_.empty() &&
                Shows(Message("-t get_outputs"), outputs)) ||
               process_->HasEnded();
    });
    // Because the wait also ends when sway exits, only a live process counts as running.
    running_ = up && !process_->HasEnded();
    if (!running_) {
        problem_ = "sway did not start";
    }
}

Sway::~Sway()
{
    // The process goes before its runtime directory; the error_code overload keeps a failed
    // removal from throwing.
    process_.reset();
    if (!directory_.empty()) {
        std::error_code error;
        std::filesystem::remove_all(directory_, error);
    }
}

std::vector<std::string> Sway::ClientEnvironment() const
{
    // The same pair that Keyboard sets in its child.
    return {"WAYLAND_DISPLAY=" + display_, "XDG_RUNTIME_DIR=" + directory_};
}

std::string Sway::Message(const std::string& arguments) const
{
    // The arguments are pasted into the shell command as they are, so callers quote them; with
    // stderr dropped, a failure gives empty or partial output.
    return Capture("swaymsg -s " + Quoted(directory_ + "/" + socket_) + " " + arguments +
                   " 2>/dev/null");
}

std::string Sway::SubscribeCommand(const std::string& types) const
{
    // Line-buffered: swaymsg would keep its events in a full buffer on a pipe.
    return "stdbuf -oL swaymsg -s " + Quoted(directory_ + "/" + socket_) +
           " -r -m -t subscribe " + types;
}

std::string Sway::Run(const std::string& command) const
{
    return Capture("env XDG_RUNTIME_DIR=" + Quoted(directory_) +
                   " WAYLAND_DISPLAY=" + Quoted(display_) + " " + command);
}

void Sway::Kill()
{
    if (process_ != nullptr) {
        // The negative pid sends SIGKILL to the process group with sway's pid as its id;
        // WaitForExit then reaps it.
        kill(-process_->pid(), SIGKILL);
        process_->WaitForExit();
    }
    // Cleared even when there was no process.
    running_ = false;
}

// ---- Keyboard ---------------------------------------------------------------

Keyboard::Keyboard(const Sway& sway)
{
    // toChild carries command lines to the helper, fromChild carries its answers back.
    int toChild[2];
    int fromChild[2];
    // On failure every descriptor and the pid stay -1 and ready_ stays false.
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // In the child the pipes become stdin and stdout, and the parent's ends are closed.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[1]);
        close(fromChild[0]);
        // Each setting is split at its first '=' into name and value.
        for (const std::string& setting : sway.ClientEnvironment()) {
            const std::size_t equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
        }
        execl(WYRENO_INJECT_KEYS, WYRENO_INJECT_KEYS, nullptr);
        // Reached only when exec fails; _exit skips the exit handlers and destructors that the
        // forked copy of the parent holds.
        _exit(127);
    }
    // The parent closes the child's ends, so each side sees end of file once the other one closes.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    char line[16] = {};
    // The helper says "ready" first. If fork failed, pid_ is -1, the write end is already closed,
    // and this read sees end of file, so ready_ stays false.
    const ssize_t count = read(output_, line, sizeof line - 1);
    ready_ = count > 0 && std::strncmp(line, "ready", 5) == 0;
}

Keyboard::~Keyboard()
{
    // Closing the command pipe first gives the helper end of file before it is killed and reaped.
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
    // One command per line; a short write counts as failure.
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        return false;
    }
    char answer[8] = {};
    // Blocks until the helper answers; anything other than exactly "ok\n" in three bytes is false.
    return read(output_, answer, 3) == 3 && std::strncmp(answer, "ok\n", 3) == 0;
}

bool Keyboard::Press(unsigned evdevCode)
{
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

bool Keyboard::Flood(unsigned evdevCode, int count)
{
    // Sent as "flood <code> <count>", one line for all the taps.
    return Send("flood " + std::to_string(evdevCode) + " " + std::to_string(count));
}

// ---- What sway shows ----------------------------------------------------------

SwayWindow FindWindow(const Sway& sway)
{
    // -r asks for the raw JSON tree; the reader starts at its root node.
    const std::string tree = sway.Message("-r -t get_tree");
    std::size_t at = 0;
    return TreeReader{tree, at}.Find();
}

x11test::Picture Grab(const Sway& sway, int x, int y, int width, int height)
{
    x11test::Picture picture;
    std::ostringstream command;
    // -g takes "x,y widthxheight" and "-" writes the image to stdout.
    command << "grim -t ppm -g '" << x << "," << y << " " << width << "x" << height
            << "' - 2>/dev/null";
    const std::string ppm = sway.Run(command.str());
    // P6, width, height, 255, then RGB bytes.
    std::istringstream header(ppm);
    std::string magic;
    int maximum = 0;
    // The maximum is read only to move past it.
    if (!(header >> magic >> picture.width >> picture.height >> maximum) || magic != "P6") {
        return x11test::Picture{};
    }
    // tellg stands just after the maximum, and one whitespace byte follows it before the pixels:
    // for "P6\n2 1\n255\n" that is 10, so the data starts at 11.
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t count =
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    // Too few bytes for width times height RGB triples gives an empty picture.
    if (ppm.size() < start + count * 3) {
        return x11test::Picture{};
    }
    picture.pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + start + i * 3);
        // Packed as 0x00RRGGBB: bytes F0 5A 96 give 0x00F05A96.
        picture.pixels[i] = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    }
    return picture;
}

}  // namespace waylandtest
