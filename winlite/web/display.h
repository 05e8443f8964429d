// The web display of winlite: the program's one window is the page's canvas.
// What is the browser's own lives in display.js; this side keeps the
// client area's pixels in an RGBA buffer, which each paint puts on the
// canvas in one piece, and turns the page's events into core events.
#pragma once

#include <cstdint>
#include <memory>

#include "core/display.h"
#include "core/region.h"

namespace winlite::web {

class WebDisplay final : public core::Display {
public:
    core::OpenedWindow Open(const core::WindowDescription& window) override;
    void Show(core::DisplayWindow window, core::ShowState state, bool wasShown) override;
    void Destroy(core::DisplayWindow window) override;
    void SetTitle(core::DisplayWindow window, const char* title) override;

    void FillRectangle(core::DisplayWindow window, const RECT& area, COLORREF color) override;
    void DrawPoints(core::DisplayWindow window, const core::DisplayPoint* points, int count,
                    COLORREF color) override;
    void EndPaint(core::DisplayWindow window) override;

    core::ScreenFacts Screen() override;

    bool Poll() override;
    bool Wait() override;

private:
    void Resize(int width, int height);
    void Touch(const RECT& area);

    bool open_ = false;
    bool visible_ = false;
    bool screenChangePending_ = false;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint32_t[]> pixels_;  // row by row, bytes R, G, B, A
    RECT changed_ = {};  // the part of the buffer changed since the last present
};

}  // namespace winlite::web
