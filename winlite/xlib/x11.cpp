// The Xlib backend of winlite: each window of the shell is a top-level X
// window. Window classes, the message queue, invalid regions and painting
// follow the platform's rules closely enough that the shell cannot tell:
// X events become messages, WM_PAINT is made up from the invalid region when
// nothing else waits, and SetPixel draws straight onto the window.
#include <windows.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "res/icon_picture.h"
#include "xlib/backend.h"
#include "xlib/keys.h"
#include "xlib/text.h"

namespace {

// A classic window frame: the platform's window sizes include it, X client
// windows do not, so it is taken off at creation.
constexpr int kCaptionHeight = 19;
constexpr int kFrameWidth = 4;

constexpr int kMaxWindows = 8;
constexpr int kBatchSize = 2048;          // points drawn with one request
constexpr std::size_t kTitleSize = 1024;  // UTF-8 bytes of a title, with its zero
constexpr COLORREF kInvalidColor = 0xFFFFFFFF;  // the platform's CLR_INVALID
constexpr LRESULT kCreateFailed = -1;          // WM_CREATE's answer to abort creation
constexpr WPARAM kVkF10 = VK_F1 + 9;

// Stock brushes, in GetStockObject order: white, light grey, grey, dark grey, black.
struct Brush {
    COLORREF color;
};
constexpr Brush kStockBrushes[] = {{0x00FFFFFF}, {0x00C0C0C0}, {0x00808080}, {0x00404040},
                                   {0x00000000}};

// Icons and cursors: the program has one icon, and the arrow is the only cursor.
struct Resource {
    int id;
};
constexpr Resource kProgramIcon{1};
constexpr Resource kArrowCursor{2};

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
};

struct WindowEntry {
    bool alive = false;
    bool destroying = false;
    bool shown = false;   // ShowWindow asked for it to be visible
    bool mapped = false;  // the server says it is mapped; only then does it paint
    ::Window id = 0;
    WNDPROC procedure = nullptr;
    const Brush* background = nullptr;
    int width = 0;
    int height = 0;
    // The area waiting for WM_PAINT. BeginPaint only clears hasInvalid, and the
    // next invalidation overwrites the region, so painting frees nothing.
    Region invalid = nullptr;
    bool hasInvalid = false;
    bool erase = false;
};

// Points of one colour waiting to be drawn.
struct PointBatch {
    XPoint points[kBatchSize];
    int count = 0;
    COLORREF color = 0;
};

struct Atoms {
    Atom protocols;
    Atom deleteWindow;
    Atom netName;
    Atom netIconName;
    Atom utf8String;
    Atom netIcon;
    Atom netPid;
    Atom netWorkArea;
    Atom netCurrentDesktop;
};

// The one device context, which draws on the window being painted.
struct DeviceContext {
    int unused;
};

struct State {
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;
    Colormap colormap = 0;
    GC gc = nullptr;
    Cursor arrow = None;
    Atoms atoms = {};
    Region empty = nullptr;  // stays empty; the source when an invalid region starts anew
    int argc = 0;
    char** argv = nullptr;
    std::string resourceName;

    std::vector<WindowClass> classes;
    WindowEntry windows[kMaxWindows];
    std::deque<MSG> queue;  // messages made from X events, in arrival order
    bool quitPosted = false;
    int quitCode = 0;
    bool keyDown[256] = {};  // by key code, for the repeat bit of WM_KEYDOWN

    int painting = -1;  // the window between BeginPaint and EndPaint
    DeviceContext dc = {};
    PointBatch batch;
};

State& TheState()
{
    static State state;
    return state;
}

// Handles are addresses of the backend's own objects.
template <class Handle>
Handle HandleTo(const void* object)
{
    return static_cast<Handle>(const_cast<void*>(object));
}

HDC PaintDc()
{
    return HandleTo<HDC>(&TheState().dc);
}

HWND HandleOf(int index)
{
    return HandleTo<HWND>(&TheState().windows[index]);
}

int IndexOf(HWND window)
{
    State& state = TheState();
    for (int i = 0; i < kMaxWindows; ++i) {
        if (state.windows[i].alive && HandleOf(i) == window) {
            return i;
        }
    }
    return -1;
}

