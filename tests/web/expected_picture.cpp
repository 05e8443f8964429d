// What the page must show, computed by the curve engine natively: the title
// and every pixel of a client area after a series of setting changes from the
// initial settings, as the shell paints it (the class brush's black, then the
// traced points in the pen colour).
//   expected_picture WIDTH HEIGHT [OPERATION...]
// Operations: ring+ ring- wheel+ wheel- pen+10 pen-10 pen+1 pen-1 colour:N.
// Writes the title's Windows-1250 bytes, a newline, then WIDTH x HEIGHT
// pixels as R, G, B, A bytes, row by row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "curve/settings.h"
#include "curve/trace.h"

namespace {

constexpr int kUsage = 64;

struct Operation {
    const char* name;
    void (*apply)(curve::CurveSettings&);
};

constexpr Operation kOperations[] = {
    {"ring+", curve::IncreaseRing},          {"ring-", curve::DecreaseRing},
    {"wheel+", curve::IncreaseWheel},        {"wheel-", curve::DecreaseWheel},
    {"pen+10", curve::IncreasePenCoarse},    {"pen-10", curve::DecreasePenCoarse},
    {"pen+1", curve::IncreasePenFine},       {"pen-1", curve::DecreasePenFine},
};

// Applies one named operation; false for a name it does not know.
bool Apply(const char* name, curve::CurveSettings& settings)
{
    for (const Operation& operation : kOperations) {
        if (std::strcmp(name, operation.name) == 0) {
            operation.apply(settings);
            return true;
        }
    }
    constexpr char kColour[] = "colour:";
    if (std::strncmp(name, kColour, sizeof kColour - 1) == 0) {
        const char* digit = name + sizeof kColour - 1;
        if (digit[0] >= '0' && digit[0] <= '9' && digit[1] == '\0') {
            curve::SelectColor(settings, digit[0] - '0');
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

}  // namespace

int main(int argc, char** argv)
{
    int width = 0;
    int height = 0;
    if (argc < 3 || !ParseSide(argv[1], &width) || !ParseSide(argv[2], &height)) {
        std::fprintf(stderr, "usage: expected_picture WIDTH HEIGHT [OPERATION...]\n");
        return kUsage;
    }
    curve::CurveSettings settings = curve::kInitialSettings;
    for (int i = 3; i < argc; ++i) {
        if (!Apply(argv[i], settings)) {
            std::fprintf(stderr, "expected_picture: unknown operation %s\n", argv[i]);
            return kUsage;
        }
    }

    constexpr std::uint32_t kOpaqueBlack = 0xFF000000U;  // bytes 0, 0, 0, 255
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, kOpaqueBlack);
    const std::uint32_t pen = 0xFF000000U | (settings.penColor & 0x00FFFFFFU);
    const int shownWheel =
        curve::TraceCurve(width, height, settings, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < width && y < height) {
                pixels[static_cast<std::size_t>(y) * width + x] = pen;
            }
        });
    curve::FormatStatus(settings.ringSize, shownWheel, settings.penPercent);

    std::fwrite(curve::TitleText, 1, std::strlen(curve::TitleText), stdout);
    std::fputc('\n', stdout);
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
