// Filling, drawing and copying on a canvas, and bringing one up to date.
#include "support/canvas.h"

#include <algorithm>
#include <cstring>

namespace winlite::support {
namespace {

// True when area covers the canvas or more, e.g. {-5,0,600,600} on a 600 x 600 canvas; Fill and
// EraseMarks then treat the whole picture as replaced.
bool IsWhole(const RECT& area, const Canvas& canvas)
{
    return area.left <= 0 && area.top <= 0 && area.right >= canvas.width &&
           area.bottom >= canvas.height;
}

// Edges count as inside, so equal rectangles contain each other; Fill relies on this when the
// erased area is exactly the drawn rectangle.
bool Contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// First pixel of row y: rows are exactly width pixels apart with no padding, the same layout the
// mark offsets y * width + x assume.
std::uint32_t* Row(const Canvas& canvas, LONG y)
{
    return canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.width;
}

// Notes the tiles of area, which lies inside the canvas, as changed.
void Touch(Canvas& canvas, const RECT& area)
{
    if (canvas.changedTiles == nullptr || IsEmpty(area)) {
        return;
    }
    // Tile columns and rows are pixel coordinates shifted right by kTileShift, taking right - 1
    // and bottom - 1 because those edges are exclusive: for {60,0,130,10}, first = 0 and last =
    // 129 >> 6 = 2, so tiles 0 to 2 of row 0 are set.
    const int first = area.left >> kTileShift;
    const int last = (area.right - 1) >> kTileShift;
    for (int row = area.top >> kTileShift; row <= (area.bottom - 1) >> kTileShift; ++row) {
        std::uint8_t* tiles =
            canvas.changedTiles + static_cast<std::ptrdiff_t>(row) * canvas.tileColumns;
        std::fill(tiles + first, tiles + last + 1, 1);
    }
}

// Sets the single tile holding one pixel; its callers check that changedTiles is not null and that
// the point lies on the canvas.
void TouchPoint(Canvas& canvas, int x, int y)
{
    canvas.changedTiles[static_cast<std::ptrdiff_t>(y >> kTileShift) * canvas.tileColumns +
                        (x >> kTileShift)] = 1;
}

// Writes every pixel of area row by row, then notes its tiles; area must already lie inside the
// canvas.
void FillPixels(Canvas& canvas, const RECT& area, std::uint32_t pixel)
{
    for (LONG y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = Row(canvas, y);
        std::fill(row + area.left, row + area.right, pixel);
    }
    Touch(canvas, area);
}

// Right and bottom are exclusive, matching how Draw builds its bounds.
bool Inside(const RECT& area, LONG x, LONG y)
{
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// Notes the tiles of the marks inside area as changed.
void TouchMarks(Canvas& canvas, const RECT& area)
{
    // Marks are offsets y * width + x, so the remainder and quotient by width give back the column
    // and row.
    const auto width = static_cast<std::uint32_t>(canvas.width);
    for (std::size_t i = 0; i < canvas.markCount; ++i) {
        const auto x = static_cast<LONG>(canvas.marks[i] % width);
        const auto y = static_cast<LONG>(canvas.marks[i] / width);
        if (Inside(area, x, y)) {
            TouchPoint(canvas, x, y);
        }
    }
}

// Puts the background back at the marks inside area, keeping the others.
void EraseMarks(Canvas& canvas, const RECT& area)
{
    // Tiles are noted before the list changes, because erasing the whole canvas empties markCount
    // and the marks would be gone.
    if (canvas.changedTiles != nullptr) {
        TouchMarks(canvas, area);
    }
    const std::uint32_t background = canvas.background;
    // When the whole canvas is erased, every mark is inside, so the loop skips the Inside test and
    // simply empties the list.
    if (IsWhole(area, canvas)) {
        for (std::size_t i = 0; i < canvas.markCount; ++i) {
            canvas.pixels[canvas.marks[i]] = background;
        }
        canvas.markCount = 0;
        return;
    }
    const auto width = static_cast<std::uint32_t>(canvas.width);
    // Compacts in place: marks outside area move down to index kept in their old order, so they
    // stay listed for a later erase.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < canvas.markCount; ++i) {
        const std::uint32_t offset = canvas.marks[i];
        if (Inside(area, static_cast<LONG>(offset % width), static_cast<LONG>(offset / width))) {
            canvas.pixels[offset] = background;
        } else {
            canvas.marks[kept++] = offset;
        }
    }
    canvas.markCount = kept;
}

// The canvas is plain in background everywhere: marking starts again where
// there is room for marks.
void Cleared(Canvas& canvas, std::uint32_t background)
{
    canvas.plain = true;
    canvas.background = background;
    canvas.drawn = RECT{};
    // Marking needs storage: a canvas without marks stays plain but unmarked, and Draw then only
    // grows drawn.
    canvas.marked = canvas.marks != nullptr;
    canvas.markCount = 0;
}

}  // namespace

void StartPlain(Canvas& canvas, std::uint32_t background)
{
    Cleared(canvas, background);
}

void Fill(Canvas& canvas, const RECT& area, std::uint32_t pixel)
{
    if (IsEmpty(area)) {
        return;
    }
    // Erasing to the background changes only what differs from it.
    const bool erasing = canvas.plain && pixel == canvas.background;
    // Erasing on a marked canvas restores only the marks; erasing unmarked fills just area ∩
    // drawn, since outside drawn everything is already background; any other colour fills the
    // whole area.
    if (erasing && canvas.marked) {
        EraseMarks(canvas, area);
    } else {
        FillPixels(canvas, erasing ? IntersectionOf(area, canvas.drawn) : area, pixel);
    }
    // After an erase the canvas is clean again only if area covered all of drawn (or nothing was
    // drawn); a partial erase does not shrink drawn. Filling the whole canvas with any colour
    // makes that colour the new background. Example: drawn {100,100,300,200}, erase {0,0,600,600}
    // gives Cleared.
    if (erasing ? IsEmpty(canvas.drawn) || Contains(area, canvas.drawn) : IsWhole(area, canvas)) {
        Cleared(canvas, pixel);
    } else if (!erasing && canvas.plain) {
        // Still plain outside the drawn rectangle, but the area is no list of marks.
        canvas.drawn = UnionOf(canvas.drawn, area);
        // A fill is one rectangle, not a list of points, so marks can no longer name every pixel
        // that differs from the background.
        canvas.marked = false;
        canvas.markCount = 0;
    }
}

RECT Draw(Canvas& canvas, const core::DisplayPoint* points, int count, std::uint32_t pixel)
{
    const int width = canvas.width;
    const int height = canvas.height;
    // Starts inverted (left = width, right = 0) so the first point on the canvas sets all four
    // edges; with none on it, bounds stays empty and is returned as is.
    RECT bounds = {width, height, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x;
        const int y = points[i].y;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            continue;
        }
        canvas.pixels[static_cast<std::ptrdiff_t>(y) * width + x] = pixel;
        bounds.left = std::min(bounds.left, static_cast<LONG>(x));
        bounds.top = std::min(bounds.top, static_cast<LONG>(y));
        bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
    }
    if (IsEmpty(bounds)) {
        return bounds;
    }
    if (canvas.changedTiles != nullptr) {
        for (int i = 0; i < count; ++i) {
            // Every point on the canvas lies inside bounds, so this test skips only the clipped
            // points.
            if (Inside(bounds, points[i].x, points[i].y)) {
                TouchPoint(canvas, points[i].x, points[i].y);
            }
        }
    }
    // Drawing in the background colour, or on a canvas that is not plain, leaves nothing to track.
    if (!canvas.plain || pixel == canvas.background) {
        return bounds;
    }
    // Marks only while they all fit; past that erasing falls back to the
    // drawn rectangle.
    canvas.drawn = UnionOf(canvas.drawn, bounds);
    // The room check counts every point, clipped or not, so it never overruns markCapacity; a 600
    // x 600 canvas has room for 45000 marks. A point drawn twice is listed twice.
    if (canvas.marked && canvas.markCount + static_cast<std::size_t>(count) <= canvas.markCapacity) {
        for (int i = 0; i < count; ++i) {
            if (Inside(bounds, points[i].x, points[i].y)) {
                canvas.marks[canvas.markCount++] =
                    static_cast<std::uint32_t>(points[i].y * width + points[i].x);
            }
        }
    } else {
        canvas.marked = false;
        canvas.markCount = 0;
    }
    return bounds;
}

void Copy(const Canvas& from, Canvas& to, const RECT& area)
{
    // Clipped to the overlap of both canvases, so canvases of different sizes copy only their
    // common part.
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
    Touch(to, inside);
    to.plain = false;  // its memory no longer tells what it holds
    to.marked = false;
    to.markCount = 0;
}

void FillingOver(Outdated& outdated, const RECT& area, const Canvas& newest, Canvas& canvas)
{
    // Pieces collect in a local array and replace outdated only at the end, so an overflow leaves
    // the old pieces intact for CatchUp.
    RECT left[kOutdatedPieces];
    int count = 0;
    for (int i = 0; i < outdated.count; ++i) {
        const RECT& piece = outdated.pieces[i];
        const RECT common = IntersectionOf(piece, area);
        // A piece that area does not touch passes through whole as parts[0].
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
                // Copies the pieces as they were before this area was taken out, including what
                // the paint then overwrites, and leaves nothing outdated.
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
    // Each Copy notes changed tiles and marks canvas not plain.
    for (int i = 0; i < outdated.count; ++i) {
        Copy(newest, canvas, outdated.pieces[i]);
    }
    outdated.count = 0;
}

}  // namespace winlite::support