int IndexOfX(::Window id)
{
    State& state = TheState();
    for (int i = 0; i < kMaxWindows; ++i) {
        if (state.windows[i].alive && state.windows[i].id == id) {
            return i;
        }
    }
    return -1;
}

WindowEntry* Find(HWND window)
{
    const int index = IndexOf(window);
    return index >= 0 ? &TheState().windows[index] : nullptr;
}

const Brush* BrushOf(HBRUSH brush)
{
    for (const Brush& stock : kStockBrushes) {
        if (static_cast<const void*>(&stock) == static_cast<const void*>(brush)) {
            return &stock;
        }
    }
    return nullptr;
}

const WindowClass* FindClass(LPCSTR name)
{
    for (const WindowClass& windowClass : TheState().classes) {
        if (strcasecmp(windowClass.name.c_str(), name) == 0) {  // names ignore case
            return &windowClass;
        }
    }
    return nullptr;
}

LPARAM PackSize(int width, int height)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               (static_cast<std::uint32_t>(width) & 0xFFFFU));
}

// ---- Colours --------------------------------------------------------------

// Places an 8-bit component into a TrueColor mask, keeping its top bits.
unsigned long ScaleToMask(unsigned long component, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1U) == 0) {
        ++shift;
    }
    int bits = 0;
    while (bits < 32 && ((mask >> (shift + bits)) & 1U) != 0) {
        ++bits;
    }
    const unsigned long scaled = bits >= 8 ? component << (bits - 8) : component >> (8 - bits);
    return (scaled << shift) & mask;
}

// The pixel value of a 0x00BBGGRR colour in the window's visual.
unsigned long PixelOf(COLORREF color)
{
    State& state = TheState();
    const unsigned long red = color & 0xFFU;
    const unsigned long green = (color >> 8) & 0xFFU;
    const unsigned long blue = (color >> 16) & 0xFFU;
    const Visual* visual = state.visual;
    if (visual->c_class == TrueColor || visual->c_class == DirectColor) {
        return ScaleToMask(red, visual->red_mask) | ScaleToMask(green, visual->green_mask) |
               ScaleToMask(blue, visual->blue_mask);
    }
    // Colormapped displays: the server picks the closest cell.
    XColor cell = {};
    cell.red = static_cast<unsigned short>(red * 257);
    cell.green = static_cast<unsigned short>(green * 257);
    cell.blue = static_cast<unsigned short>(blue * 257);
    cell.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(state.display, state.colormap, &cell) != 0) {
        return cell.pixel;
    }
    return color == 0 ? BlackPixel(state.display, state.screen)
                      : WhitePixel(state.display, state.screen);
}

// ---- Window properties ----------------------------------------------------

void SetUtf8Property(::Window id, Atom property, const char* text, std::size_t length)
{
    State& state = TheState();
    XChangeProperty(state.display, id, property, state.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(length));
}

// The title in every property a window manager or pager may read. WM_NAME
// carries UTF-8 too: Windows-1250 letters such as ř are not in Latin-1.
void SetTitle(::Window id, const char* text)
{
    char utf8[kTitleSize];
    const std::size_t length = winlite::x11::Cp1250ToUtf8(text, utf8, sizeof utf8);
    const Atoms& atoms = TheState().atoms;
    SetUtf8Property(id, atoms.netName, utf8, length);
    SetUtf8Property(id, XA_WM_NAME, utf8, length);
    SetUtf8Property(id, atoms.netIconName, utf8, length);
    SetUtf8Property(id, XA_WM_ICON_NAME, utf8, length);
}

