// The web display of winlite: the program's one window is the page's canvas.
// What is the browser's own lives in display.js; this side keeps the
// client area's pixels in an RGBA buffer, puts on the canvas at the end of
// each paint the tiles of it that the paint changed, and turns the page's
// events into core events.
#pragma once

#include <cstdint>
#include <cstddef>
#include <memory>

#include "core/display.h"
#include "core/region.h"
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
    void Touch(const RECT& area);
    void TouchPoint(int x, int y);
    void KeepPoints(const core::DisplayPoint* points, int count);
    void ErasePoints(const RECT& area);
    void Forget();

    bool open_ = false;
    bool visible_ = false;
    bool screenChangePending_ = false;
    WorkArea work_ = {};
    int askedWidth_ = 0;  // the client size the program asked for, in device
    int askedHeight_ = 0;  // pixels at askedRatio_
    std::int32_t askedRatio_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<std::uint32_t[]> pixels_;  // row by row, bytes R, G, B, A
    // The buffer in tiles of kTileSide pixels, row by row: 1 where it changed
    // since the end of the last paint. Only those tiles go on the canvas, so
    // that a curve redrawn in a large client sends what lies around it and
    // not the whole client.
    int tileColumns_ = 0;
    int tileRows_ = 0;
    std::unique_ptr<std::uint8_t[]> changedTiles_;

    // Once the whole buffer has been filled with one colour, the buffer and
    // the canvas hold that colour everywhere outside the drawn rectangle, so
    // erasing with it again writes and puts on the canvas only what lies
    // inside. A resize forgets it.
    bool uniform_ = false;
    std::uint32_t uniformPixel_ = 0;
    RECT drawn_ = {};
    // While they are few, also the points drawn since that fill, so that
    // erasing sets back only those pixels: a curve covers a small part of
    // the rectangle around it.
    bool pointsKnown_ = false;
    std::unique_ptr<core::DisplayPoint[]> drawnPoints_;
    std::size_t drawnCount_ = 0;
    std::size_t drawnCapacity_ = 0;
};

}  // namespace winlite::web
