// Drawing on Wayland: shared-memory buffers per window, never drawn while the
// compositor holds them. A paint draws into the buffer shown last when the
// compositor has let go of it, else into another one (a third is made when
// both are held, rather than waiting), brought up to date from the one shown
// last only where the paint does not fill over what changed since. The
// picture of a paint is committed, with only the changed rectangle as damage,
// when the program next looks for events (or paints again), so that what it
// does right after the paint, such as setting its title, reaches the
// compositor before the picture. While it paints, what the compositor sends
// is read ahead, so that a flood of input never fills the connection.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstddef>

#include "viewporter-client-protocol.h"
#include "wayland/display.h"

namespace winlite::wayland {
namespace {

constexpr int kBytesPerPixel = 4;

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
        munmap(buffer.canvas.pixels, buffer.bytes);
    }
    if (buffer.canvas.marks != nullptr) {
        munmap(buffer.canvas.marks, buffer.canvas.markCapacity * sizeof(std::uint32_t));
    }
    buffer = Buffer{};
}

// Room for this many marks, or null. Its pages are
// only taken as they are written.
std::uint32_t* MapMarks(std::size_t capacity)
{
    if (capacity == 0) {
        return nullptr;
    }
    void* marks = mmap(nullptr, capacity * sizeof(std::uint32_t), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return marks != MAP_FAILED ? static_cast<std::uint32_t*>(marks) : nullptr;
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
    buffer.bytes = bytes;
    buffer.stale = RECT{0, 0, width, height};
    Canvas& canvas = buffer.canvas;
    canvas.pixels = static_cast<std::uint32_t*>(memory);
    canvas.width = width;
    canvas.height = height;
    const std::size_t capacity = support::MarkCapacityFor(width, height);
    canvas.marks = MapMarks(capacity);
    canvas.markCapacity = canvas.marks != nullptr ? capacity : 0;
    support::StartPlain(canvas, 0);  // a new memory file is all zero: black
    // Releases go to their own queue, so that waiting for one runs nothing else.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer.buffer), connection.releases);
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    return true;
}

// The buffer a paint can draw into: the shown one when the compositor has
// let go of it (it is up to date), else the free one shown most recently
// (the least to bring up to date, and the likeliest still in the cache),
// else a new one, and only when all are held, waits for a release.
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
        int latest = -1;
        int unmade = -1;
        for (int i = 0; i < kBuffers; ++i) {
            const Buffer& buffer = window.buffers[i];
            if (buffer.buffer != nullptr && !buffer.busy &&
                (latest < 0 || buffer.shown > window.buffers[latest].shown)) {
                latest = i;
            }
            if (buffer.buffer == nullptr && unmade < 0) {
                unmade = i;
            }
        }
        if (latest >= 0 || unmade >= 0) {
            return latest >= 0 ? latest : unmade;
        }
        if (wl_display_dispatch_queue(connection.display, connection.releases) < 0) {
            ConnectionLost();
        }
    }
}

// Sends the window's pending picture: at a fractional scale a buffer of
// scale 1 shown through a viewport of the window's logical size, at an
// integer one through the buffer scale.
void CommitPicture(Window& window)
{
    if (!window.commitPending) {
        return;
    }
    window.commitPending = false;
    const bool fractional = window.scale % kScaleUnit != 0 && window.viewport != nullptr;
    const int bufferScale = fractional ? 1 : std::max(1, window.scale / kScaleUnit);
    const int viewWidth = fractional ? window.logicalWidth : -1;
    const int viewHeight = fractional ? window.logicalHeight : -1;
    if (window.committedBufferScale != bufferScale) {
        wl_surface_set_buffer_scale(window.surface, bufferScale);
        window.committedBufferScale = bufferScale;
    }
    if (window.viewport != nullptr &&
        (window.committedViewWidth != viewWidth || window.committedViewHeight != viewHeight)) {
        wp_viewport_set_destination(window.viewport, viewWidth, viewHeight);
        window.committedViewWidth = viewWidth;
        window.committedViewHeight = viewHeight;
    }
    const Buffer& buffer = window.buffers[window.front];
    const RECT& damage = window.damage;
    wl_surface_attach(window.surface, buffer.buffer, 0, 0);
    if (!IsEmpty(damage)) {
        wl_surface_damage_buffer(window.surface, damage.left, damage.top,
                                 damage.right - damage.left, damage.bottom - damage.top);
    }
    wl_surface_commit(window.surface);
    window.damage = RECT{};
    // Sent at once: the compositor takes the new picture, and lets go of the
    // one before, while the program goes on (a full socket sends the rest
    // when the program next waits).
    wl_display_flush(TheConnection().display);
}

