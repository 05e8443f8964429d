// Where the window goes on the page: the web display is the window manager
// there, and the page (the part the page leaves it) is the work area.
#pragma once

#include <algorithm>
#include <cstdint>

namespace winlite::web {

// The work area's size in device pixels and the device pixel ratio, in
// units of kWebRatioOne (imports.h hands it over so).
struct WorkArea {
    int width;
    int height;
    std::int32_t ratio;
};

// The client area's place and size in the work area, in device pixels.
struct Placement {
    int left;
    int top;
    int width;
    int height;
};

// An asked size that takes all of the work area: what a window asked for
// nothing on a page of no size gets once the page has room.
constexpr int kWholeWorkArea = -1;

// The size a window asks for in one dimension: what the program asked, or
// all of the work area where the program asked for nothing on a page that
// had no room in that dimension.
inline int AskedSize(int asked, int workArea)
{
    return asked == 0 && workArea == 0 ? kWholeWorkArea : asked;
}

// A size asked for at one device pixel ratio, at another: the same length
// on the page, to the nearest device pixel.
inline int Rescaled(int size, std::int32_t askedRatio, std::int32_t ratio)
{
    if (askedRatio <= 0 || ratio == askedRatio) {
        return size;
    }
    const std::int64_t scaled =
        (static_cast<std::int64_t>(size) * ratio + askedRatio / 2) / askedRatio;
    return static_cast<int>(std::min<std::int64_t>(scaled, INT32_MAX));
}

// As a window manager fits a window into its work area: the client keeps
// the size the program asked for (at the ratio it asked at) as far as the
// work area holds it, and is centred there at whole device pixels, so that
// its pixels are never resampled.
inline Placement Fit(int askedWidth, int askedHeight, std::int32_t askedRatio, const WorkArea& work)
{
    const int areaWidth = std::max(work.width, 0);
    const int areaHeight = std::max(work.height, 0);
    const int width = askedWidth == kWholeWorkArea
                          ? areaWidth
                          : std::clamp(Rescaled(askedWidth, askedRatio, work.ratio), 0, areaWidth);
    const int height = askedHeight == kWholeWorkArea
                           ? areaHeight
                           : std::clamp(Rescaled(askedHeight, askedRatio, work.ratio), 0, areaHeight);
    return Placement{(areaWidth - width) / 2, (areaHeight - height) / 2, width, height};
}

}  // namespace winlite::web
