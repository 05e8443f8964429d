// Drawing on Wayland: two shared-memory buffers per window. A paint draws
// into one the compositor does not hold, brought up to date first where the
// paint does not cover what changed since it was last shown, and EndPaint
// commits it with only the changed rectangle as damage.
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

bool Contains(const RECT& outer, const RECT& inner)
{
    return IsEmpty(inner) || (outer.left <= inner.left && outer.top <= inner.top &&
                              outer.right >= inner.right && outer.bottom >= inner.bottom);
}

RECT Clipped(const RECT& rect, int width, int height)
{
    return RECT{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
                std::min(rect.right, static_cast<LONG>(width)),
                std::min(rect.bottom, static_cast<LONG>(height))};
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
    buffer = Buffer{};
}

// A buffer of the size in a memory file of its own; false when there is no memory.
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
}

// Chooses the buffer this paint draws into and brings it up to date outside
// covered, the area the paint will draw over anyway. Null when no memory.
Buffer* StartDrawing(Window& window, const RECT& covered)
{
    if (window.drawing >= 0) {
        return &window.buffers[window.drawing];
    }
    Connection& connection = TheConnection();
    if (wl_display_dispatch_queue_pending(connection.display, connection.releases) < 0) {
        ConnectionLost();
    }
    const int width = window.logicalWidth * window.scale;
    const int height = window.logicalHeight * window.scale;
    // The shown buffer when the compositor has let go of it (it is up to
    // date), else the other one, waiting for a release when both are held.
    int chosen = -1;
    while (chosen < 0) {
        if (window.front >= 0 && !window.buffers[window.front].busy) {
            chosen = window.front;
        } else if (!window.buffers[window.front < 0 ? 0 : 1 - window.front].busy) {
            chosen = window.front < 0 ? 0 : 1 - window.front;
        } else if (wl_display_dispatch_queue(connection.display, connection.releases) < 0) {
            ConnectionLost();
        }
    }
    Buffer& buffer = window.buffers[chosen];
    if (buffer.buffer == nullptr || buffer.width != width || buffer.height != height) {
        FreeBuffer(buffer);
        if (!CreateBuffer(buffer, width, height)) {
            return nullptr;
        }
    }
    const RECT whole{0, 0, width, height};
    const RECT stale = buffer.fresh ? whole : buffer.stale;
    if (!Contains(covered, stale) && chosen != window.front && window.front >= 0) {
        const Buffer& front = window.buffers[window.front];
        if (front.width == width && front.height == height) {
            CopyRect(front, buffer, stale);
        }
    }
    buffer.stale = RECT{};
    buffer.fresh = false;
    window.drawing = chosen;
    window.damage = RECT{};
    return &buffer;
}

}  // namespace

void FreeBuffers(Window& window)
{
    for (Buffer& buffer : window.buffers) {
        FreeBuffer(buffer);
    }
    window.front = -1;
    window.drawing = -1;
}

void WaylandDisplay::FillRectangle(core::DisplayWindow id, const RECT& area, COLORREF color)
{
    Window* window = WindowOf(id);
    Buffer* buffer = window != nullptr ? StartDrawing(*window, area) : nullptr;
    if (buffer == nullptr) {
        return;
    }
    const RECT clipped = Clipped(area, buffer->width, buffer->height);
    if (IsEmpty(clipped)) {
        return;
    }
    const std::uint32_t pixel = PixelOf(color);
    for (LONG y = clipped.top; y < clipped.bottom; ++y) {
        std::uint32_t* row = Row(*buffer, y);
        std::fill(row + clipped.left, row + clipped.right, pixel);
    }
    window->damage = Union(window->damage, clipped);
}

void WaylandDisplay::DrawPoints(core::DisplayWindow id, const core::DisplayPoint* points,
                                int count, COLORREF color)
{
    Window* window = WindowOf(id);
    Buffer* buffer = window != nullptr ? StartDrawing(*window, RECT{}) : nullptr;
    if (buffer == nullptr) {
        return;
    }
    const std::uint32_t pixel = PixelOf(color);
    const int width = buffer->width;
    const int height = buffer->height;
    RECT bounds = {width, height, 0, 0};
    for (int i = 0; i < count; ++i) {
        const int x = points[i].x;
        const int y = points[i].y;
        if (x < 0 || y < 0 || x >= width || y >= height) {
            continue;
        }
        buffer->pixels[y * width + x] = pixel;
        bounds.left = std::min(bounds.left, static_cast<LONG>(x));
        bounds.top = std::min(bounds.top, static_cast<LONG>(y));
        bounds.right = std::max(bounds.right, static_cast<LONG>(x + 1));
        bounds.bottom = std::max(bounds.bottom, static_cast<LONG>(y + 1));
    }
    window->damage = Union(window->damage, bounds);
}

void WaylandDisplay::EndPaint(core::DisplayWindow id)
{
    Window* window = WindowOf(id);
    if (window == nullptr || window->drawing < 0) {
        return;
    }
    Buffer& buffer = window->buffers[window->drawing];
    Buffer& other = window->buffers[1 - window->drawing];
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
    other.stale = Union(other.stale, damage);
    window->front = window->drawing;
    window->drawing = -1;
    // Sent when the program next looks for events, as soon as it is idle.
}

}  // namespace winlite::wayland
