// Waiting for the compositor and for the key-repeat timer: the events
// themselves reach the core from their listeners.
#include <poll.h>
#include <wayland-client.h>

#include <cerrno>

#include "wayland/display.h"

namespace winlite::wayland {
namespace {

// Sends what waits to be sent; the compositor reads it while we wait.
void Flush(wl_display* display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN) {
            ConnectionLost();
        }
        pollfd writable = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&writable, 1, -1);
    }
}

// Reads and handles what has arrived, waiting up to timeout milliseconds
// (-1: for ever) for the compositor or the repeat timer; true when anything
// was handled.
bool Dispatch(int timeout)
{
    Connection& connection = TheConnection();
    wl_display* display = connection.display;
    CommitPictures();
    int handled = 0;
    while (wl_display_prepare_read(display) != 0) {
        const int count = wl_display_dispatch_pending(display);
        if (count < 0) {
            ConnectionLost();
        }
        handled += count;
    }
    if (handled > 0) {
        wl_display_cancel_read(display);
        return true;
    }
    Flush(display);
    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0},
                     {connection.repeatTimer, POLLIN, 0}};
    const nfds_t count = connection.repeatTimer >= 0 ? 2 : 1;
    if (poll(fds, count, timeout) < 0 && errno != EINTR) {
        wl_display_cancel_read(display);
        ConnectionLost();
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
        if (wl_display_read_events(display) < 0) {
            ConnectionLost();
        }
        ReadAhead();
    } else {
        wl_display_cancel_read(display);
    }
    const int dispatched = wl_display_dispatch_pending(display);
    if (dispatched < 0) {
        ConnectionLost();
    }
    bool any = dispatched > 0;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
        OnRepeatTimer();
        any = true;
    }
    return any;
}

}  // namespace

void ReadAhead()
{
    Connection& connection = TheConnection();
    wl_display* display = connection.display;
    // libwayland reads at most its own small buffer at a time: read until
    // the socket is empty, so that the compositor's side never fills.
    for (;;) {
        // Reading needs an empty queue to read for: the releases' queue,
        // whose events are handled here (they only mark buffers free).
        while (wl_display_prepare_read_queue(display, connection.releases) != 0) {
            if (wl_display_dispatch_queue_pending(display, connection.releases) < 0) {
                ConnectionLost();
            }
        }
        pollfd readable = {wl_display_get_fd(display), POLLIN, 0};
        if (poll(&readable, 1, 0) <= 0 || (readable.revents & (POLLIN | POLLERR | POLLHUP)) == 0) {
            wl_display_cancel_read(display);
            return;
        }
        if (wl_display_read_events(display) < 0) {
            ConnectionLost();
        }
    }
}

bool WaylandDisplay::Poll()
{
    return Dispatch(0);
}

bool WaylandDisplay::Wait()
{
    while (!Dispatch(-1)) {
    }
    return true;
}

}  // namespace winlite::wayland
