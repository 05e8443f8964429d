// Drawing on Wayland: shared-memory buffers per window, never drawn while the
// compositor holds them. A paint draws into the buffer shown last when the
// compositor has let go of it, else into another one (a third is made when
// both are held, rather than waiting), brought up to date from the one shown
// last only where the paint does not draw over what changed since. EndPaint
// commits it with only the changed rectangle as damage.
//
// A repaint erases its whole client area and draws a curve of a small share
// of its pixels: each buffer remembers which pixels it has drawn on its plain
// background, so that erasing puts back those instead of filling every pixel.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "wayland/display.h"

namespace winlite::wayland {
namespace {

constexpr int kBytesPerPixel = 4;
// Beyond one mark per this many pixels, filling the buffer whole is about as
// quick as putting the marked pixels back one by one.
constexpr std::size_t kPixelsPerMark = 8;

bool IsEmpty(const RECT& rect)
{
    return rect.right <= rect.left || rect.bottom <= rect.top;
}

RECT Union(const RECT& a, const RECT& b)
{
    if (IsEmpty(a)) {
        return b;
    }
    if (IsEmpty(b)) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT Clipped(const RECT& rect, int width, int height)
{
    return Intersection(rect, RECT{0, 0, width, height});
}

bool IsWhole(const RECT& rect, const Buffer& buffer)
{
    return rect.left <= 0 && rect.top <= 0 && rect.right >= buffer.width &&
           rect.bottom >= buffer.height;
}

std::uint32_t* Row(const Buffer& buffer, LONG y)
{
    return buffer.pixels + static_cast<std::ptrdiff_t>(y) * buffer.width;
}

// A 0x00BBGGRR colour as an XRGB8888 pixel.
std::uint32_t PixelOf(COLORREF color)
{
    return ((color & 0xFFU) << 16) | (color & 0xFF00U) | ((color >> 16) & 0xFFU);
}

void BufferReleased(void* data, wl_buffer* /*buffer*/)
{
    static_cast<Buffer*>(data)->busy = false;
}

const wl_buffer_listener kBufferListener = {BufferReleased};

void FreeBuffer(Buffer& buffer)
{
    if (buffer.buffer != nullptr) {
        // Allowed while the compositor holds it: this memory is never reused.
        wl_buffer_destroy(buffer.buffer);
        munmap(buffer.pixels, buffer.bytes);
    }
    if (buffer.marks != nullptr) {
        munmap(buffer.marks, buffer.markCapacity * sizeof(std::uint32_t));
    }
    buffer = Buffer{};
}

// A buffer of the size in a memory file of its own, all black, stale
// everywhere; false when there is no memory.
bool CreateBuffer(Buffer& buffer, int width, int height)
{
    Connection& connection = TheConnection();
    const int stride = width * kBytesPerPixel;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int file = memfd_create("wyreno-buffer", MFD_CLOEXEC);
    if (file < 0) {
        return false;
    }
    if (ftruncate(file, static_cast<off_t>(bytes)) != 0) {
        close(file);
        return false;
    }
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory == MAP_FAILED) {
        close(file);
        return false;
    }
    wl_shm_pool* pool = wl_shm_create_pool(connection.shm, file, static_cast<int32_t>(bytes));
    buffer = Buffer{};
    buffer.buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(file);
    buffer.pixels = static_cast<std::uint32_t*>(memory);
    buffer.bytes = bytes;
    buffer.width = width;
    buffer.height = height;
    buffer.stale = RECT{0, 0, width, height};
    // Pages of the marks are only taken as they are written. Without them
    // every erase simply fills.
    const std::size_t capacity = bytes / kBytesPerPixel / kPixelsPerMark;
    void* marks = capacity > 0 ? mmap(nullptr, capacity * sizeof(std::uint32_t),
                                      PROT_READ | PROT_WRITE,
                                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                               : MAP_FAILED;
    if (marks != MAP_FAILED) {
        buffer.marks = static_cast<std::uint32_t*>(marks);
        buffer.markCapacity = capacity;
        buffer.plain = true;  // a new memory file is all zero: black
        buffer.background = 0;
    }
    // Releases go to their own queue, so that waiting for one runs nothing else.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer.buffer), connection.releases);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    return true;
}

void CopyRect(const Buffer& from, Buffer& to, const RECT& area)
{
    const RECT clipped = Clipped(area, std::min(from.width, to.width),
                                 std::min(from.height, to.height));
    if (IsEmpty(clipped)) {
        return;
    }
    const auto count = static_cast<std::size_t>(clipped.right - clipped.left);
    for (LONG y = clipped.top; y < clipped.bottom; ++y) {
        std::memcpy(Row(to, y) + clipped.left, Row(from, y) + clipped.left,
                    count * sizeof(std::uint32_t));
    }
    to.plain = false;  // its marks no longer tell what it holds
}

// Brings the buffer being painted up to date where the paint has not drawn
// over what it lacked.
void CatchUp(Window& window)
{
    if (window.behindCount == 0) {
        return;
    }
    const Buffer& front = window.buffers[window.front];
    Buffer& buffer = window.buffers[window.drawing];
    for (int i = 0; i < window.behindCount; ++i) {
        CopyRect(front, buffer, window.behind[i]);
    }
    window.behindCount = 0;
}

// Takes area out of what the buffer being painted lacks, which the paint is
// about to draw over; when the pieces left would be too many, copies them
// first instead.
void DrawingOver(Window& window, const RECT& area)
{
    RECT left[kBehindPieces];
    int count = 0;
    for (int i = 0; i < window.behindCount; ++i) {
        const RECT& piece = window.behind[i];
        const RECT common = Intersection(piece, area);
        RECT parts[4] = {piece, {}, {}, {}};
        int partCount = 1;
        if (!IsEmpty(common)) {
            // Above, below, then left and right of the common part.
            parts[0] = RECT{piece.left, piece.top, piece.right, common.top};
            parts[1] = RECT{piece.left, common.bottom, piece.right, piece.bottom};
            parts[2] = RECT{piece.left, common.top, common.left, common.bottom};
            parts[3] = RECT{common.right, common.top, piece.right, common.bottom};
            partCount = 4;
        }
        for (int p = 0; p < partCount; ++p) {
            if (IsEmpty(parts[p])) {
                continue;
            }
            if (count == kBehindPieces) {
                CatchUp(window);
                return;
            }
            left[count++] = parts[p];
        }
    }
    std::copy(left, left + count, window.behind);
    window.behindCount = count;
}

// The buffer a paint can draw into: the shown one when the compositor has
// let go of it (it is up to date), else another free one, else a new one,
// and only when all are held, waits for a release.
int ChooseBuffer(Window& window)
{
    Connection& connection = TheConnection();
    if (wl_display_dispatch_queue_pending(connection.display, connection.releases) < 0) {
        ConnectionLost();
    }
    for (;;) {
        if (window.front >= 0 && !window.buffers[window.front].busy) {
            return window.front;
        }
        int unmade = -1;
        for (int i = 0; i < kBuffers; ++i) {
            const Buffer& buffer = window.buffers[i];
            if (buffer.buffer != nullptr && !buffer.busy) {
                return i;
            }
            if (buffer.buffer == nullptr && unmade < 0) {
                unmade = i;
            }
        }
        if (unmade >= 0) {
            return unmade;
        }
        if (wl_display_dispatch_queue(connection.display, connection.releases) < 0) {
            ConnectionLost();
        }
    }
}

// The buffer this paint draws into, chosen at its first drawing, with what
// it lacks noted for CatchUp. Null when there is no memory.
Buffer* StartDrawing(Window& window)
{
    if (window.drawing >= 0) {
        return &window.buffers[window.drawing];
    }
    const int width = window.logicalWidth * window.scale;
    const int height = window.logicalHeight * window.scale;
    const int chosen = ChooseBuffer(window);
    Buffer& buffer = window.buffers[chosen];
    if (buffer.buffer == nullptr || buffer.width != width || buffer.height != height) {
        FreeBuffer(buffer);
        if (!CreateBuffer(buffer, width, height)) {
            return nullptr;
        }
    }
    window.behindCount = 0;
    if (chosen != window.front && window.front >= 0 && !IsEmpty(buffer.stale)) {
        const Buffer& front = window.buffers[window.front];
        if (front.width == width && front.height == height) {
            window.behind[0] = buffer.stale;
            window.behindCount = 1;
        }
    }
    buffer.stale = RECT{};
    window.drawing = chosen;
    window.damage = RECT{};
    return &buffer;
}

// Puts the background back at the marks inside area, keeping the others.
void EraseMarks(Buffer& buffer, const RECT& area)
{
    const std::uint32_t background = buffer.background;
    if (IsWhole(area, buffer)) {
        for (std::size_t i = 0; i < buffer.markCount; ++i) {
            buffer.pixels[buffer.marks[i]] = background;
        }
        buffer.markCount = 0;
        return;
    }
    const auto width = static_cast<std::uint32_t>(buffer.width);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < buffer.markCount; ++i) {
        const std::uint32_t offset = buffer.marks[i];
        const auto x = static_cast<LONG>(offset % width);
        const auto y = static_cast<LONG>(offset / width);
        if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
            buffer.pixels[offset] = background;
        } else {
            buffer.marks[kept++] = offset;
        }
    }
    buffer.markCount = kept;
}

}  // namespace

