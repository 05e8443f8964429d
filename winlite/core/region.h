// The area of a window that waits to be painted: a union of a few
// rectangles, kept without the heap so that painting never allocates.
#pragma once

#include <windows.h>

namespace winlite::core {

class Region {
public:
    // Beyond this many rectangles the region becomes their bounding box. It
    // then covers more than was invalidated; erasing and drawing both cover
    // the same box, so the picture stays right and only a little more is redrawn.
    static constexpr int kCapacity = 8;

    bool Empty() const { return count_ == 0; }
    int Count() const { return count_; }
    const RECT& operator[](int index) const { return rects_[index]; }
    // The smallest rectangle holding the region; all zero when it is empty.
    const RECT& Bounds() const { return bounds_; }

    void Clear();
    // Adds a rectangle to the union; an empty one changes nothing.
    void Add(const RECT& area);
    // Keeps only the part inside 0 <= x < width, 0 <= y < height.
    void ClipTo(int width, int height);

    bool Contains(int x, int y) const
    {
        if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) {
            return false;
        }
        if (count_ == 1) {
            return true;  // the common case: one rectangle, which is its bounds
        }
        for (int i = 0; i < count_; ++i) {
            const RECT& rect = rects_[i];
            if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
                return true;
            }
        }
        return false;
    }

private:
    void UpdateBounds();

    RECT rects_[kCapacity] = {};
    int count_ = 0;
    RECT bounds_ = {};
};

inline bool IsEmpty(const RECT& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline RECT UnionOf(const RECT& first, const RECT& second)
{
    if (IsEmpty(first)) {
        return second;
    }
    if (IsEmpty(second)) {
        return first;
    }
    return RECT{first.left < second.left ? first.left : second.left,
                first.top < second.top ? first.top : second.top,
                first.right > second.right ? first.right : second.right,
                first.bottom > second.bottom ? first.bottom : second.bottom};
}

// The part that lies in both; all zero when there is none.
inline RECT IntersectionOf(const RECT& first, const RECT& second)
{
    const RECT both{first.left > second.left ? first.left : second.left,
                    first.top > second.top ? first.top : second.top,
                    first.right < second.right ? first.right : second.right,
                    first.bottom < second.bottom ? first.bottom : second.bottom};
    return IsEmpty(both) ? RECT{} : both;
}

}  // namespace winlite::core
