// Runs the program's own WinMain in this process, under conditions that a
// started copy of Wyreno.exe cannot be put in:
//   class-taken     the window class is registered already, so WinMain's
//                   registration fails
//   window-refused  a CBT hook refuses to create any window
//   first-paint     watches the title just before and just after the first
//                   paint, then closes the window
// Exits with WinMain's result, or with 90 when the set-up or a watch failed.
#include <windows.h>

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);

namespace {

constexpr int kHarnessFailed = 90;
constexpr UINT kAfterFirstPaint = WM_APP + 1;
constexpr char kFirstTitle[] = "Wy\xf8" "eno  -   11 / 7   50%";

bool sawPaint = false;
bool titleEmptyBeforePaint = false;
bool titleSetByPaint = false;

// Refuses every window this thread creates.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void PrintTitle(const char* when, const char* title)
{
    std::printf("title %s: \"", when);
    for (const char* c = title; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= 0x20 && byte < 0x7F) {
            std::putchar(byte);
        } else {
            std::printf("\\x%02x", byte);
        }
    }
    std::printf("\"\n");
}

// Sees each message the loop takes from the queue before it is dispatched.
// At the first WM_PAINT the title must still be empty; the message posted
// then comes out of the queue only after that paint, when the title must
// show the first status.
LRESULT CALLBACK WatchMessages(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        char title[64] = {};
        if (message->message == WM_PAINT && !sawPaint) {
            sawPaint = true;
            GetWindowTextA(message->hwnd, title, sizeof title);
            PrintTitle("before the first paint", title);
            titleEmptyBeforePaint = title[0] == '\0';
            PostMessageA(message->hwnd, kAfterFirstPaint, 0, 0);
        } else if (message->message == kAfterFirstPaint) {
            GetWindowTextA(message->hwnd, title, sizeof title);
            PrintTitle("after the first paint", title);
            titleSetByPaint = std::strcmp(title, kFirstTitle) == 0;
            PostMessageA(message->hwnd, WM_CLOSE, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool TakeClass(HINSTANCE instance)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "WyrenoWndCls";
    return RegisterClassA(&windowClass) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: shell_harness class-taken|window-refused|first-paint\n");
        return kHarnessFailed;
    }
    const char* mode = argv[1];
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const bool firstPaint = std::strcmp(mode, "first-paint") == 0;

    bool ready = false;
    if (std::strcmp(mode, "class-taken") == 0) {
        ready = TakeClass(instance);
    } else if (std::strcmp(mode, "window-refused") == 0) {
        ready = SetWindowsHookExA(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId()) != nullptr;
    } else if (firstPaint) {
        ready = SetWindowsHookExA(WH_GETMESSAGE, WatchMessages, nullptr, GetCurrentThreadId()) !=
                nullptr;
    }
    if (!ready) {
        std::printf("shell_harness: cannot set up \"%s\"\n", mode);
        return kHarnessFailed;
    }

    char commandLine[] = "";
    const int result = WinMain(instance, nullptr, commandLine, SW_SHOWNORMAL);
    std::printf("shell_harness %s: WinMain returned %d\n", mode, result);
    if (firstPaint && !(sawPaint && titleEmptyBeforePaint && titleSetByPaint)) {
        std::printf("shell_harness: the title did not go from empty to \"%s\" at the first paint\n",
                    "Wy\\xf8eno  -   11 / 7   50%");
        return kHarnessFailed;
    }
    return result;
}