void FreeBuffers(Window& window)
{
    for (Buffer& buffer : window.buffers) {
        FreeBuffer(buffer);
    }
    window.front = -1;
    window.drawing = -1;
    window.behindCount = 0;
}

void WaylandDisplay::FillRectangle(core::DisplayWindow id, const RECT& area, COLORREF color)
{
    Window* window = WindowOf(id);
    Buffer* buffer = window != nullptr ? StartDrawing(*window) : nullptr;
    if (buffer == nullptr) {
        return;
    }
    const RECT clipped = Clipped(area, buffer->width, buffer->height);
    if (IsEmpty(clipped)) {
        return;
    }
    DrawingOver(*window, clipped);
    const std::uint32_t pixel = PixelOf(color);
    if (buffer->plain && pixel == buffer->background) {
        EraseMarks(*buffer, clipped);
    } else {
        for (LONG y = clipped.top; y < clipped.bottom; ++y) {
            std::uint32_t* row = Row(*buffer, y);
            std::fill(row + clipped.left, row + clipped.right, pixel);
        }
        const bool whole = IsWhole(clipped, *buffer);
        buffer->plain = whole && buffer->markCapacity > 0;
        buffer->background = pixel;
        buffer->markCount = 0;
    }
    window->damage = Union(window->damage, clipped);
}

