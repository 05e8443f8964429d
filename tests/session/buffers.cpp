/*
 * Finds the program's pixel buffers by reading its /proc maps for mappings of the named memory
 * file, keeping only those whose length is the requested picture rounded up to whole pages, and
 * reading each one through /proc/<pid>/mem. Each picture has its unused top byte masked off. A
 * second, unrelated pass parses a libwayland debug log line by line, keeping the last value seen
 * of each sizing request the client sent and of each configure event it received. Both read one
 * snapshot, so they tell what was there when they are called.
 */
#include "buffers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

namespace waylandtest {
namespace {

// The name the maps file shows for a memfd made as "wyreno-buffer"; it is matched as a substring
// of the whole line.
constexpr const char* kBufferFileName = "/memfd:wyreno-buffer";

}  // namespace

std::vector<x11test::Picture> BuffersOf(pid_t program, int width, int height)
{
    std::vector<x11test::Picture> pictures;
    // Counted in size_t so that a large width times height cannot overflow int: 800 x 600 gives
    // 480000 pixels, 1920000 bytes.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t bytes = count * sizeof(std::uint32_t);
    const long page = sysconf(_SC_PAGESIZE);
    std::ifstream maps("/proc/" + std::to_string(program) + "/maps");
    const int memory = open(("/proc/" + std::to_string(program) + "/mem").c_str(), O_RDONLY);
    // When the process's memory cannot be opened, the caller gets an empty list, the same as when
    // no buffer matched.
    if (memory < 0) {
        return pictures;
    }
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(kBufferFileName) == std::string::npos) {
            continue;
        }
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) != 2) {
            continue;
        }
        // A mapping is whole pages: the buffer is the one it rounds up.
        const std::size_t pages = (bytes + static_cast<std::size_t>(page) - 1) /
                                  static_cast<std::size_t>(page) * static_cast<std::size_t>(page);
        // With 4096-byte pages, 100 x 100 pixels take 40000 bytes, rounded up to 40960. Only a
        // mapping of exactly that length is read, and each such mapping yields its own picture.
        if (end - start != pages) {
            continue;
        }
        x11test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.pixels.resize(count);
        // A short or failed read drops that mapping without a message.
        if (pread(memory, picture.pixels.data(), bytes, static_cast<off_t>(start)) ==
            static_cast<ssize_t>(bytes)) {
            for (std::uint32_t& pixel : picture.pixels) {
                pixel &= 0xFFFFFFU;  // XRGB: the unused byte may hold anything
            }
            pictures.push_back(std::move(picture));
        }
    }
    // Only the raw descriptor needs closing; the maps stream closes itself.
    close(memory);
    return pictures;
}

SurfaceRequests LastRequests(const std::string& protocolLog)
{
    SurfaceRequests requests;
    // The two captures are the width and height that follow the pool offset in
    // wl_shm_pool.create_buffer.
    const std::regex buffer(R"(create_buffer\(new id wl_buffer@\d+, \d+, (\d+), (\d+),)");
    const std::regex scale(R"(wl_surface@\d+\.set_buffer_scale\((\d+)\))");
    const std::regex view(R"(wp_viewport@\d+\.set_destination\((-?\d+), (-?\d+)\))");
    const std::regex configure(R"(xdg_toplevel@\d+\.configure\((\d+), (\d+),)");
    const std::regex bounds(R"(xdg_toplevel@\d+\.configure_bounds\((\d+), (\d+)\))");
    std::istringstream lines(protocolLog);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        // libwayland's debug log marks what the client sends with " -> "; every other line is an
        // event it received.
        if (line.find(" -> ") == std::string::npos) {
            // What the compositor sent.
            if (std::regex_search(line, match, configure) && std::stoi(match[1]) > 0) {
                requests.configuredWidth = std::stoi(match[1]);
                requests.configuredHeight = std::stoi(match[2]);
            } else if (std::regex_search(line, match, bounds)) {
                requests.boundsWidth = std::stoi(match[1]);
                requests.boundsHeight = std::stoi(match[2]);
            }
        } else if (std::regex_search(line, match, buffer)) {
            requests.bufferWidth = std::stoi(match[1]);
            requests.bufferHeight = std::stoi(match[2]);
        } else if (std::regex_search(line, match, scale)) {
            requests.bufferScale = std::stoi(match[1]);
        } else if (std::regex_search(line, match, view)) {
            requests.viewWidth = std::stoi(match[1]);
            requests.viewHeight = std::stoi(match[2]);
        }
    }
    return requests;
}

}  // namespace waylandtest