// _NET_WM_ICON: width, height, then ARGB pixels row by row.
void SetIcon(::Window id)
{
    std::vector<long> data;
    data.reserve(2 + icon::kSide * icon::kSide);
    data.push_back(icon::kSide);
    data.push_back(icon::kSide);
    for (int y = 0; y < icon::kSide; ++y) {
        for (int x = 0; x < icon::kSide; ++x) {
            const int index = icon::PixelAt(x, y);
            data.push_back(index == icon::kTransparent
                               ? 0L
                               : static_cast<long>(0xFF000000U | icon::kPalette[index]));
        }
    }
    State& state = TheState();
    XChangeProperty(state.display, id, state.atoms.netIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
}

void SetInitialState(::Window id, int initialState)
{
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = initialState;
    XSetWMHints(TheState().display, id, &hints);
}

// Everything a window manager reads before mapping: position and size, class,
// protocols, icon, owner process and the first title.
void DescribeWindow(::Window id, const WindowClass& windowClass, int x, int y, int width,
                    int height, LPCSTR title)
{
    State& state = TheState();

    XSizeHints size = {};
    size.flags = USPosition | PPosition | USSize | PSize;
    size.x = x;
    size.y = y;
    size.width = width;
    size.height = height;

    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;

    std::string resourceClass = windowClass.name;
    XClassHint classHint = {};
    classHint.res_name = state.resourceName.data();
    classHint.res_class = resourceClass.data();

    XSetWMProperties(state.display, id, nullptr, nullptr, state.argv, state.argc, &size, &hints,
                     &classHint);
    XSetWMProtocols(state.display, id, &state.atoms.deleteWindow, 1);

    const long pid = static_cast<long>(getpid());
    XChangeProperty(state.display, id, state.atoms.netPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (windowClass.icon == HandleTo<HICON>(&kProgramIcon)) {
        SetIcon(id);
    }
    SetTitle(id, title != nullptr ? title : "");
}

// Reads a CARDINAL list from the root window; empty when it is not there.
std::vector<long> RootCardinals(Atom property)
{
    State& state = TheState();
    std::vector<long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const long maxLongs = 1024;
    if (XGetWindowProperty(state.display, state.root, property, 0, maxLongs, False, XA_CARDINAL,
                           &type, &format, &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// The height of the work area that a window manager leaves free of panels,
// or the screen height without one.
int WorkAreaHeight()
{
    State& state = TheState();
    const std::vector<long> desktops = RootCardinals(state.atoms.netCurrentDesktop);
    const std::size_t desktop = desktops.empty() ? 0 : static_cast<std::size_t>(desktops[0]);
    const std::vector<long> areas = RootCardinals(state.atoms.netWorkArea);
    const std::size_t heightAt = desktop * 4 + 3;  // x, y, width, height per desktop
    if (heightAt < areas.size() && areas[heightAt] > 0) {
        return static_cast<int>(areas[heightAt]);
    }
    return DisplayHeight(state.display, state.screen);
}

// ---- Invalid regions and painting -----------------------------------------

void Invalidate(WindowEntry& window, RECT area, bool erase)
{
    // Only the client area can be invalid.
    const LONG left = area.left > 0 ? area.left : 0;
    const LONG top = area.top > 0 ? area.top : 0;
    const LONG right = area.right < window.width ? area.right : window.width;
    const LONG bottom = area.bottom < window.height ? area.bottom : window.height;
    if (left >= right || top >= bottom) {
        return;
    }
    XRectangle rectangle = {static_cast<short>(left), static_cast<short>(top),
                            static_cast<unsigned short>(right - left),
                            static_cast<unsigned short>(bottom - top)};
    XUnionRectWithRegion(&rectangle, window.hasInvalid ? window.invalid : TheState().empty,
                         window.invalid);
    window.hasInvalid = true;
    window.erase = window.erase || erase;
}

// The window that gets the next WM_PAINT, or -1. Windows that are not on the
// screen keep their invalid area until they are.
int WindowToPaint()
{
    State& state = TheState();
    for (int i = 0; i < kMaxWindows; ++i) {
        const WindowEntry& window = state.windows[i];
        if (window.alive && window.mapped && window.hasInvalid) {
            return i;
        }
    }
    return -1;
}

void FlushPoints()
{
    State& state = TheState();
    PointBatch& batch = state.batch;
    if (batch.count == 0 || state.painting < 0) {
        batch.count = 0;
        return;
    }
    XSetForeground(state.display, state.gc, PixelOf(batch.color));
    XDrawPoints(state.display, state.windows[state.painting].id, state.gc, batch.points,
                batch.count, CoordModeOrigin);
    batch.count = 0;
}

// Fills the area being painted with the class brush; false without one.
bool EraseBackground(HWND window, HDC dc)
{
    State& state = TheState();
    const int index = IndexOf(window);
    if (index < 0 || index != state.painting || dc != PaintDc()) {
        return false;
    }
    const WindowEntry& entry = state.windows[index];
    if (entry.background == nullptr) {
        return false;
    }
    FlushPoints();
    XSetForeground(state.display, state.gc, PixelOf(entry.background->color));
    XFillRectangle(state.display, entry.id, state.gc, 0, 0, static_cast<unsigned>(entry.width),
                   static_cast<unsigned>(entry.height));
    return true;
}

// ---- Events to messages ---------------------------------------------------

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD time)
{
    TheState().queue.push_back(MSG{window, message, wParam, lParam, time, {0, 0}});
}

void OnKeyPress(int index, XKeyEvent& event)
{
    State& state = TheState();
    winlite::x11::KeySymbols symbols = {};
    char text[16];
    XLookupString(&event, text, sizeof text, &symbols.modified, nullptr);
    symbols.plain = XLookupKeysym(&event, 0);
    symbols.shifted = XLookupKeysym(&event, 1);

    const unsigned code = event.keycode & 0xFFU;
    const bool repeated = state.keyDown[code];
    state.keyDown[code] = true;

    const WPARAM key = winlite::x11::VirtualKeyFor(symbols);
    if (key == 0) {
        return;
    }
    // As on the platform: repeat count 1, the scan code (X key codes are the
    // PC scan codes plus 8), Alt as context, and whether the key was down.
    const bool alt = (event.state & Mod1Mask) != 0;
    LPARAM lParam = 1 | static_cast<LPARAM>(((code - 8) & 0xFFU) << 16);
    if (alt) {
        lParam |= LPARAM{1} << 29;
    }
    if (repeated) {
        lParam |= LPARAM{1} << 30;
    }
    // Alt combinations, Alt itself and F10 are system keys there.
    const UINT message = alt || key == VK_MENU || key == kVkF10 ? WM_SYSKEYDOWN : WM_KEYDOWN;
    Post(HandleOf(index), message, key, lParam, static_cast<DWORD>(event.time));
}

void HandleEvent(XEvent& event)
{
    State& state = TheState();
    if (event.type == MappingNotify) {
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    }
    const int index = IndexOfX(event.xany.window);
    if (index < 0) {
        return;  // a window destroyed meanwhile
    }
    WindowEntry& window = state.windows[index];
    switch (event.type) {
    case Expose: {
        const XExposeEvent& expose = event.xexpose;
        Invalidate(window,
                   RECT{expose.x, expose.y, expose.x + expose.width, expose.y + expose.height},
                   true);
        break;
    }
    case ConfigureNotify:
        if (event.xconfigure.width != window.width || event.xconfigure.height != window.height) {
            window.width = event.xconfigure.width;
            window.height = event.xconfigure.height;
            // Sent, as the platform sends it from inside the resize.
            window.procedure(HandleOf(index), WM_SIZE, SIZE_RESTORED,
                             PackSize(window.width, window.height));
        }
        break;
    case MapNotify:
        window.mapped = true;
        break;
    case UnmapNotify:
        window.mapped = false;
        break;
    case KeyPress:
        OnKeyPress(index, event.xkey);
        break;
    case KeyRelease:
        state.keyDown[event.xkey.keycode & 0xFFU] = false;
        break;
    case ClientMessage:
        // The window manager's close button.
        if (event.xclient.message_type == state.atoms.protocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == state.atoms.deleteWindow) {
            Post(HandleOf(index), WM_CLOSE, 0, 0, 0);
        }
        break;
    default:
        break;
    }
}

}  // namespace

// ---- Start-up ---------------------------------------------------------------

namespace winlite::x11 {

bool Open(int argc, char** argv)
{
    State& state = TheState();
    state.display = XOpenDisplay(nullptr);
    if (state.display == nullptr) {
        return false;
    }
    state.screen = DefaultScreen(state.display);
    state.root = RootWindow(state.display, state.screen);
    state.visual = DefaultVisual(state.display, state.screen);
    state.colormap = DefaultColormap(state.display, state.screen);
    state.empty = XCreateRegion();
    state.argc = argc;
    state.argv = argv;
    const char* program = argc > 0 ? argv[0] : "wyreno";
    const char* slash = std::strrchr(program, '/');
    state.resourceName = slash != nullptr ? slash + 1 : program;

    char* names[] = {const_cast<char*>("WM_PROTOCOLS"),
                     const_cast<char*>("WM_DELETE_WINDOW"),
                     const_cast<char*>("_NET_WM_NAME"),
                     const_cast<char*>("_NET_WM_ICON_NAME"),
                     const_cast<char*>("UTF8_STRING"),
                     const_cast<char*>("_NET_WM_ICON"),
                     const_cast<char*>("_NET_WM_PID"),
                     const_cast<char*>("_NET_WORKAREA"),
                     const_cast<char*>("_NET_CURRENT_DESKTOP")};
    Atom atoms[sizeof names / sizeof names[0]] = {};
    XInternAtoms(state.display, names, sizeof names / sizeof names[0], False, atoms);
    state.atoms = Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],
                        atoms[5], atoms[6], atoms[7], atoms[8]};

    // Held keys repeat as presses alone, so a repeat is told from a new press.
    XkbSetDetectableAutoRepeat(state.display, True, nullptr);
    return true;
}

void Close()
{
    State& state = TheState();
    if (state.display == nullptr) {
        return;
    }
    // Regions live in the client alone, and the GC's client side is not freed
    // by closing the display either. Everything is given back, so that a
    // leak checker at exit sees no memory left behind.
    for (WindowEntry& window : state.windows) {
        if (window.alive) {
            XDestroyRegion(window.invalid);
        }
        window = WindowEntry{};
    }
    state.queue.clear();
    if (state.empty != nullptr) {
        XDestroyRegion(state.empty);
        state.empty = nullptr;
    }
    if (state.gc != nullptr) {
        XFreeGC(state.display, state.gc);
        state.gc = nullptr;
    }
    if (state.arrow != None) {
        XFreeCursor(state.display, state.arrow);
        state.arrow = None;
    }
    state.painting = -1;
    state.batch.count = 0;
    XCloseDisplay(state.display);  // also destroys any window still open
    state.display = nullptr;
}

HINSTANCE Instance()
{
    static const int program = 0;
    return HandleTo<HINSTANCE>(&program);
}

}  // namespace winlite::x11

// ---- Window manager ---------------------------------------------------------

int WINAPI GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CYFULLSCREEN:
        return WorkAreaHeight() - kCaptionHeight;
    default:
        return 0;
    }
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD /*style*/, BOOL /*menu*/)
{
    // The frame and caption that CreateWindowExA takes off again.
    rect->left -= kFrameWidth;
    rect->right += kFrameWidth;
    rect->top -= kFrameWidth + kCaptionHeight;
    rect->bottom += kFrameWidth;
    return TRUE;
}

