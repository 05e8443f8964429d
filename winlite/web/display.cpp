#include "web/display.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "web/imports.h"

namespace winlite::web {
namespace {

// The page has one canvas, so one window at a time.
constexpr core::DisplayWindow kCanvasWindow = 1;
constexpr std::uint32_t kOpaque = 0xFF000000U;
// Tiles of 64 x 64 pixels: small enough that a curve's tiles leave out most
// of the rectangle around it, large enough that a paint puts them on the
// canvas in a few dozen pieces.
constexpr int kTileShift = 6;
constexpr int kTileSide = 1 << kTileShift;
// The drawn points are kept while they are at most this share of the
// client's pixels; beyond it erasing the drawn rectangle costs about as much.
constexpr int kKeptPointsPerPixel = 4;  // one point per this many pixels

// A 0x00BBGGRR colour as the buffer's pixel: bytes R, G, B, A in memory.
std::uint32_t PixelOf(COLORREF color)
{
    return kOpaque | (color & 0x00FFFFFFU);
}

WorkArea MeasuredWorkArea()
{
    WorkArea work = {};
    winlite_web_work_area(&work.width, &work.height, &work.ratio);
    return WorkArea{std::max(work.width, 0), std::max(work.height, 0),
                    work.ratio > 0 ? work.ratio : kWebRatioOne};
}

}  // namespace

core::OpenedWindow WebDisplay::Open(const core::WindowDescription& window)
{
    if (open_) {
        return {core::kNoDisplayWindow, 0, 0, false};
    }
    // The client area is the size the program asked for, in device pixels
    // at the present ratio, fitted into the page.
    work_ = MeasuredWorkArea();
    askedWidth_ = AskedSize(window.clientWidth, work_.width);
    askedHeight_ = AskedSize(window.clientHeight, work_.height);
    askedRatio_ = work_.ratio;
    winlite_web_open();
    SetTitle(kCanvasWindow, window.title);
    if (window.icon != nullptr) {
        winlite_web_set_icon(window.icon->file, static_cast<int>(window.icon->fileSize));
    }
    open_ = true;
    visible_ = false;
    screenChangePending_ = false;
    const Placement placed = Fit(askedWidth_, askedHeight_, askedRatio_, work_);
    Place(placed);
    return {kCanvasWindow, placed.width, placed.height, false};
}

void WebDisplay::Show(core::DisplayWindow /*window*/, core::ShowState state, bool /*wasShown*/)
{
    // A page cannot be minimised or maximised: anything but hiding shows the canvas.
    const bool visible = state != core::ShowState::Hidden;
    if (!open_ || visible == visible_) {
        return;
    }
    visible_ = visible;
    winlite_web_show(visible ? 1 : 0);
    screenChangePending_ = true;  // told to the core at the next Poll, as an event
}

void WebDisplay::Destroy(core::DisplayWindow /*window*/)
{
    winlite_web_close();
    open_ = false;
    visible_ = false;
    screenChangePending_ = false;
    width_ = 0;
    height_ = 0;
    pixels_.reset();
    Forget();
}

void WebDisplay::SetTitle(core::DisplayWindow /*window*/, const char* title)
{
    winlite_web_set_title(title, static_cast<int>(std::strlen(title)));
}

void WebDisplay::FillRectangle(core::DisplayWindow /*window*/, const RECT& area, COLORREF color)
{
    const std::uint32_t pixel = PixelOf(color);
    const bool whole = area.left <= 0 && area.top <= 0 && area.right >= width_ && area.bottom >= height_;
    // Filling with the colour that already lies outside the drawn rectangle
    // changes only what lies inside, and where the drawn points are known,
    // only those.
    const bool same = uniform_ && pixel == uniformPixel_;
    if (same && pointsKnown_) {
        ErasePoints(area);
    } else {
        const RECT fill = same ? core::IntersectionOf(area, drawn_) : area;
        for (LONG y = fill.top; y < fill.bottom; ++y) {
            std::uint32_t* row = pixels_.get() + static_cast<std::size_t>(y) * width_;
            std::fill(row + fill.left, row + fill.right, pixel);
        }
        if (!core::IsEmpty(fill)) {
            Touch(fill);
        }
    }
    if (whole) {
        uniform_ = true;
        uniformPixel_ = pixel;
        drawn_ = {};
        pointsKnown_ = true;
        drawnCount_ = 0;
    } else if (!same && uniform_) {
        drawn_ = core::UnionOf(drawn_, area);
        pointsKnown_ = false;  // the filled area is no list of points
        drawnCount_ = 0;
    }
}

void WebDisplay::DrawPoints(core::DisplayWindow /*window*/, const core::DisplayPoint* points,
                            int count, COLORREF color)
{
    const std::uint32_t pixel = PixelOf(color);
    int left = points[0].x;
    int right = points[0].x;
    int top = points[0].y;
    int bottom = points[0].y;
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x;
        const int y = points[i].y;
        pixels_[static_cast<std::size_t>(y) * width_ + x] = pixel;
        TouchPoint(x, y);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    const RECT bounds{left, top, right + 1, bottom + 1};
    drawn_ = core::UnionOf(drawn_, bounds);
    if (pointsKnown_) {
        const std::size_t limit =
            static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) / kKeptPointsPerPixel;
        if (drawnCount_ + static_cast<std::size_t>(count) <= limit) {
            KeepPoints(points, count);
        } else {
            pointsKnown_ = false;  // too many: erasing falls back to the drawn rectangle
            drawnCount_ = 0;
        }
    }
}

