// The rectangle list behind invalid areas and the paint's clipping.
#include "core/region.h"

namespace winlite::core {
namespace {

// Equal rectangles cover each other, so adding a duplicate returns early in Add.
bool Covers(const RECT& outer, const RECT& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

void Region::Clear()
{
    count_ = 0;
    bounds_ = RECT{};
}

void Region::Add(const RECT& area)
{
    if (IsEmpty(area)) {
        return;
    }
    for (int i = 0; i < count_; ++i) {
        if (Covers(rects_[i], area)) {
            return;
        }
    }
    // Rectangles the new one covers are no longer needed.
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        // Dropping covered rectangles before the capacity check frees slots and so delays the
        // collapse.
        if (!Covers(area, rects_[i])) {
            rects_[kept++] = rects_[i];
        }
    }
    count_ = kept;
    // Full after that pruning: everything becomes one box. For example, eight scattered rectangles
    // plus a ninth become bounds_ joined with the new area, which still holds every dropped
    // rectangle.
    if (count_ == kCapacity) {
        rects_[0] = UnionOf(bounds_, area);
        count_ = 1;
    } else {
        rects_[count_++] = area;
    }
    UpdateBounds();
}

void Region::ClipTo(int width, int height)
{
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
        RECT rect = rects_[i];
        rect.left = rect.left > 0 ? rect.left : 0;
        rect.top = rect.top > 0 ? rect.top : 0;
        rect.right = rect.right < width ? rect.right : width;
        rect.bottom = rect.bottom < height ? rect.bottom : height;
        // Rectangles wholly outside are removed, so the count can fall to zero.
        if (!IsEmpty(rect)) {
            rects_[kept++] = rect;
        }
    }
    count_ = kept;
    UpdateBounds();
}

void Region::UpdateBounds()
{
    // All zero when empty, so Contains rejects every point, since no x satisfies 0 <= x < 0.
    if (count_ == 0) {
        bounds_ = RECT{};
        return;
    }
    bounds_ = rects_[0];
    for (int i = 1; i < count_; ++i) {
        bounds_ = UnionOf(bounds_, rects_[i]);
    }
}

}  // namespace winlite::core