HICON WINAPI LoadIconA(HINSTANCE /*instance*/, LPCSTR /*name*/)
{
    return HandleTo<HICON>(&kProgramIcon);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE /*instance*/, LPCSTR /*name*/)
{
    return HandleTo<HCURSOR>(&kArrowCursor);
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    constexpr int count = sizeof kStockBrushes / sizeof kStockBrushes[0];
    return object >= 0 && object < count ? HandleTo<HGDIOBJ>(&kStockBrushes[object]) : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    State& state = TheState();
    state.classes.push_back(WindowClass{windowClass->lpszClassName, windowClass->lpfnWndProc,
                                        windowClass->hIcon, windowClass->hCursor,
                                        windowClass->hbrBackground});
    return static_cast<ATOM>(0xC000 + state.classes.size());
}

HWND WINAPI CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName,
                            DWORD /*style*/, int x, int y, int width, int height, HWND /*parent*/,
                            HMENU /*menu*/, HINSTANCE /*instance*/, void* /*param*/)
{
    State& state = TheState();
    const WindowClass* windowClass = className != nullptr ? FindClass(className) : nullptr;
    if (windowClass == nullptr) {
        return nullptr;
    }
    int index = 0;
    while (index < kMaxWindows && state.windows[index].alive) {
        ++index;
    }
    if (index == kMaxWindows) {
        return nullptr;
    }

    // The sizes given are of the whole window; X sizes the client alone.
    const int clientWidth = width - 2 * kFrameWidth > 1 ? width - 2 * kFrameWidth : 1;
    const int clientHeight = height - kCaptionHeight - 2 * kFrameWidth > 1
                                 ? height - kCaptionHeight - 2 * kFrameWidth
                                 : 1;
    const Brush* background = BrushOf(windowClass->background);

    XSetWindowAttributes attributes = {};
    unsigned long mask = CWEventMask | CWBitGravity;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask;
    attributes.bit_gravity = ForgetGravity;  // a resize repaints everything anyway
    if (background != nullptr) {
        // The server then clears exposed areas in the class colour at once.
        attributes.background_pixel = PixelOf(background->color);
        mask |= CWBackPixel;
    }
    if (windowClass->cursor == HandleTo<HCURSOR>(&kArrowCursor)) {
        if (state.arrow == None) {
            state.arrow = XCreateFontCursor(state.display, XC_left_ptr);
        }
        attributes.cursor = state.arrow;
        mask |= CWCursor;
    }
    const ::Window id = XCreateWindow(
        state.display, state.root, x, y, static_cast<unsigned>(clientWidth),
        static_cast<unsigned>(clientHeight), 0, CopyFromParent, InputOutput, CopyFromParent,
        mask, &attributes);
    DescribeWindow(id, *windowClass, x, y, clientWidth, clientHeight, windowName);
    if (state.gc == nullptr) {
        state.gc = XCreateGC(state.display, id, 0, nullptr);
    }

    WindowEntry& window = state.windows[index];
    window = WindowEntry{};
    window.alive = true;
    window.id = id;
    window.procedure = windowClass->procedure;
    window.background = background;
    window.width = clientWidth;
    window.height = clientHeight;
    window.invalid = XCreateRegion();

    // As on the platform, creation sends WM_CREATE and then the first WM_SIZE.
    const HWND handle = HandleOf(index);
    if (window.procedure(handle, WM_CREATE, 0, 0) == kCreateFailed) {
        DestroyWindow(handle);
        return nullptr;
    }
    window.procedure(handle, WM_SIZE, SIZE_RESTORED, PackSize(clientWidth, clientHeight));
    return handle;
}