// Puts the changed tiles on the canvas, each tile row's runs of them in one
// piece, and clears them.
void WebDisplay::EndPaint(core::DisplayWindow /*window*/)
{
    for (int row = 0; row < tileRows_; ++row) {
        std::uint8_t* tiles = changedTiles_.get() + static_cast<std::size_t>(row) * tileColumns_;
        for (int column = 0; column < tileColumns_; ++column) {
            const int first = column;
            while (column < tileColumns_ && tiles[column] != 0) {
                tiles[column] = 0;
                ++column;
            }
            if (column > first) {
                winlite_web_present(pixels_.get(), width_, height_, first * kTileSide, row * kTileSide,
                                    std::min(column * kTileSide, width_),
                                    std::min((row + 1) * kTileSide, height_));
            }
        }
    }
}

core::ScreenFacts WebDisplay::Screen()
{
    // The part of the page the window may take is the whole screen and its
    // work area, in device pixels; the canvas is the client area, without a
    // frame or caption.
    const WorkArea work = open_ ? work_ : MeasuredWorkArea();
    return core::ScreenFacts{work.width, work.height, RECT{0, 0, work.width, work.height},
                             core::FrameSize{}};
}

bool WebDisplay::Poll()
{
    if (screenChangePending_) {
        screenChangePending_ = false;
        core::OnScreenChanged(kCanvasWindow, visible_);
        if (visible_) {
            core::OnExposed(kCanvasWindow, RECT{0, 0, width_, height_});
        }
        return true;
    }
    WebEvent event = {};
    if (winlite_web_next_event(&event) == 0) {
        return false;
    }
    const std::int32_t* values = event.values;
    switch (event.kind) {
    case kWebEventKey: {
        core::KeyEvent key = {};
        key.virtualKey = static_cast<UINT>(values[0]);
        key.scanCode = static_cast<UINT>(values[1] & 0xFF);
        key.extended = (values[1] & kWebKeyExtended) != 0;
        key.pressed = (values[2] & kWebKeyPressed) != 0;
        key.alt = (values[2] & kWebKeyAlt) != 0;
        key.control = (values[2] & kWebKeyControl) != 0;
        key.time = static_cast<DWORD>(values[3]);
        core::OnKey(kCanvasWindow, key);
        break;
    }
    case kWebEventResized: {
        work_ = WorkArea{std::max(values[0], 0), std::max(values[1], 0),
                         values[2] > 0 ? values[2] : kWebRatioOne};
        if (open_) {
            Refit();
        }
        break;
    }
    case kWebEventFocusLost:
        core::OnFocusLost(kCanvasWindow);
        break;
    default:
        break;
    }
    return true;
}

