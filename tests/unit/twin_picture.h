// The plain twin of a picture under test: every fill and every point goes to
// every pixel it covers. Whatever a canvas leaves out of erasing (it puts
// back only the pixels it remembers drawing), and whatever a display leaves
// out of what it puts on the screen, the result must equal this twin.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "core/display.h"

namespace twin {

using winlite::core::DisplayPoint;

class TwinPicture {
public:
    TwinPicture(int width, int height)
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0)
    {
    }

    void Fill(const RECT& area, std::uint32_t pixel)
    {
        for (LONG y = area.top; y < area.bottom; ++y) {
            for (LONG x = area.left; x < area.right; ++x) {
                pixels_[Offset(x, y)] = pixel;
            }
        }
    }

    // Points outside the picture are left out.
    void Draw(const std::vector<DisplayPoint>& points, std::uint32_t pixel)
    {
        for (const DisplayPoint& point : points) {
            if (point.x >= 0 && point.y >= 0 && point.x < width_ && point.y < height_) {
                pixels_[Offset(point.x, point.y)] = pixel;
            }
        }
    }

    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }

    // How many of the pixels shown, row by row, differ from the twin's.
    long Differences(const std::vector<std::uint32_t>& shown) const
    {
        if (shown.size() != pixels_.size()) {
            return static_cast<long>(pixels_.size());
        }
        long wrong = 0;
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            wrong += shown[i] != pixels_[i] ? 1 : 0;
        }
        return wrong;
    }

private:
    std::size_t Offset(LONG x, LONG y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// A random fill (of the whole picture or of a part) or a random batch of
// points, in one of a palette's colours, given by its index.
struct RandomStep {
    bool fill;
    RECT area;
    std::vector<DisplayPoint> points;
    int color;
};

// Random steps over a picture, the same for every run: a third are fills,
// half of those whole; the rest draw 1 to mostPoints points.
class RandomSteps {
public:
    RandomSteps(int width, int height, int mostPoints, int colors)
        : width_(width), height_(height), mostPoints_(mostPoints), colors_(colors)
    {
    }

    RandomStep Next()
    {
        RandomStep step = {};
        step.color = Between(0, colors_ - 1);
        step.fill = Between(0, 2) == 0;
        if (step.fill) {
            const bool whole = Between(0, 1) == 0;
            const LONG left = Between(0, width_ - 1);
            const LONG top = Between(0, height_ - 1);
            step.area = whole ? RECT{0, 0, width_, height_}
                              : RECT{left, top, Between(left + 1, width_),
                                     Between(top + 1, height_)};
            return step;
        }
        step.points.resize(static_cast<std::size_t>(Between(1, mostPoints_)));
        for (DisplayPoint& point : step.points) {
            point = DisplayPoint{static_cast<std::int16_t>(Between(0, width_ - 1)),
                                 static_cast<std::int16_t>(Between(0, height_ - 1))};
        }
        return step;
    }

private:
    int Between(int low, int high)
    {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    std::mt19937 random_{20261213};
    int width_;
    int height_;
    int mostPoints_;
    int colors_;
};

}  // namespace twin