BOOL WINAPI ShowWindow(HWND window, int showCommand)
{
    WindowEntry* entry = Find(window);
    if (entry == nullptr) {
        return FALSE;
    }
    State& state = TheState();
    const BOOL wasVisible = entry->shown ? TRUE : FALSE;
    switch (showCommand) {
    case SW_HIDE:
        XUnmapWindow(state.display, entry->id);
        entry->shown = false;
        break;
    case SW_SHOWMINIMIZED:
        if (entry->shown) {
            XIconifyWindow(state.display, entry->id, state.screen);
        } else {
            SetInitialState(entry->id, IconicState);
            XMapWindow(state.display, entry->id);
        }
        entry->shown = true;
        break;
    default:
        if (!entry->shown) {
            SetInitialState(entry->id, NormalState);
        }
        XMapRaised(state.display, entry->id);
        entry->shown = true;
        break;
    }
    XFlush(state.display);
    return wasVisible;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    State& state = TheState();
    const int index = IndexOf(window);
    if (index < 0 || state.windows[index].destroying) {
        return FALSE;
    }
    WindowEntry& entry = state.windows[index];
    entry.destroying = true;
    if (state.painting == index) {
        state.batch.count = 0;
        state.painting = -1;
    }
    entry.procedure(window, WM_DESTROY, 0, 0);

    XDestroyWindow(state.display, entry.id);
    XDestroyRegion(entry.invalid);
    XFlush(state.display);
    entry = WindowEntry{};
    // Messages still queued for it have no one to go to.
    std::erase_if(state.queue, [window](const MSG& message) { return message.hwnd == window; });
    return TRUE;
}