bool WebDisplay::Wait()
{
    // Without a window no browser event reaches the program any more.
    if (!open_) {
        return Poll();
    }
    while (!Poll()) {
        winlite_web_wait();
    }
    return true;
}

// The page changed: the window is fitted into it again. A new size is a
// resize and clears the canvas; a new place alone keeps the picture.
void WebDisplay::Refit()
{
    const Placement placed = Fit(askedWidth_, askedHeight_, askedRatio_, work_);
    if (placed.width == width_ && placed.height == height_) {
        winlite_web_place_canvas(placed.left, placed.top, placed.width, placed.height);
        return;
    }
    Place(placed);
    core::OnResized(kCanvasWindow, placed.width, placed.height);
    core::OnExposed(kCanvasWindow, RECT{0, 0, placed.width, placed.height});
}

void WebDisplay::Place(const Placement& placed)
{
    const int width = placed.width;
    const int height = placed.height;
    width_ = width;
    height_ = height;
    winlite_web_place_canvas(placed.left, placed.top, width, height);
    // Left unset: the core exposes the whole new client area, and only
    // painted parts are ever put on the canvas.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels_.reset(new std::uint32_t[count]);
    Forget();  // neither the new buffer nor the cleared canvas holds a known colour
}

// Forgets what the buffer holds and what changed in it, for a new buffer or none.
void WebDisplay::Forget()
{
    tileColumns_ = (width_ + kTileSide - 1) >> kTileShift;
    tileRows_ = (height_ + kTileSide - 1) >> kTileShift;
    const std::size_t tiles = static_cast<std::size_t>(tileColumns_) * tileRows_;
    changedTiles_.reset(new std::uint8_t[tiles]());
    uniform_ = false;
    drawn_ = {};
    pointsKnown_ = false;
    drawnCount_ = 0;
}

// Marks the tiles of an area inside the client as changed.
void WebDisplay::Touch(const RECT& area)
{
    const int first = area.left >> kTileShift;
    const int last = (area.right - 1) >> kTileShift;
    for (int row = area.top >> kTileShift; row <= (area.bottom - 1) >> kTileShift; ++row) {
        std::uint8_t* tiles = changedTiles_.get() + static_cast<std::size_t>(row) * tileColumns_;
        std::fill(tiles + first, tiles + last + 1, 1);
    }
}

void WebDisplay::TouchPoint(int x, int y)
{
    changedTiles_[static_cast<std::size_t>(y >> kTileShift) * tileColumns_ + (x >> kTileShift)] = 1;
}

// Adds points to the drawn points, with room for more to come.
void WebDisplay::KeepPoints(const core::DisplayPoint* points, int count)
{
    const std::size_t needed = drawnCount_ + static_cast<std::size_t>(count);
    if (needed > drawnCapacity_) {
        const std::size_t capacity = std::max(needed, 2 * drawnCapacity_);
        std::unique_ptr<core::DisplayPoint[]> grown(new core::DisplayPoint[capacity]);
        std::copy(drawnPoints_.get(), drawnPoints_.get() + drawnCount_, grown.get());
        drawnPoints_ = std::move(grown);
        drawnCapacity_ = capacity;
    }
    std::copy(points, points + count, drawnPoints_.get() + drawnCount_);
    drawnCount_ = needed;
}

// Sets the drawn points inside the area back to the uniform colour and
// forgets them; those outside it stay drawn.
void WebDisplay::ErasePoints(const RECT& area)
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < drawnCount_; ++i) {
        const core::DisplayPoint point = drawnPoints_[i];
        const int x = point.x;
        const int y = point.y;
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            pixels_[static_cast<std::size_t>(y) * width_ + x] = uniformPixel_;
            TouchPoint(x, y);
        } else {
            drawnPoints_[kept++] = point;
        }
    }
    drawnCount_ = kept;
    if (kept == 0) {
        drawn_ = {};
    }
}

}  // namespace winlite::web
