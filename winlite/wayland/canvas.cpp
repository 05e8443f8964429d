// Filling, drawing and copying on a canvas, and bringing one up to date.
#include "wayland/canvas.h"

#include <algorithm>
#include <cstring>

namespace winlite::wayland {
namespace {

// Fills, draws points on and copies between canvases, keeping a canvas's marks list true while it
// is plain so that a fill in its background colour puts back only the marked pixels. Draw appends
// the offset of each point it sets while the marks fit and otherwise ends plainness. A partial
// fill in another colour and any Copy end it too. FillingOver takes an area a paint will fill out
// of a window's Outdated pieces, splitting each into at most four rectangles. When more than
// kOutdatedPieces would remain, CatchUp copies every piece from the newest canvas instead.
bool IsWhole(const RECT& area, const Canvas& canvas)
{
    return area.left <= 0 && area.top <= 0 && area.right >= canvas.width &&
           area.bottom >= canvas.height;
}

std::uint32_t* Row(const Canvas& canvas, LONG y)
{
    // The row offset is widened to ptrdiff_t before multiplying, so y * width cannot overflow int
    // on a large canvas.
    return canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.width;
}

// Puts the background back at the marks inside area, keeping the others.
void EraseMarks(Canvas& canvas, const RECT& area)
{
    const std::uint32_t background = canvas.background;
    // A whole-canvas erase resets every mark and empties the list without working out any
    // coordinates.
    if (IsWhole(area, canvas)) {
        for (std::size_t i = 0; i < canvas.markCount; ++i) {
            canvas.pixels[canvas.marks[i]] = background;
        }
        canvas.markCount = 0;
        return;
    }
    const auto width = static_cast<std::uint32_t>(canvas.width);
    std::size_t kept = 0;
    // Each offset is turned back into a point: at width 100, offset 250 is x 50, y 2. Marks
    // outside area are moved to the front of the list in their old order.
    for (std::size_t i = 0; i < canvas.markCount; ++i) {
        const std::uint32_t offset = canvas.marks[i];
        const auto x = static_cast<LONG>(offset % width);
        const auto y = static_cast<LONG>(offset / width);
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            canvas.pixels[offset] = background;
        } else {
            canvas.marks[kept++] = offset;
        }
    }
    canvas.markCount = kept;
}

}  // namespace

void Fill(Canvas& canvas, const RECT& area, std::uint32_t pixel)
{
    if (IsEmpty(area)) {
        return;
    }
    // The canvas stays plain in the same colour, so only the marked pixels inside area need
    // resetting.
    if (canvas.plain && pixel == canvas.background) {
        EraseMarks(canvas, area);
        return;
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = Row(canvas, y);
        std::fill(row + area.left, row + area.right, pixel);
    }
    // Filled whole, it is plain again, in this colour.
    canvas.plain = IsWhole(area, canvas) && canvas.marks != nullptr;
    canvas.background = pixel;
    // The fill either covered every marked pixel or left the canvas not plain, so no mark is kept.
    canvas.markCount = 0;
}

RECT Draw(Canvas& canvas, const core::DisplayPoint* points, int count, std::uint32_t pixel)
{
    const int width = canvas.width;
    const int height = canvas.height;
    // Marks only while they all fit; past that the next erase fills.
    const bool marking = canvas.plain && pixel != canvas.background &&
                         canvas.markCount + static_cast<std::size_t>(count) <=
                             canvas.markCapacity;
    // Points drawn in the background colour keep the canvas plain, since those pixels equal the
    // background anyway.
    if (pixel != canvas.background && !marking) {
        canvas.plain = false;
    }
    std::uint32_t* marks = marking ? canvas.marks + canvas.markCount : nullptr;
    std::size_t marked = 0;
    // The bounds start inverted, so they stay empty when no point lands inside the canvas.
    RECT bounds = {width, height, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x;
        const int y = points[i].y;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(y * width + x);
        canvas.pixels[offset] = pixel;
        if (marking) {
            marks[marked++] = offset;
        }
        bounds.left = std::min(bounds.left, static_cast<LONG>(x));
        bounds.top = std::min(bounds.top, static_cast<LONG>(y));
        bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
    }
    // New marks were written after the existing ones and are counted only now.
    canvas.markCount += marked;
    return bounds;
}

void Copy(const Canvas& from, Canvas& to, const RECT& area)
{
    // Clipping to the smaller of the two sizes keeps every row index valid in both canvases.
    const RECT inside = IntersectionOf(area, RECT{0, 0, std::min(from.width, to.width),
                                                std::min(from.height, to.height)});
    if (IsEmpty(inside)) {
        return;
    }
    const auto count = static_cast<std::size_t>(inside.right - inside.left);
    for (LONG y = inside.top; y < inside.bottom; ++y) {
        std::memcpy(Row(to, y) + inside.left, Row(from, y) + inside.left,
                    count * sizeof(std::uint32_t));
    }
    to.plain = false;  // its marks no longer tell what it holds
}

void FillingOver(Outdated& outdated, const RECT& area, const Canvas& newest, Canvas& canvas)
{
    RECT left[kOutdatedPieces];
    int count = 0;
    for (int i = 0; i < outdated.count; ++i) {
        const RECT& piece = outdated.pieces[i];
        const RECT common = IntersectionOf(piece, area);
        // A piece that misses area is kept whole, and the three other parts stay empty.
        RECT parts[4] = {piece, {}, {}, {}};
        if (!IsEmpty(common)) {
            // Above, below, then left and right of the common part.
            parts[0] = RECT{piece.left, piece.top, piece.right, common.top};
            parts[1] = RECT{piece.left, common.bottom, piece.right, piece.bottom};
            parts[2] = RECT{piece.left, common.top, common.left, common.bottom};
            parts[3] = RECT{common.right, common.top, piece.right, common.bottom};
        }
        for (const RECT& part : parts) {
            if (IsEmpty(part)) {
                continue;
            }
            if (count == kOutdatedPieces) {
                // The pieces are still unchanged here, so everything outdated is copied, including
                // what the fill will cover, and the count drops to 0.
                CatchUp(outdated, newest, canvas);
                return;
            }
            left[count++] = part;
        }
    }
    std::copy(left, left + count, outdated.pieces);
    outdated.count = count;
}

void CatchUp(Outdated& outdated, const Canvas& newest, Canvas& canvas)
{
    for (int i = 0; i < outdated.count; ++i) {
        Copy(newest, canvas, outdated.pieces[i]);
    }
    outdated.count = 0;
}

}  // namespace winlite::wayland