BOOL WINAPI GetMessageA(MSG* message, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/)
{
    if (message == nullptr) {
        return -1;
    }
    State& state = TheState();
    for (;;) {
        if (!state.queue.empty()) {
            *message = state.queue.front();
            state.queue.pop_front();
            return TRUE;
        }
        // Events already sent by the server come before the quit and before
        // painting, one at a time so that their messages keep their order.
        XEvent event;
        if (XEventsQueued(state.display, QueuedAfterFlush) > 0) {
            XNextEvent(state.display, &event);
            HandleEvent(event);
            continue;
        }
        if (state.quitPosted) {
            state.quitPosted = false;
            *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, 0, {0, 0}};
            return FALSE;
        }
        const int index = WindowToPaint();
        if (index >= 0) {
            *message = MSG{HandleOf(index), WM_PAINT, 0, 0, 0, {0, 0}};
            return TRUE;
        }
        XNextEvent(state.display, &event);  // nothing to do: wait for the server
        HandleEvent(event);
    }
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    if (message == nullptr) {
        return 0;
    }
    const WindowEntry* entry = Find(message->hwnd);
    if (entry == nullptr) {
        return 0;
    }
    return entry->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND:
        return EraseBackground(window, reinterpret_cast<HDC>(wParam)) ? 1 : 0;
    case WM_PAINT: {
        // Painting nothing still validates, or WM_PAINT would come forever.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return 0;
    }
}

