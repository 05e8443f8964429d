// What the page must show, computed by the tests' model natively: the title
// and every pixel of a client area after a series of setting changes from the
// initial settings, as the shell paints it (the class brush's black, then the
// traced points in the pen colour).
//   expected_picture WIDTH HEIGHT [OPERATION...]
//   expected_picture --compare SHOWN_WIDTH SHOWN_HEIGHT WIDTH HEIGHT [OPERATION...]
// Operations: ring+ ring- wheel+ wheel- pen+10 pen-10 pen+1 pen-1 colour:N.
// Writes the title's Windows-1250 bytes and a newline, then WIDTH x HEIGHT
// pixels as R, G, B, A bytes, row by row. With --compare it reads instead
// the pixels the page shows from the client's top left corner, SHOWN_WIDTH x
// SHOWN_HEIGHT R, G, B, A bytes, and writes after the title how they differ
// from the model's picture (nothing when they agree).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model.h"

namespace {

constexpr int kUsage = 64;

struct Operation {
    const char* name;
    model::Command command;
};

constexpr Operation kOperations[] = {
    {"ring+", model::Command::RingUp},         {"ring-", model::Command::RingDown},
    {"wheel+", model::Command::WheelUp},       {"wheel-", model::Command::WheelDown},
    {"pen+10", model::Command::PenUpCoarse},   {"pen-10", model::Command::PenDownCoarse},
    {"pen+1", model::Command::PenUpFine},      {"pen-1", model::Command::PenDownFine},
};

// Applies one named operation; false for a name it does not know.
bool Apply(const char* name, model::Settings& settings)
{
    for (const Operation& operation : kOperations) {
        if (std::strcmp(name, operation.name) == 0) {
            model::Apply(settings, operation.command);
            return true;
        }
    }
    constexpr char kColour[] = "colour:";
    if (std::strncmp(name, kColour, sizeof kColour - 1) == 0) {
        const char* digit = name + sizeof kColour - 1;
        if (digit[0] >= '0' && digit[0] <= '9' && digit[1] == '\0') {
            model::Apply(settings, model::Command::Colour, digit[0] - '0');
            return true;
        }
    }
    return false;
}

bool ParseSide(const char* text, int* side)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 10000) {
        return false;
    }
    *side = static_cast<int>(value);
    return true;
}

// The shown part of the page's canvas, read from standard input, in the
// model's colours; false when there are too few bytes.
bool ReadShown(model::ShownPicture& shown)
{
    shown.colours.resize(static_cast<std::size_t>(shown.width) * shown.height);
    for (std::uint32_t& colour : shown.colours) {
        unsigned char rgba[4];
        if (std::fread(rgba, 1, sizeof rgba, stdin) != sizeof rgba) {
            return false;
        }
        // A pixel that is not opaque gets bits no pen colour has.
        const auto byte = [&rgba](int index) { return static_cast<std::uint32_t>(rgba[index]); };
        colour = byte(0) | (byte(1) << 8U) | (byte(2) << 16U) | ((0xFFU - byte(3)) << 24U);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool compare = argc > 1 && std::strcmp(argv[1], "--compare") == 0;
    const int first = compare ? 4 : 1;  // WIDTH's place
    model::ShownPicture shown;
    int width = 0;
    int height = 0;
    if (argc < first + 2 ||
        (compare && (!ParseSide(argv[2], &shown.width) || !ParseSide(argv[3], &shown.height))) ||
        !ParseSide(argv[first], &width) || !ParseSide(argv[first + 1], &height)) {
        std::fprintf(stderr,
                     "usage: expected_picture [--compare SHOWN_WIDTH SHOWN_HEIGHT] WIDTH HEIGHT "
                     "[OPERATION...]\n");
        return kUsage;
    }
    model::Settings settings = model::Initial();
    for (int i = first + 2; i < argc; ++i) {
        if (!Apply(argv[i], settings)) {
            std::fprintf(stderr, "expected_picture: unknown operation %s\n", argv[i]);
            return kUsage;
        }
    }

    const std::string title = model::Title(settings, width, height);
    std::fwrite(title.data(), 1, title.size(), stdout);
    std::fputc('\n', stdout);
    if (compare) {
        if (!ReadShown(shown)) {
            std::fprintf(stderr, "expected_picture: fewer than %dx%d pixels on standard input\n",
                         shown.width, shown.height);
            return kUsage;
        }
        const std::string difference = model::PictureDifference(settings, width, height, shown);
        std::fwrite(difference.data(), 1, difference.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    constexpr std::uint32_t kOpaqueBlack = 0xFF000000U;  // bytes 0, 0, 0, 255
    const std::uint32_t pen = 0xFF000000U | (settings.penColor & 0x00FFFFFFU);
    const std::vector<std::uint8_t> lit = model::LitPixels(settings, width, height);
    std::vector<std::uint32_t> pixels(lit.size(), kOpaqueBlack);
    for (std::size_t i = 0; i < lit.size(); ++i) {
        pixels[i] = lit[i] != 0 ? pen : kOpaqueBlack;
    }

    // Little-endian words hold the bytes R, G, B, A in memory order.
    for (const std::uint32_t pixel : pixels) {
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(pixel & 0xFFU),
            static_cast<unsigned char>((pixel >> 8) & 0xFFU),
            static_cast<unsigned char>((pixel >> 16) & 0xFFU),
            static_cast<unsigned char>(pixel >> 24),
        };
        std::fwrite(bytes, 1, sizeof bytes, stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
