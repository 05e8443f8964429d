// Latency driver: opens the program's window with a 1000 x 1000 client and
// measures, for a light and a heavy curve, the trace alone (the fast way, how
// many of its points took the plain way, and the plain way's trace for
// comparison), the paint from BeginPaint to EndPaint, and a key press until
// the title is set, as medians over repeated repaints. Runs as a Windows program (under Wine or Windows)
// and natively over winlite's X11 backend.
#include <windows.h>

#if defined(_WIN32)
#include <float.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "curve/settings.h"
#include "curve/trace.h"
#include "shell/wndproc.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientSide = 1000;
constexpr int kRepaints = 31;
constexpr int kWarmUps = 3;
constexpr WPARAM kDigitOne = 0x31;  // the main keyboard's 1 and 2
constexpr WPARAM kDigitTwo = 0x32;

struct Probe {
    Clock::time_point beginPaint;
    Clock::time_point endPaint;
    Clock::time_point titleSet;
    int paints = 0;
};

Probe gProbe;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Row {
    const char* name;
    curve::CurveSettings settings;
};

void Measure(HWND window, const Row& row)
{
    curve::Settings = row.settings;
    RECT client;
    GetClientRect(window, &client);

    std::vector<double> trace;
    std::vector<double> plainTrace;
    std::vector<double> paint;
    std::vector<double> keyToTitle;
    curve::TraceCounts counts;
    for (int i = 0; i < kWarmUps + kRepaints; ++i) {
        long sum = 0;
        const auto sink = [&sum](int x, int y) { sum += x ^ y; };
        const Clock::time_point start = Clock::now();
        curve::TraceCurve(client.right, client.bottom, curve::Settings, sink,
                          curve::TracePath::Fast, &counts);
        const Clock::time_point traced = Clock::now();
        curve::TraceCurve(client.right, client.bottom, curve::Settings, sink,
                          curve::TracePath::Plain);
        const Clock::time_point tracedPlain = Clock::now();
        if (sum == -1) {
            std::puts("");  // keeps the traces from being optimised away
        }

        // Two digit keys in turn: each repaints the same curve.
        const WPARAM key = i % 2 == 0 ? kDigitOne : kDigitTwo;
        const int paintsBefore = gProbe.paints;
        const Clock::time_point pressed = Clock::now();
        CurveWndProc(window, WM_KEYDOWN, key, 0);
        MSG message;
        while (gProbe.paints == paintsBefore && GetMessageA(&message, nullptr, 0, 0) > 0) {
            DispatchMessageA(&message);
        }
        if (i >= kWarmUps) {
            trace.push_back(Milliseconds(start, traced));
            plainTrace.push_back(Milliseconds(traced, tracedPlain));
            paint.push_back(Milliseconds(gProbe.beginPaint, gProbe.endPaint));
            keyToTitle.push_back(Milliseconds(pressed, gProbe.titleSet));
        }
    }
    const double traceMs = Median(trace);
    const double plainMs = Median(plainTrace);
    const double paintMs = Median(paint);
    std::printf("%-22s %8ld %6ld %8.2f %8.2f %6.2f %8.2f %12.2f %10.2f\n", row.name, counts.points,
                counts.plainPoints, traceMs, plainMs, traceMs / plainMs, paintMs,
                Median(keyToTitle), paintMs / traceMs);
}

}  // namespace

HDC ProbeBeginPaint(HWND window, PAINTSTRUCT* paint)
{
    gProbe.beginPaint = Clock::now();
    return BeginPaint(window, paint);
}

BOOL ProbeEndPaint(HWND window, const PAINTSTRUCT* paint)
{
    const BOOL result = EndPaint(window, paint);
    gProbe.endPaint = Clock::now();
    return result;
}

BOOL ProbeSetWindowTextA(HWND window, LPCSTR text)
{
    const BOOL result = SetWindowTextA(window, text);
    gProbe.titleSet = Clock::now();
    ++gProbe.paints;
    return result;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
                   int /*showCommand*/)
{
#if defined(_WIN32)
    // The runtime's start-up must have set the x87 precision control to 53
    // bits, as the program's own start-up does, or the traces measured here
    // would not round as the program's.
    if ((_controlfp(0, 0) & _MCW_PC) != _PC_53) {
        std::fprintf(stderr, "latency: x87 precision control is not 53 bits: %#x\n",
                     _controlfp(0, 0) & _MCW_PC);
        return 3;
    }
#endif
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = CurveWndProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kCurveClassName;
    if (RegisterClassA(&windowClass) == 0) {
        std::fprintf(stderr, "latency: cannot register the window class\n");
        return 1;
    }
    RECT outer = {0, 0, kClientSide, kClientSide};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    HWND window = CreateWindowExA(0, kCurveClassName, "", WS_OVERLAPPEDWINDOW, 0, 0,
                                  outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                  nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "latency: cannot create the window\n");
        return 2;
    }
    ShowWindow(window, SW_SHOWNORMAL);

    // Let the first paint through before measuring.
    MSG message;
    while (gProbe.paints == 0 && GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    RECT client;
    GetClientRect(window, &client);
    std::printf("client %ld x %ld, medians of %d repaints, times in ms\n",
                static_cast<long>(client.right), static_cast<long>(client.bottom), kRepaints);
    // "plain": the points taken the plain way, the plain way's trace, and the
    // trace's share of it.
    std::printf("%-22s %8s %6s %8s %8s %6s %8s %12s %10s\n", "settings", "points", "plain", "trace",
                "plain", "share", "paint", "key-to-title", "paint/trace");
    const Row rows[] = {
        {"light (11, 7, 50)", {11, 7, 50, 0x00965AF0}},
        {"heavy (50, 49, 100)", {50, 49, 100, 0x00965AF0}},
    };
    for (const Row& row : rows) {
        Measure(window, row);
    }
    std::fflush(stdout);
    DestroyWindow(window);
    return 0;
}