void WINAPI PostQuitMessage(int exitCode)
{
    State& state = TheState();
    state.quitPosted = true;
    state.quitCode = exitCode;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    WindowEntry* entry = Find(window);
    if (entry == nullptr) {
        return FALSE;
    }
    Invalidate(*entry, rect != nullptr ? *rect : RECT{0, 0, entry->width, entry->height},
               erase != FALSE);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    State& state = TheState();
    const int index = IndexOf(window);
    if (index < 0 || paint == nullptr) {
        return nullptr;
    }
    std::memset(paint, 0, sizeof *paint);
    if (state.painting >= 0) {
        EndPaint(HandleOf(state.painting), paint);
    }
    WindowEntry& entry = state.windows[index];

    // Drawing reaches only the invalid area, which from now on is valid.
    if (entry.hasInvalid) {
        XSetRegion(state.display, state.gc, entry.invalid);
        XRectangle box;
        XClipBox(entry.invalid, &box);
        paint->rcPaint = RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    } else {
        XSetClipRectangles(state.display, state.gc, 0, 0, nullptr, 0, Unsorted);
    }
    const bool erase = entry.erase;
    entry.hasInvalid = false;
    entry.erase = false;
    state.painting = index;
    state.batch.count = 0;

    const HDC dc = PaintDc();
    paint->hdc = dc;
    if (erase) {
        // The procedure may erase itself; DefWindowProcA uses the class brush.
        paint->fErase =
            entry.procedure(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0 ? TRUE
                                                                                         : FALSE;
    }
    return dc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* /*paint*/)
{
    State& state = TheState();
    if (state.painting < 0 || IndexOf(window) != state.painting) {
        return FALSE;
    }
    FlushPoints();
    XSetClipMask(state.display, state.gc, None);
    state.painting = -1;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect)
{
    const WindowEntry* entry = Find(window);
    if (entry == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, entry->width, entry->height};
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    const WindowEntry* entry = Find(window);
    if (entry == nullptr) {
        return FALSE;
    }
    SetTitle(entry->id, text != nullptr ? text : "");
    return TRUE;
}

// ---- Graphics device interface ----------------------------------------------

COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color)
{
    State& state = TheState();
    if (dc != PaintDc() || state.painting < 0) {
        return kInvalidColor;
    }
    const WindowEntry& window = state.windows[state.painting];
    if (x < 0 || y < 0 || x >= window.width || y >= window.height) {
        return kInvalidColor;
    }
    PointBatch& batch = state.batch;
    if (batch.count == kBatchSize || (batch.count > 0 && batch.color != color)) {
        FlushPoints();
    }
    batch.color = color;
    batch.points[batch.count] = XPoint{static_cast<short>(x), static_cast<short>(y)};
    ++batch.count;
    return color & 0x00FFFFFFU;
}
