// The native program under KWin, nested in Xvfb, at integer and fractional
// output scales: KWin offers fractional-scale-v1 and viewporter and shows a
// buffer of the window's device pixels one to one, draws the window's frame
// itself and tells the bounds a window should keep to. The buffer holds
// exactly the client's device pixels, the output shows them exactly as the
// model draws them, and the whole window, KWin's title bar included, lies on
// the output.
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cmath>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>

#include "buffers.h"
#include "client.h"
#include "kwin.h"
#include "model.h"
#include "program.h"

namespace waylandtest {
namespace {

constexpr int kOutputSide = 800;  // logical pixels

struct KwinScale {
    double scale;
};

std::string KwinScaleName(const testing::TestParamInfo<KwinScale>& info)
{
    std::string name = "Scale" + std::to_string(static_cast<int>(info.param.scale * 100));
    return name;
}

// Where the picture appears in the output, found by its first drawn pixel;
// false when it does not appear exactly.
bool FindInOutput(const x11test::Picture& output, const x11test::Picture& picture, int& left,
                  int& top)
{
    std::size_t first = 0;
    while (first < picture.pixels.size() && picture.pixels[first] == 0) {
        ++first;
    }
    if (first == picture.pixels.size()) {
        return false;
    }
    const int firstX = static_cast<int>(first % static_cast<std::size_t>(picture.width));
    const int firstY = static_cast<int>(first / static_cast<std::size_t>(picture.width));
    for (std::size_t at = 0; at < output.pixels.size(); ++at) {
        if (output.pixels[at] != picture.pixels[first]) {
            continue;
        }
        left = static_cast<int>(at % static_cast<std::size_t>(output.width)) - firstX;
        top = static_cast<int>(at / static_cast<std::size_t>(output.width)) - firstY;
        if (left < 0 || top < 0 || left + picture.width > output.width ||
            top + picture.height > output.height) {
            continue;
        }
        bool same = true;
        for (int y = 0; y < picture.height && same; ++y) {
            const std::uint32_t* shown =
                &output.pixels[static_cast<std::size_t>(top + y) * output.width + left];
            const std::uint32_t* drawn = &picture.pixels[static_cast<std::size_t>(y) * picture.width];
            same = std::equal(drawn, drawn + picture.width, shown);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

class UnderKwin : public testing::TestWithParam<KwinScale> {};

TEST_P(UnderKwin, TheWholeWindowShowsTheModelInDevicePixels)
{
    const std::string missing = KwinMissing();
    if (!missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const double scale = GetParam().scale;
    Kwin kwin(kOutputSide, scale);
    if (!kwin.running()) {
        GTEST_SKIP() << kwin.problem();
    }
    std::unique_ptr<x11test::Process> program =
        StartProgram(kwin.ClientEnvironment(), {"WAYLAND_DEBUG=1"});
    const model::Settings settings = model::Initial();
    SurfaceRequests requests;
    std::string difference;
    int left = 0;
    int top = 0;
    const bool shown = x11test::WaitUntil([&] {
        requests = LastRequests(program->errorsSoFar());
        const int width = static_cast<int>(std::lround(requests.configuredWidth * scale));
        const int height = static_cast<int>(std::lround(requests.configuredHeight * scale));
        std::ostringstream why;
        if (program->HasEnded()) {
            why << "the program ended";
        } else if (requests.configuredWidth == 0) {
            why << "no size from KWin yet";
        } else if (requests.bufferWidth != width || requests.bufferHeight != height) {
            why << "a buffer of " << requests.bufferWidth << "x" << requests.bufferHeight
                << " for a client of " << width << "x" << height << " device pixels";
        } else {
            std::string drawn = "no buffer of that size";
            for (const x11test::Picture& picture : BuffersOf(program->pid(), width, height)) {
                drawn = x11test::CompareWithCurve(picture, settings);
                if (drawn.empty()) {
                    if (!FindInOutput(kwin.Output(), picture, left, top)) {
                        drawn = "the output does not show the picture exactly";
                    }
                    break;
                }
            }
            why << drawn;
        }
        difference = why.str();
        return difference.empty() || program->HasEnded();
    });
    ASSERT_TRUE(shown) << difference;
    ASSERT_EQ(difference, "");
    // Square, within KWin's bounds (the work area less its frame), and as
    // large as they allow in logical sizes that make whole device pixels.
    const int scaleIn120ths = static_cast<int>(std::lround(scale * 120));
    const int step = 120 / std::gcd(scaleIn120ths, 120);
    EXPECT_EQ(requests.configuredWidth, requests.configuredHeight);
    ASSERT_GT(requests.boundsHeight, 0) << "KWin told no bounds";
    EXPECT_LE(requests.configuredHeight, requests.boundsHeight);
    EXPECT_GT(requests.configuredHeight + step, requests.boundsHeight);
    // The client on the output with room above it for KWin's title bar.
    const int titleBar = static_cast<int>((kOutputSide - requests.boundsHeight) * scale);
    EXPECT_GE(top, titleBar / 2) << "the title bar is cut off";
    EXPECT_LE(top + requests.bufferHeight, kwin.deviceSide());
    program.reset();
}

INSTANTIATE_TEST_SUITE_P(Scales, UnderKwin,
                         testing::Values(KwinScale{1}, KwinScale{1.25}, KwinScale{1.5},
                                         KwinScale{2}),
                         KwinScaleName);

}  // namespace
}  // namespace waylandtest