// The canvas this paint draws on, chosen at its first drawing, with what it
// lacks of the newest picture noted in the window's outdated pieces. Null
// when there is no memory.
Canvas* StartDrawing(Window& window)
{
    if (window.drawing >= 0) {
        return &window.buffers[window.drawing].canvas;
    }
    CommitPicture(window);
    ReadAhead();
    const int width = DeviceWidth(window);
    const int height = DeviceHeight(window);
    const int chosen = ChooseBuffer(window);
    Buffer& buffer = window.buffers[chosen];
    if (buffer.buffer == nullptr || buffer.canvas.width != width ||
        buffer.canvas.height != height) {
        FreeBuffer(buffer);
        if (!CreateBuffer(buffer, width, height)) {
            return nullptr;
        }
    }
    window.outdated = Outdated{};
    if (chosen != window.front && window.front >= 0 && !IsEmpty(buffer.stale)) {
        const Canvas& newest = window.buffers[window.front].canvas;
        if (newest.width == width && newest.height == height) {
            window.outdated.pieces[0] = buffer.stale;
            window.outdated.count = 1;
        }
    }
    buffer.stale = RECT{};
    window.drawing = chosen;
    window.damage = RECT{};
    return &buffer.canvas;
}

// Brings the canvas being painted up to date where the paint has not filled.
void CatchUp(Window& window)
{
    if (window.outdated.count > 0) {
        support::CatchUp(window.outdated, window.buffers[window.front].canvas,
                         window.buffers[window.drawing].canvas);
    }
}

}  // namespace

void FreeBuffers(Window& window)
{
    for (Buffer& buffer : window.buffers) {
        FreeBuffer(buffer);
    }
    window.front = -1;
    window.drawing = -1;
    window.outdated = Outdated{};
}

void WaylandDisplay::FillRectangle(core::DisplayWindow id, const RECT& area, COLORREF color)
{
    Window* window = WindowOf(id);
    Canvas* canvas = window != nullptr ? StartDrawing(*window) : nullptr;
    if (canvas == nullptr) {
        return;
    }
    const RECT inside = IntersectionOf(area, RECT{0, 0, canvas->width, canvas->height});
    if (IsEmpty(inside)) {
        return;
    }
    if (window->outdated.count > 0) {
        support::FillingOver(window->outdated, inside, window->buffers[window->front].canvas,
                             *canvas);
    }
    support::Fill(*canvas, inside, PixelOf(color));
    window->damage = UnionOf(window->damage, inside);
}

void WaylandDisplay::DrawPoints(core::DisplayWindow id, const core::DisplayPoint* points,
                                int count, COLORREF color)
{
    Window* window = WindowOf(id);
    Canvas* canvas = window != nullptr ? StartDrawing(*window) : nullptr;
    if (canvas == nullptr) {
        return;
    }
    CatchUp(*window);
    window->damage =
        UnionOf(window->damage, support::Draw(*canvas, points, count, PixelOf(color)));
    ReadAhead();
}

void WaylandDisplay::EndPaint(core::DisplayWindow id)
{
    Window* window = WindowOf(id);
    if (window == nullptr || window->drawing < 0) {
        return;
    }
    CatchUp(*window);
    Buffer& buffer = window->buffers[window->drawing];
    // From here the buffer counts as shown: it is committed before anything
    // else is drawn in this window.
    buffer.busy = true;
    buffer.shown = ++window->commits;
    for (Buffer& other : window->buffers) {
        if (&other != &buffer && other.buffer != nullptr) {
            other.stale = UnionOf(other.stale, window->damage);
        }
    }
    window->front = window->drawing;
    window->drawing = -1;
    window->commitPending = true;
    ReadAhead();
}

void CommitPictures()
{
    for (Window& window : TheConnection().windows) {
        if (window.used) {
            CommitPicture(window);
        }
    }
}

}  // namespace winlite::wayland
