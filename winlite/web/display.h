// The web display of winlite: the program's one window is the page's canvas.
// What is the browser's own lives in display.js; this side keeps the
// client area's pixels in an RGBA canvas of the support layer, puts on the
// page's canvas at the end of each paint the tiles of it that the paint
// changed, and turns the page's events into core events.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>

#include "core/display.h"
#include "support/canvas.h"
#include "web/placement.h"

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
    void Refit();
    void Place(const Placement& placed);
    void Forget();

    bool open_ = false;
    bool visible_ = false;
    bool screenChangePending_ = false;
    WorkArea work_ = {};
    int askedWidth_ = 0;  // the client size the program asked for, in device
    int askedHeight_ = 0;  // pixels at askedRatio_
    std::int32_t askedRatio_ = 0;
    // The client area's pixels, bytes R, G, B, A, and what it remembers of
    // them. Only the tiles that changed since the end of the last paint go on
    // the page's canvas, so that a curve redrawn in a large client sends what
    // lies around it and not the whole client.
    support::Canvas canvas_;
    std::unique_ptr<std::uint32_t[]> pixels_;
    std::unique_ptr<std::uint32_t[]> marks_;
    std::unique_ptr<std::uint8_t[]> changedTiles_;
    int tileRows_ = 0;
};

}  // namespace winlite::web
