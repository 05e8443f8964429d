// System metrics and window rectangles, made from what the display knows of
// its screen, as the platform makes them from its own.
#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// The caption is what the frame's top and bottom have beyond its side borders.
int CaptionHeight(const FrameSize& frame)
{
    const int caption = (frame.top + frame.bottom) - (frame.left + frame.right);
    return caption > 0 ? caption : 0;
}

}  // namespace

ScreenFacts DisplayScreen()
{
    return gState.display != nullptr ? gState.display->Screen() : ScreenFacts{};
}

int MetricOf(const ScreenFacts& screen, int index)
{
    const FrameSize& frame = screen.frame;
    const int caption = CaptionHeight(frame);
    switch (index) {
    case SM_CYCAPTION:
        return caption;
    case SM_CYFULLSCREEN: {
        // The client height of a window that fills the work area.
        const int height = screen.workArea.bottom - screen.workArea.top - caption;
        return height > 0 ? height : 0;
    }
    case SM_CXMAXTRACK:
        // A maximised window: the screen with the frame's side borders
        // around it; 0 where the display knows no screen size.
        return screen.width > 0 ? screen.width + frame.left + frame.right : 0;
    case SM_CYMAXTRACK:
        return screen.height > 0 ? screen.height + frame.top + frame.bottom - caption : 0;
    default:
        return 0;
    }
}

int GetSystemMetrics(int index)
{
    return MetricOf(DisplayScreen(), index);
}

BOOL AdjustWindowRect(RECT* rect, DWORD /*style*/, BOOL /*menu*/)
{
    if (rect == nullptr) {
        return FALSE;
    }
    const FrameSize frame = DisplayScreen().frame;
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

}  // namespace winlite::core
