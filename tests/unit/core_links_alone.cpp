// winlite's core linked with nothing but itself: no API entry points, no
// display library. A window closed through the default procedure is
// destroyed by the core itself.
#include "core/core.h"

namespace core = winlite::core;

namespace {

// A display that opens every window and has no events.
class SilentDisplay final : public core::Display {
public:
    core::OpenedWindow Open(const core::WindowDescription& /*window*/) override
    {
        return core::OpenedWindow{1, 100, 100, true};
    }
    void Show(core::DisplayWindow /*window*/, core::ShowState /*state*/, bool /*wasShown*/) override {}
    void Destroy(core::DisplayWindow /*window*/) override { destroyed = true; }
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
    core::ScreenFacts Screen() override { return core::ScreenFacts{}; }
    bool Poll() override { return false; }
    bool Wait() override { return false; }

    bool destroyed = false;
};

LRESULT CALLBACK DefaultProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return core::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main()
{
    SilentDisplay display;
    core::UseDisplay(&display);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefaultProcedure;
    windowClass.lpszClassName = "Alone";
    if (core::RegisterClassA(&windowClass) == 0) {
        return 1;
    }
    const HWND window = core::CreateWindowExA(0, "Alone", "", 0, 0, 0, 100, 100, nullptr, nullptr,
                                              nullptr, nullptr);
    if (window == nullptr) {
        return 2;
    }
    core::SendMessage(window, WM_CLOSE, 0, 0);
    return display.destroyed && core::DisplayWindowOf(window) == core::kNoDisplayWindow ? 0 : 3;
}
