// A window system without a display: one class table, windows with a client
// size and an invalid flag, a posted-message queue, and a log of every call.
#include "recording/recording.h"

#include <cstdint>
#include <cstring>
#include <deque>

namespace winlite::recording {
namespace {

constexpr int kFullScreenClientHeight = 700;
constexpr int kCaptionHeight = 19;
constexpr int kMaxWindows = 8;

struct Window {
    bool alive = false;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    int clientWidth = 0;
    int clientHeight = 0;
    bool invalid = false;
    bool erase = false;
};

struct State {
    std::vector<Call> calls;
    std::vector<WNDCLASSA> classes;
    std::vector<std::string> classNames;
    Window windows[kMaxWindows];
    int windowCount = 0;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    bool failRegister = false;
    bool failCreate = false;
    bool ranDry = false;
    bool recording = true;
    int defaultClientWidth = 600;
    int defaultClientHeight = 600;
    HWND mainWindow = nullptr;
};

State& TheState()
{
    static State state;
    return state;
}

Call& Record(CallKind kind)
{
    State& state = TheState();
    if (!state.recording) {
        static Call discarded;  // written to, never kept
        discarded.kind = kind;
        return discarded;
    }
    Call call;
    call.kind = kind;
    state.calls.push_back(call);
    return state.calls.back();
}

void RecordText(Call& call, const char* text)
{
    if (TheState().recording) {
        call.text = text;
    }
}

HWND HandleOf(int index)
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000 + index));
}

Window* Find(HWND handle)
{
    const auto index = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(handle)) - 0x1000;
    State& state = TheState();
    if (index < 0 || index >= state.windowCount || !state.windows[index].alive) {
        return nullptr;
    }
    return &state.windows[index];
}

LPARAM PackSize(int width, int height)
{
    return static_cast<LPARAM>((static_cast<std::uint32_t>(height) << 16) |
                               (static_cast<std::uint32_t>(width) & 0xFFFFU));
}

}  // namespace

void Reset(int clientWidth, int clientHeight)
{
    State& state = TheState();
    state = State{};
    state.defaultClientWidth = clientWidth;
    state.defaultClientHeight = clientHeight;
}

void FailRegisterClass(bool fail) { TheState().failRegister = fail; }
void FailCreateWindow(bool fail) { TheState().failCreate = fail; }

void ResizeClient(HWND window, int clientWidth, int clientHeight)
{
    if (Window* target = Find(window)) {
        target->clientWidth = clientWidth;
        target->clientHeight = clientHeight;
        SendMessage(window, WM_SIZE, SIZE_RESTORED, PackSize(clientWidth, clientHeight));
    }
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TheState().queue.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* target = Find(window);
    return target != nullptr ? target->procedure(window, message, wParam, lParam) : 0;
}

const WNDCLASSA* RegisteredClass(const char* name)
{
    const State& state = TheState();
    for (std::size_t i = 0; i < state.classNames.size(); ++i) {
        if (state.classNames[i] == name) {
            return &state.classes[i];
        }
    }
    return nullptr;
}

HWND MainWindow() { return TheState().mainWindow; }

bool PaintPending(HWND window)
{
    const Window* target = Find(window);
    return target != nullptr && target->invalid;
}

void SetRecording(bool on) { TheState().recording = on; }

const std::vector<Call>& Calls() { return TheState().calls; }
void ClearCalls() { TheState().calls.clear(); }
bool QueueRanDry() { return TheState().ranDry; }

}  // namespace winlite::recording

using namespace winlite::recording;

int WINAPI GetSystemMetrics(int index)
{
    Record(CallKind::GetSystemMetrics).a = index;
    switch (index) {
    case SM_CYFULLSCREEN:
        return kFullScreenClientHeight;
    case SM_CYCAPTION:
        return kCaptionHeight;
    default:
        return 0;
    }
}

HICON WINAPI LoadIconA(HINSTANCE /*instance*/, LPCSTR /*name*/)
{
    Record(CallKind::LoadIcon);
    return reinterpret_cast<HICON>(static_cast<std::uintptr_t>(0x2001));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE /*instance*/, LPCSTR /*name*/)
{
    Record(CallKind::LoadCursor);
    return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(0x2002));
}

HGDIOBJ WINAPI GetStockObject(int object)
{
    Record(CallKind::GetStockObject).a = object;
    return reinterpret_cast<HGDIOBJ>(static_cast<std::uintptr_t>(0x3000 + object));
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    State& state = TheState();
    Call& call = Record(CallKind::RegisterClass);
    RecordText(call, windowClass->lpszClassName);
    if (state.failRegister) {
        return 0;
    }
    for (const std::string& name : state.classNames) {
        if (name == windowClass->lpszClassName) {
            return 0;  // already registered, as the platform refuses it too
        }
    }
    state.classes.push_back(*windowClass);
    state.classNames.emplace_back(windowClass->lpszClassName);
    return static_cast<ATOM>(0xC000 + state.classes.size());
}

