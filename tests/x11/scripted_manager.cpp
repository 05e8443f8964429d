/*
 * Acts as a minimal window manager with its own connection and thread. It redirects map and
 * configure requests on the root, reparents each mapped window into a plain frame window, and
 * publishes _NET_FRAME_EXTENTS on the client and _NET_CLIENT_LIST on the root. The Script chooses
 * the frame extents, whether zero extents are told first and the real ones about 5 ms later, and
 * whether tall windows are cut to the screen's height. The constructor prepares the root's
 * properties before the thread starts. From then on, only Run touches the connection, through a
 * Frames object, until the destructor stops the thread and closes the display.
 */
#include "scripted_manager.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace x11test {
namespace {

using Clock = std::chrono::steady_clock;

// How long the frame told first lasts, as awesome's does: its title bar
// comes a moment after it has framed the window.
constexpr std::chrono::milliseconds kRealFrameAfter{5};
constexpr int kPollMilliseconds = 10;  // how soon a stop request is seen

struct Framed {
    Window client;
    Window frame;
    FrameExtents extents;
    Clock::time_point realFrameDue;  // when the real frame comes, if it has not yet
    // Set only under zeroFirst and only for windows that are not docks; GiveRealFrames clears it
    // once the real extents have been applied.
    bool realFramePending;
};

Atom AtomOf(Display* display, const char* name)
{
    return XInternAtom(display, name, False);
}

void SetLongs(Display* display, Window window, const char* property, Atom type,
              const std::vector<long>& values)
{
    XChangeProperty(display, window, AtomOf(display, property), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()),
                    static_cast<int>(values.size()));
}

bool IsDock(Display* display, Window window)
{
    // Any of the window's types equal to the dock type counts; a window with no type property is
    // not a dock.
    const Atom dock = AtomOf(display, "_NET_WM_WINDOW_TYPE_DOCK");
    for (const long type : ReadLongs(display, window, "_NET_WM_WINDOW_TYPE")) {
        if (static_cast<Atom>(type) == dock) {
            return true;
        }
    }
    return false;
}

// The whole state of the scripted manager, used by its thread alone.
class Frames {
public:
    Frames(Display* display, const Script& script)
        : display_(display), real_(script.frame), zeroFirst_(script.zeroFirst),
          fitsToTheScreen_(script.fitsToTheScreen)
    {
    }

    void Map(Window client)
    {
        // A window that is already framed is just mapped again, and no second frame is made.
        if (Find(client) != nullptr) {
            XMapWindow(display_, client);
            return;
        }
        XWindowAttributes attributes = {};
        // A window whose attributes cannot be read is left unmapped and unframed.
        if (XGetWindowAttributes(display_, client, &attributes) == 0) {
            return;
        }
        const bool dock = IsDock(display_, client);
        const FrameExtents none = {0, 0, 0, 0};
        // Docks always get zero extents. Other windows get zero extents first under zeroFirst and
        // the script's extents otherwise.
        const FrameExtents extents = dock || zeroFirst_ ? none : real_;
        // The frame sits where the client was and is larger by the extents. A 400x400 client with
        // left 2, right 2, top 20 and bottom 2 gets a 404x422 frame.
        const Window frame = XCreateSimpleWindow(
            display_, DefaultRootWindow(display_), attributes.x, attributes.y,
            static_cast<unsigned>(attributes.width + extents.left + extents.right),
            static_cast<unsigned>(attributes.height + extents.top + extents.bottom), 0, 0, 0);
        // Selecting redirect on the frame makes the client's own configure requests come back
        // here, and the notify mask brings its DestroyNotify.
        XSelectInput(display_, frame, SubstructureRedirectMask | SubstructureNotifyMask);
        // With the client in the save-set, the X server reparents it back out of the frame if this
        // connection closes.
        XAddToSaveSet(display_, client);
        XSetWindowBorderWidth(display_, client, 0);
        // The extents are set before the reparent, so they are already on the client when it is
        // reparented.
        Tell(client, extents);
        XReparentWindow(display_, client, frame, extents.left, extents.top);
        XMapWindow(display_, client);
        XMapWindow(display_, frame);
        framed_.push_back(Framed{client, frame, extents, Clock::now() + kRealFrameAfter,
                                 zeroFirst_ && !dock});
        // Docks never enter _NET_CLIENT_LIST.
        if (!dock) {
            listed_.push_back(static_cast<long>(client));
            SetLongs(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW,
                     listed_);
        }
        // Uses the whole screen's height, not a monitor's. With a 1080-pixel screen and extents
        // top 20 and bottom 2, a 1200-pixel client is cut to 1058.
        const int fitting =
            DisplayHeight(display_, DefaultScreen(display_)) - extents.top - extents.bottom;
        if (fitsToTheScreen_ && !dock && attributes.height > fitting) {
            Place(framed_.back(), attributes.x, attributes.y, attributes.width, fitting);
        }
        XFlush(display_);
    }

    // A window asks for a place or size: the frame goes where it asks, and
    // grows or shrinks with it.
    void Configure(const XConfigureRequestEvent& request)
    {
        Framed* framed = Find(request.window);
        if (framed == nullptr) {
            // A window that was never framed gets exactly the fields it asked for among position,
            // size and border; other fields in value_mask are ignored.
            XWindowChanges changes = {};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            XConfigureWindow(display_, request.window,
                             static_cast<unsigned>(request.value_mask) &
                                 (CWX | CWY | CWWidth | CWHeight | CWBorderWidth),
                             &changes);
            XFlush(display_);
            return;
        }
        XWindowAttributes client = {};
        XWindowAttributes frame = {};
        if (XGetWindowAttributes(display_, framed->client, &client) == 0 ||
            XGetWindowAttributes(display_, framed->frame, &frame) == 0) {
            return;
        }
        // Fields that were not requested keep the client's current size and the frame's current
        // position, so a requested x and y place the frame and not the client.
        const int width = (request.value_mask & CWWidth) != 0 ? request.width : client.width;
        const int height = (request.value_mask & CWHeight) != 0 ? request.height : client.height;
        const int x = (request.value_mask & CWX) != 0 ? request.x : frame.x;
        const int y = (request.value_mask & CWY) != 0 ? request.y : frame.y;
        Place(*framed, x, y, width, height);
    }

