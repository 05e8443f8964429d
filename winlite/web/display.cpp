#include "web/display.h"

#include <algorithm>
#include <cstring>

#include "web/imports.h"

namespace winlite::web {
namespace {

// The page has one canvas, so one window at a time.
constexpr core::DisplayWindow kCanvasWindow = 1;
constexpr std::uint32_t kOpaque = 0xFF000000U;
using support::kTileSide;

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
    canvas_.width = 0;
    canvas_.height = 0;
    pixels_.reset();
    Forget();
}

void WebDisplay::SetTitle(core::DisplayWindow /*window*/, const char* title)
{
    winlite_web_set_title(title, static_cast<int>(std::strlen(title)));
}

void WebDisplay::FillRectangle(core::DisplayWindow /*window*/, const RECT& area, COLORREF color)
{
    support::Fill(canvas_, area, PixelOf(color));
}

void WebDisplay::DrawPoints(core::DisplayWindow /*window*/, const core::DisplayPoint* points,
                            int count, COLORREF color)
{
    support::Draw(canvas_, points, count, PixelOf(color));
}

// Puts the changed tiles on the canvas, each tile row's runs of them in one
// piece, and clears them.
void WebDisplay::EndPaint(core::DisplayWindow /*window*/)
{
    const int width = canvas_.width;
    const int height = canvas_.height;
    const int columns = canvas_.tileColumns;
    for (int row = 0; row < tileRows_; ++row) {
        std::uint8_t* tiles = changedTiles_.get() + static_cast<std::size_t>(row) * columns;
        for (int column = 0; column < columns; ++column) {
            const int first = column;
            while (column < columns && tiles[column] != 0) {
                tiles[column] = 0;
                ++column;
            }
            if (column > first) {
                winlite_web_present(canvas_.pixels, width, height, first * kTileSide,
                                    row * kTileSide, std::min(column * kTileSide, width),
                                    std::min((row + 1) * kTileSide, height));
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
            core::OnExposed(kCanvasWindow, RECT{0, 0, canvas_.width, canvas_.height});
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
    if (placed.width == canvas_.width && placed.height == canvas_.height) {
        winlite_web_place_canvas(placed.left, placed.top, placed.width, placed.height);
        return;
    }
    Place(placed);
    core::OnResized(kCanvasWindow, placed.width, placed.height);
    core::OnExposed(kCanvasWindow, RECT{0, 0, placed.width, placed.height});
}

void WebDisplay::Place(const Placement& placed)
{
    canvas_.width = placed.width;
    canvas_.height = placed.height;
    winlite_web_place_canvas(placed.left, placed.top, placed.width, placed.height);
    // Left unset: the core exposes the whole new client area, and only
    // painted parts are ever put on the canvas.
    const std::size_t count =
        static_cast<std::size_t>(placed.width) * static_cast<std::size_t>(placed.height);
    pixels_.reset(new std::uint32_t[count]);
    Forget();  // neither the new buffer nor the cleared canvas holds a known colour
}

// Forgets what the buffer holds and what changed in it, for a new buffer or none.
void WebDisplay::Forget()
{
    const int width = canvas_.width;
    const int height = canvas_.height;
    const int columns = support::TilesFor(width);
    tileRows_ = support::TilesFor(height);
    changedTiles_.reset(new std::uint8_t[static_cast<std::size_t>(columns) * tileRows_]());
    const std::size_t capacity = support::MarkCapacityFor(width, height);
    marks_.reset(capacity > 0 ? new std::uint32_t[capacity] : nullptr);
    canvas_ = support::Canvas{};
    canvas_.pixels = pixels_.get();
    canvas_.width = width;
    canvas_.height = height;
    canvas_.marks = marks_.get();
    canvas_.markCapacity = capacity;
    canvas_.changedTiles = changedTiles_.get();
    canvas_.tileColumns = columns;
}

}  // namespace winlite::web