HWND WINAPI CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD style,
                            int x, int y, int width, int height, HWND /*parent*/, HMENU /*menu*/,
                            HINSTANCE /*instance*/, void* /*param*/)
{
    State& state = TheState();
    Call& call = Record(CallKind::CreateWindow);
    call.a = x;
    call.b = y;
    call.c = width;
    call.d = height;
    call.value = style;
    RecordText(call, windowName);
    if (state.failCreate || state.windowCount == kMaxWindows) {
        return nullptr;
    }
    const WNDCLASSA* windowClass = nullptr;
    for (std::size_t i = 0; i < state.classNames.size(); ++i) {
        if (state.classNames[i] == className) {
            windowClass = &state.classes[i];
        }
    }
    if (windowClass == nullptr) {
        return nullptr;
    }
    const int index = state.windowCount++;
    Window& window = state.windows[index];
    window = Window{};
    window.alive = true;
    window.procedure = windowClass->lpfnWndProc;
    window.background = windowClass->hbrBackground;
    window.clientWidth = state.defaultClientWidth;
    window.clientHeight = state.defaultClientHeight;
    const HWND handle = HandleOf(index);
    state.mainWindow = handle;
    // As on the platform, creation sends WM_CREATE and then the first WM_SIZE.
    window.procedure(handle, WM_CREATE, 0, 0);
    window.procedure(handle, WM_SIZE, SIZE_RESTORED,
                     PackSize(window.clientWidth, window.clientHeight));
    return handle;
}

BOOL WINAPI ShowWindow(HWND /*window*/, int showCommand)
{
    Record(CallKind::ShowWindow).a = showCommand;
    return FALSE;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    Record(CallKind::DestroyWindow);
    Window* target = Find(window);
    if (target == nullptr) {
        return FALSE;
    }
    target->procedure(window, WM_DESTROY, 0, 0);
    target->alive = false;
    return TRUE;
}

BOOL WINAPI GetMessageA(MSG* message, HWND /*window*/, UINT /*filterMin*/, UINT /*filterMax*/)
{
    State& state = TheState();
    Call& call = Record(CallKind::GetMessage);
    if (!state.queue.empty()) {
        *message = state.queue.front();
        state.queue.pop_front();
        call.a = message->message;
        call.b = 1;
        return TRUE;
    }
    if (state.quitPosted) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode), 0, 0, {0, 0}};
        call.a = WM_QUIT;
        call.b = 0;
        return FALSE;
    }
    // WM_PAINT is made up only when nothing else waits.
    for (int i = 0; i < state.windowCount; ++i) {
        if (state.windows[i].alive && state.windows[i].invalid) {
            *message = MSG{HandleOf(i), WM_PAINT, 0, 0, 0, {0, 0}};
            call.a = WM_PAINT;
            call.b = 1;
            return TRUE;
        }
    }
    state.ranDry = true;
    call.b = -1;
    return -1;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    Record(CallKind::DispatchMessage).a = message->message;
    Window* target = Find(message->hwnd);
    if (target == nullptr) {
        return 0;
    }
    return target->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Call& call = Record(CallKind::DefWindowProc);
    call.a = message;
    call.value = wParam;
    call.b = lParam;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND: {
        const Window* target = Find(window);
        return target != nullptr && target->background != nullptr ? 1 : 0;
    }
    default:
        return 0;
    }
}

void WINAPI PostQuitMessage(int exitCode)
{
    Record(CallKind::PostQuitMessage).a = exitCode;
    TheState().quitPosted = true;
    TheState().quitCode = exitCode;
}

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    Call& call = Record(CallKind::InvalidateRect);
    call.a = erase;
    call.b = rect == nullptr ? 1 : 0;
    Window* target = Find(window);
    if (target == nullptr) {
        return FALSE;
    }
    target->invalid = true;
    target->erase = target->erase || erase != FALSE;
    return TRUE;
}

HDC WINAPI BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    Call& call = Record(CallKind::BeginPaint);
    std::memset(paint, 0, sizeof *paint);
    Window* target = Find(window);
    if (target == nullptr) {
        return nullptr;
    }
    call.a = target->erase ? 1 : 0;
    const bool erase = target->erase;
    target->invalid = false;
    target->erase = false;
    const HDC dc = reinterpret_cast<HDC>(static_cast<std::uintptr_t>(0x4000));
    // Erasing happens inside BeginPaint, through WM_ERASEBKGND.
    paint->fErase = erase ? (target->procedure(window, WM_ERASEBKGND,
                                               reinterpret_cast<WPARAM>(dc), 0) == 0)
                          : FALSE;
    paint->hdc = dc;
    paint->rcPaint = RECT{0, 0, target->clientWidth, target->clientHeight};
    return dc;
}

BOOL WINAPI EndPaint(HWND /*window*/, const PAINTSTRUCT* /*paint*/)
{
    Record(CallKind::EndPaint);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, RECT* rect)
{
    Call& call = Record(CallKind::GetClientRect);
    const Window* target = Find(window);
    if (target == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, target->clientWidth, target->clientHeight};
    call.c = rect->right;
    call.d = rect->bottom;
    return TRUE;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    RecordText(Record(CallKind::SetWindowText), text);
    return Find(window) != nullptr ? TRUE : FALSE;
}

COLORREF WINAPI SetPixel(HDC /*dc*/, int x, int y, COLORREF color)
{
    Call& call = Record(CallKind::SetPixel);
    call.a = x;
    call.b = y;
    call.value = color;
    return color;
}
