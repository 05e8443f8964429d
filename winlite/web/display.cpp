#include "web/display.h"

#include <algorithm>
#include <cstring>

#include "web/imports.h"

namespace winlite::web {
namespace {

// The page has one canvas, so one window at a time.
constexpr core::DisplayWindow kCanvasWindow = 1;
constexpr std::uint32_t kOpaque = 0xFF000000U;

// A 0x00BBGGRR colour as the buffer's pixel: bytes R, G, B, A in memory.
std::uint32_t PixelOf(COLORREF color)
{
    return kOpaque | (color & 0x00FFFFFFU);
}

void ClientSize(int* width, int* height)
{
    winlite_web_client_size(width, height);
    *width = std::max(*width, 0);
    *height = std::max(*height, 0);
}

}  // namespace

core::OpenedWindow WebDisplay::Open(const core::WindowDescription& window)
{
    if (open_) {
        return {core::kNoDisplayWindow, 0, 0, false};
    }
    // The client area is the canvas as the page lays it out, in device
    // pixels, whatever size the program asked for.
    int width = 0;
    int height = 0;
    ClientSize(&width, &height);
    winlite_web_open();
    SetTitle(kCanvasWindow, window.title);
    if (window.icon != nullptr) {
        winlite_web_set_icon(window.icon->file, static_cast<int>(window.icon->fileSize));
    }
    open_ = true;
    visible_ = false;
    screenChangePending_ = false;
    Resize(width, height);
    return {kCanvasWindow, width, height, false};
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
}

void WebDisplay::SetTitle(core::DisplayWindow /*window*/, const char* title)
{
    winlite_web_set_title(title, static_cast<int>(std::strlen(title)));
}

void WebDisplay::FillRectangle(core::DisplayWindow /*window*/, const RECT& area, COLORREF color)
{
    const std::uint32_t pixel = PixelOf(color);
    for (LONG y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = pixels_.get() + static_cast<std::size_t>(y) * width_;
        std::fill(row + area.left, row + area.right, pixel);
    }
    Touch(area);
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
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    Touch(RECT{left, top, right + 1, bottom + 1});
}

void WebDisplay::EndPaint(core::DisplayWindow /*window*/)
{
    if (!core::IsEmpty(changed_)) {
        winlite_web_present(pixels_.get(), width_, height_, changed_.left, changed_.top,
                            changed_.right, changed_.bottom);
    }
    changed_ = {};
}

core::ScreenFacts WebDisplay::Screen()
{
    // The canvas's place on the page is the whole screen and its work area,
    // in device pixels; the canvas is the client area, without a frame or
    // caption.
    int width = 0;
    int height = 0;
    ClientSize(&width, &height);
    return core::ScreenFacts{width, height, RECT{0, 0, width, height}, core::FrameSize{}};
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
        const int width = std::max(values[0], 0);
        const int height = std::max(values[1], 0);
        if (open_ && (width != width_ || height != height_)) {
            Resize(width, height);
            core::OnResized(kCanvasWindow, width, height);
            // Resizing a canvas clears it: all of it must be drawn again.
            core::OnExposed(kCanvasWindow, RECT{0, 0, width, height});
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

void WebDisplay::Resize(int width, int height)
{
    width_ = width;
    height_ = height;
    winlite_web_size_canvas(width, height);
    // Left unset: the core exposes the whole new client area, and only
    // painted parts are ever put on the canvas.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    pixels_.reset(new std::uint32_t[count]);
    changed_ = {};
}

void WebDisplay::Touch(const RECT& area)
{
    changed_ = core::IsEmpty(changed_) ? area : core::UnionOf(changed_, area);
}

}  // namespace winlite::web