void WaylandDisplay::DrawPoints(core::DisplayWindow id, const core::DisplayPoint* points,
                                int count, COLORREF color)
{
    Window* window = WindowOf(id);
    Buffer* buffer = window != nullptr ? StartDrawing(*window) : nullptr;
    if (buffer == nullptr) {
        return;
    }
    CatchUp(*window);
    const std::uint32_t pixel = PixelOf(color);
    const int width = buffer->width;
    const int height = buffer->height;
    // Marks only while they all fit; past that the next erase fills.
    const bool marking = buffer->plain && pixel != buffer->background &&
                         buffer->markCount + static_cast<std::size_t>(count) <=
                             buffer->markCapacity;
    if (pixel != buffer->background && !marking) {
        buffer->plain = false;
    }
    std::uint32_t* marks = buffer->marks + (marking ? buffer->markCount : 0);
    std::size_t marked = 0;
    RECT bounds = {width, height, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x;
        const int y = points[i].y;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            continue;
        }
        const auto offset = static_cast<std::uint32_t>(y * width + x);
        buffer->pixels[offset] = pixel;
        if (marking) {
            marks[marked++] = offset;
        }
        bounds.left = std::min(bounds.left, static_cast<LONG>(x));
        bounds.top = std::min(bounds.top, static_cast<LONG>(y));
        bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
    }
    buffer->markCount += marked;
    window->damage = Union(window->damage, bounds);
}

void WaylandDisplay::EndPaint(core::DisplayWindow id)
{
    Window* window = WindowOf(id);
    if (window == nullptr || window->drawing < 0) {
        return;
    }
    CatchUp(*window);
    Buffer& buffer = window->buffers[window->drawing];
    const RECT& damage = window->damage;
    if (window->committedScale != window->scale) {
        wl_surface_set_buffer_scale(window->surface, window->scale);
        window->committedScale = window->scale;
    }
    wl_surface_attach(window->surface, buffer.buffer, 0, 0);
    if (!IsEmpty(damage)) {
        wl_surface_damage_buffer(window->surface, damage.left, damage.top,
                                 damage.right - damage.left, damage.bottom - damage.top);
    }
    wl_surface_commit(window->surface);
    buffer.busy = true;
    for (Buffer& other : window->buffers) {
        if (&other != &buffer && other.buffer != nullptr) {
            other.stale = Union(other.stale, damage);
        }
    }
    window->front = window->drawing;
    window->drawing = -1;
    // Sent when the program next looks for events, as soon as it is idle.
}

}  // namespace winlite::wayland
