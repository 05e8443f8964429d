// The recording backend's display and what tests use to drive it. The window
// system itself is winlite's core, the same that serves the real window; the
// display below has no screen: its windows are on screen from the start (so
// tests paint without ShowWindow), it draws nothing, and it ends the message
// loop when nothing is left to deliver instead of waiting.
#include "recording/recording.h"

#include "core/core.h"
#include "recording/log.h"

namespace winlite::recording {
namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kFullScreenClientHeight = 700;
constexpr int kCaptionHeight = 19;
constexpr int kFrameWidth = 4;
constexpr int kDefaultClientSide = 600;
constexpr std::size_t kNotLogged = static_cast<std::size_t>(-1);

class RecordingDisplay final : public core::Display {
public:
    core::OpenedWindow Open(const core::WindowDescription& /*window*/) override
    {
        if (failCreate) {
            return core::OpenedWindow{core::kNoDisplayWindow, 0, 0, false};
        }
        return core::OpenedWindow{++lastId, clientWidth, clientHeight, true};
    }

    void Show(core::DisplayWindow window, core::ShowState state, bool /*wasShown*/) override
    {
        core::OnScreenChanged(window, state != core::ShowState::Hidden);
    }

    void Destroy(core::DisplayWindow /*window*/) override {}
    void SetTitle(core::DisplayWindow /*window*/, const char* /*title*/) override {}
    void FillRectangle(core::DisplayWindow /*window*/, const RECT& /*area*/,
                       COLORREF /*color*/) override
    {
    }
    void DrawPoints(core::DisplayWindow /*window*/, const core::DisplayPoint* /*points*/,
                    int /*count*/, COLORREF /*color*/) override
    {
    }
    void EndPaint(core::DisplayWindow /*window*/) override {}

    // A screen whose work area leaves a full-screen client of 700 pixels
    // under a classic caption of 19.
    core::ScreenFacts Screen() override
    {
        return core::ScreenFacts{
            kScreenWidth, kScreenHeight,
            RECT{0, 0, kScreenWidth, kFullScreenClientHeight + kCaptionHeight},
            core::FrameSize{kFrameWidth, kFrameWidth + kCaptionHeight, kFrameWidth, kFrameWidth}};
    }

    bool Poll() override { return false; }

    // A real system would wait here; the recorder ends the loop instead.
    bool Wait() override
    {
        ranDry = true;
        return false;
    }

    core::DisplayWindow lastId = core::kNoDisplayWindow;
    int clientWidth = kDefaultClientSide;  // what every window gets
    int clientHeight = kDefaultClientSide;
    bool failCreate = false;
    bool ranDry = false;
};

// Every DestroyWindow, also the one the default procedure makes for WM_CLOSE.
void LogDestroyWindow(HWND /*window*/)
{
    Log(CallKind::DestroyWindow);
}

struct State {
    State()
    {
        core::UseDisplay(&display);
        core::WatchDestroyWindow(LogDestroyWindow);
    }

    RecordingDisplay display;
    std::vector<Call> calls;
    bool recording = true;
    bool failRegister = false;
    HWND mainWindow = nullptr;
};

State& TheState()
{
    static State state;
    return state;
}

}  // namespace

// ---- The log, for the entry points ----------------------------------------------

std::size_t Log(CallKind kind)
{
    State& state = TheState();
    if (!state.recording) {
        return kNotLogged;
    }
    Call call;
    call.kind = kind;
    state.calls.push_back(call);
    return state.calls.size() - 1;
}

Call& LoggedAt(std::size_t place)
{
    State& state = TheState();
    if (place >= state.calls.size()) {
        static Call scratch;  // written to, never kept
        return scratch;
    }
    return state.calls[place];
}

void LogText(std::size_t place, const char* text)
{
    if (place != kNotLogged && text != nullptr) {
        LoggedAt(place).text = text;
    }
}

bool RegisterClassFails()
{
    return TheState().failRegister;
}

void CreatedWindow(HWND window)
{
    if (window != nullptr) {
        TheState().mainWindow = window;
    }
}

// ---- What tests use -------------------------------------------------------------

void Reset(int clientWidth, int clientHeight)
{
    State& state = TheState();
    state.calls.clear();
    state.recording = true;
    state.failRegister = false;
    state.mainWindow = nullptr;
    state.display.failCreate = false;
    state.display.ranDry = false;
    state.display.clientWidth = clientWidth;
    state.display.clientHeight = clientHeight;
    core::UseDisplay(&state.display);
    core::WatchDestroyWindow(LogDestroyWindow);
    core::Reset();
}

void FailRegisterClass(bool fail) { TheState().failRegister = fail; }
void FailCreateWindow(bool fail) { TheState().display.failCreate = fail; }

void ResizeClient(HWND window, int clientWidth, int clientHeight)
{
    core::OnResized(core::DisplayWindowOf(window), clientWidth, clientHeight);
}

void PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    core::PostMessage(window, message, wParam, lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return core::SendMessage(window, message, wParam, lParam);
}

const WNDCLASSA* RegisteredClass(const char* name) { return core::RegisteredClass(name); }
HWND MainWindow() { return TheState().mainWindow; }
bool PaintPending(HWND window) { return core::PaintPending(window); }
void SetRecording(bool on) { TheState().recording = on; }
const std::vector<Call>& Calls() { return TheState().calls; }
void ClearCalls() { TheState().calls.clear(); }
bool QueueRanDry() { return TheState().display.ranDry; }

}  // namespace winlite::recording
