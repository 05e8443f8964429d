/*
 * Small shell and filesystem helpers for the compositor tests. They run a command and collect its
 * output, check that a tool is on PATH, quote text for the shell, make a private runtime directory
 * and find a socket in it. The helpers keep no shared state, and each can be called on its own.
 */
#include "compositor.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace waylandtest {

std::string Capture(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char chunk[4096];
    std::size_t count = 0;
    // fread returns 0 both at end of file and on error, so a failed read ends with whatever was
    // collected so far.
    while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        output.append(chunk, count);
    }
    // The command's exit status is thrown away; only its output is returned.
    pclose(pipe);
    return output;
}

bool OnPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        // A single quote cannot appear inside single quotes, so it closes the quote, adds an
        // escaped quote and reopens: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string MakeRuntimeDirectory(const std::string& prefix)
{
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkdtemp rewrites the six X's in place, which is why it gets a writable, NUL-terminated copy
    // rather than the string itself.
    if (mkdtemp(name.data()) == nullptr) {
        return "";
    }
    chmod(name.data(), 0700);
    return name.data();
}

std::string EntryOf(const std::string& directory, const std::string& prefix,
                    const std::string& suffix)
{
    std::error_code error;
    // With the error_code overload, a missing directory gives an empty loop and so an empty
    // result, not an exception. Directory order is unspecified, so "first" means the first one
    // listed.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 &&
            name.find(".lock") == std::string::npos) {
            return name;
        }
    }
    return "";
}

}  // namespace waylandtest