    void Forget(Window client)
    {
        // Only the first frame found for the client is destroyed.
        for (auto at = framed_.begin(); at != framed_.end(); ++at) {
            if (at->client == client) {
                XDestroyWindow(display_, at->frame);
                framed_.erase(at);
                break;
            }
        }
        listed_.erase(std::remove(listed_.begin(), listed_.end(), static_cast<long>(client)),
                      listed_.end());
        // The list is republished even when the window was never listed, for example a dock.
        SetLongs(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW, listed_);
        XFlush(display_);
    }

    // Gives the windows whose time has come their real frame: the frame
    // stays where it is and grows around the client.
    void GiveRealFrames()
    {
        for (Framed& framed : framed_) {
            // A window stays pending until its due time. Run calls this after each batch of
            // events, so the delay in practice reaches up to the poll interval.
            if (!framed.realFramePending || Clock::now() < framed.realFrameDue) {
                continue;
            }
            framed.realFramePending = false;
            XWindowAttributes client = {};
            XWindowAttributes frame = {};
            if (XGetWindowAttributes(display_, framed.client, &client) == 0 ||
                XGetWindowAttributes(display_, framed.frame, &frame) == 0) {
                continue;
            }
            framed.extents = real_;
            Tell(framed.client, real_);
            // The frame keeps its position and grows by the real extents around the client's
            // current size.
            Place(framed, frame.x, frame.y, client.width, client.height);
        }
    }

private:
    Framed* Find(Window client)
    {
        for (Framed& framed : framed_) {
            if (framed.client == client) {
                return &framed;
            }
        }
        return nullptr;
    }

    void Tell(Window client, const FrameExtents& extents)
    {
        SetLongs(display_, client, "_NET_FRAME_EXTENTS", XA_CARDINAL,
                 {extents.left, extents.right, extents.top, extents.bottom});
    }

    // The client always sits at (left, top) inside the frame, and the frame is the client's size
    // plus the extents.
    void Place(const Framed& framed, int x, int y, int width, int height)
    {
        const FrameExtents& extents = framed.extents;
        XMoveResizeWindow(display_, framed.frame, x, y,
                          static_cast<unsigned>(width + extents.left + extents.right),
                          static_cast<unsigned>(height + extents.top + extents.bottom));
        XMoveResizeWindow(display_, framed.client, extents.left, extents.top,
                          static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(display_);
    }

    Display* display_;
    FrameExtents real_;
    bool zeroFirst_;
    bool fitsToTheScreen_;
    std::vector<Framed> framed_;
    std::vector<long> listed_;
};

}  // namespace

ScriptedManager::ScriptedManager(const XServer& server, const Script& script)
    : script_(script)
{
    // The manager uses its own connection, so its redirects and property changes do not mix with
    // the test's or the program's.
    display_ = XOpenDisplay(server.name().c_str());
    if (display_ == nullptr) {
        throw std::runtime_error("the scripted window manager cannot connect");
    }
    const Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureRedirectMask | SubstructureNotifyMask);
    // _NET_SUPPORTING_WM_CHECK on the root names a child window that names itself, which is how
    // the EWMH convention shows that a compliant manager is running.
    const Window check = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
    SetLongs(display_, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(check)});
    SetLongs(display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, {static_cast<long>(check)});
    SetLongs(display_, root, "_NET_SUPPORTED", XA_ATOM,
             {static_cast<long>(AtomOf(display_, "_NET_FRAME_EXTENTS")),
              static_cast<long>(AtomOf(display_, "_NET_CLIENT_LIST")),
              static_cast<long>(AtomOf(display_, "_NET_WM_STRUT_PARTIAL")),
              static_cast<long>(AtomOf(display_, "_NET_WM_WINDOW_TYPE"))});
    SetLongs(display_, root, "_NET_CLIENT_LIST", XA_WINDOW, {});
    // Syncing before the thread starts puts the redirect and properties on the server before any
    // client is handled, and leaves display_ to the thread alone.
    XSync(display_, False);
    thread_ = std::thread([this] { Run(); });
}

ScriptedManager::~ScriptedManager()
{
    // The thread sees the flag within one poll interval, and display_ is closed only after the
    // join.
    stopping_ = true;
    thread_.join();
    XCloseDisplay(display_);
}

void ScriptedManager::Run()
{
    Frames frames(display_, script_);
    while (!stopping_) {
        // All queued events are handled before the real frames are given and before the wait.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
            case MapRequest:
                frames.Map(event.xmaprequest.window);
                break;
            case ConfigureRequest:
                frames.Configure(event.xconfigurerequest);
                break;
            case DestroyNotify:
                frames.Forget(event.xdestroywindow.window);
                break;
            default:
                break;
            }
        }
        frames.GiveRealFrames();
        pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
        // Waits up to 10 ms for data on the connection, which bounds how late a stop request or a
        // due frame is seen.
        poll(&connection, 1, kPollMilliseconds);
    }
}

}  // namespace x11test
