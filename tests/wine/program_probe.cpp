#include "program_probe.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "model.h"

namespace probe {

namespace {

constexpr char kClassName[] = "WyrenoWndCls";
constexpr char kTitleMarker[] = "?";
// How long a program may take to show its window, or to end. Only a hang
// runs into them: an ending program may not have got through its start yet
// (the shell harness is waited for from CreateProcess on), and where 32-bit
// programs run emulated a start takes seconds, more on a busy machine.
constexpr DWORD kStartTimeoutMs = 30000;
constexpr DWORD kExitTimeoutMs = kStartTimeoutMs;
// The picture normally reaches the screen within a few milliseconds; once a
// picture was wrong, later checks wait less so that a broken build fails fast.
constexpr DWORD kPictureTimeoutMs = 5000;
constexpr DWORD kPictureTimeoutAfterFailureMs = 1000;
constexpr DWORD kPollMs = 20;

int checks = 0;
int failures = 0;
bool pictureFailed = false;

// Bytes above 0x7F as \xNN, so that titles print the same in any locale.
std::string Printable(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            result += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            result += escaped;
        }
    }
    return result;
}

std::string Printable(const std::wstring& text)
{
    std::string result;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            result += static_cast<char>(c);
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            result += escaped;
        }
    }
    return result;
}

HWND FindProgramWindow(DWORD processId)
{
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kClassName, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId) {
            return window;
        }
    }
    return nullptr;
}

std::string Title(HWND window)
{
    char text[256] = {};
    const int length = GetWindowTextA(window, text, sizeof text);
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring WideTitle(HWND window)
{
    wchar_t text[256] = {};
    const int length = GetWindowTextW(window, text, sizeof text / sizeof text[0]);
    return std::wstring(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// The client area's pixels that lie on the virtual screen, as COLORREFs, read
// from the screen where the client area is: what the program flushed to the
// display, not what it keeps in memory.
bool CaptureClient(HWND window, model::ShownPicture& capture)
{
    RECT client;
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const RECT onScreen = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    const int screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const RECT screen = {screenLeft, screenTop, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    RECT visible;
    capture = model::ShownPicture{};
    if (IntersectRect(&visible, &onScreen, &screen) == 0) {
        return true;
    }
    const int width = visible.right - visible.left;
    const int height = visible.bottom - visible.top;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC screenDc = GetDC(nullptr);
    HDC memoryDc = CreateCompatibleDC(screenDc);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = bitmap != nullptr && memoryDc != nullptr;
    if (ok) {
        HGDIOBJ previous = SelectObject(memoryDc, bitmap);
        ok = BitBlt(memoryDc, 0, 0, width, height, screenDc, visible.left, visible.top, SRCCOPY) != 0;
        GdiFlush();
        if (ok) {
            const auto* source = static_cast<const DWORD*>(bits);
            capture.colours.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
            for (size_t i = 0; i < capture.colours.size(); ++i) {
                const DWORD bgr = source[i];  // 0x00RRGGBB in a 32-bit DIB
                capture.colours[i] = RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
            }
        }
        SelectObject(memoryDc, previous);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    if (memoryDc != nullptr) {
        DeleteDC(memoryDc);
    }
    ReleaseDC(nullptr, screenDc);
    capture.left = visible.left - origin.x;
    capture.top = visible.top - origin.y;
    capture.width = width;
    capture.height = height;
    return ok;
}

}  // namespace

// The debugger side of StartWatched(): a thread that starts the program,
// since only the starting thread receives its debug events, and then
// handles them until the program ends.
struct Watch {
    std::string path;
    int showCommand = kNoShowCommand;
    HANDLE started = nullptr;  // an event, set once CreateProcess returned
    bool ok = false;
    DWORD error = 0;
    PROCESS_INFORMATION process{};
    HANDLE thread = nullptr;
    // The program's own image: exceptions raised elsewhere (in system DLLs,
    // which may use them internally) are not counted.
    ULONG_PTR imageStart = 0;
    ULONG_PTR imageEnd = 0;
    std::atomic<long> exceptions{0};
    DWORD firstCode = 0;  // written before the count becomes 1
    ULONG_PTR firstAddress = 0;
};

namespace {

// SizeOfImage from the PE headers of the image mapped in the process.
ULONG_PTR ImageSize(HANDLE process, const void* base)
{
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS nt{};
    const auto* bytes = static_cast<const char*>(base);
    if (ReadProcessMemory(process, base, &dos, sizeof dos, nullptr) == 0 ||
        ReadProcessMemory(process, bytes + dos.e_lfanew, &nt, sizeof nt, nullptr) == 0) {
        return 0;
    }
    return nt.OptionalHeader.SizeOfImage;
}

// What an exception code means, for a failure message. Every exception in
// the program's code fails the check, whatever its code: under qemu an access
// violation in 32-bit code arrives as an illegal instruction.
const char* ExceptionMeaning(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction, or an access violation when emulated";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer division by zero";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    default:
        return "exception";
    }
}

DWORD WINAPI RunDebugger(void* parameter)
{
    auto& watch = *static_cast<Watch*>(parameter);
    std::string commandLine = "\"" + watch.path + "\"";
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (watch.showCommand != kNoShowCommand) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(watch.showCommand);
    }
    watch.ok = CreateProcessA(watch.path.c_str(), buffer.data(), nullptr, nullptr, FALSE,
                              DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &startup,
                              &watch.process) != 0;
    watch.error = GetLastError();
    SetEvent(watch.started);
    if (!watch.ok) {
        return 0;
    }
    for (;;) {
        DEBUG_EVENT event{};
        if (WaitForDebugEvent(&event, INFINITE) == 0) {
            return 0;
        }
        DWORD continueStatus = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT: {
            const CREATE_PROCESS_DEBUG_INFO& info = event.u.CreateProcessInfo;
            watch.imageStart = reinterpret_cast<ULONG_PTR>(info.lpBaseOfImage);
            watch.imageEnd = watch.imageStart + ImageSize(info.hProcess, info.lpBaseOfImage);
            if (info.hFile != nullptr) {
                CloseHandle(info.hFile);
            }
            break;
        }
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile != nullptr) {
                CloseHandle(event.u.LoadDll.hFile);
            }
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
            const auto address = reinterpret_cast<ULONG_PTR>(record.ExceptionAddress);
            if (event.u.Exception.dwFirstChance != 0 && address >= watch.imageStart &&
                address < watch.imageEnd) {
                if (watch.exceptions.load() == 0) {
                    watch.firstCode = record.ExceptionCode;
                    watch.firstAddress = address;
                }
                ++watch.exceptions;
            }
            // The loader's breakpoint is the debugger's to take; anything
            // else goes on to the program's own handlers.
            if (record.ExceptionCode != EXCEPTION_BREAKPOINT) {
                continueStatus = DBG_EXCEPTION_NOT_HANDLED;
            }
            break;
        }
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
            return 0;
        }
    }
}

}  // namespace

Program::Program() = default;
Program::~Program() = default;
Program::Program(Program&&) noexcept = default;
Program& Program::operator=(Program&&) noexcept = default;

void Check(bool ok, const char* format, ...)
{
    ++checks;
    if (ok) {
        return;
    }
    ++failures;
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("FAIL: ", stdout);
    std::vprintf(format, arguments);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    va_end(arguments);
}

int CheckCount()
{
    return checks;
}

int FailureCount()
{
    return failures;
}

std::string SiblingPath(const char* fileName)
{
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string directory(path, length);
    const size_t slash = directory.find_last_of("\\/");
    directory.erase(slash == std::string::npos ? 0 : slash + 1);
    return directory + fileName;
}

bool Start(const std::string& path, const char* arguments, Program& program)
{
    std::string commandLine = "\"" + path + "\"";
    if (arguments != nullptr && arguments[0] != '\0') {
        commandLine += ' ';
        commandLine += arguments;
    }
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Handles inherited, so that console test programs write to our output.
    const bool started = CreateProcessA(path.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &program.process) != 0;
    Check(started, "cannot start %s (error %lu)", path.c_str(), GetLastError());
    return started;
}

bool StartWatched(const std::string& path, Program& program, int showCommand)
{
    program.watch = std::make_unique<Watch>();
    Watch& watch = *program.watch;
    watch.path = path;
    watch.showCommand = showCommand;
    watch.started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    watch.thread = CreateThread(nullptr, 0, RunDebugger, &watch, 0, nullptr);
    if (watch.started == nullptr || watch.thread == nullptr) {
        Check(false, "cannot start the debugger thread (error %lu)", GetLastError());
        return false;
    }
    WaitForSingleObject(watch.started, INFINITE);
    Check(watch.ok, "cannot start %s under the debugger (error %lu)", path.c_str(), watch.error);
    if (watch.ok) {
        program.process = watch.process;
    }
    return watch.ok;
}

void CheckNoExceptions(const Program& program, const char* when)
{
    if (program.watch == nullptr) {
        return;
    }
    const long exceptions = program.watch->exceptions.load();
    const DWORD firstCode = exceptions == 0 ? 0UL : program.watch->firstCode;
    Check(exceptions == 0,
          "%s: %ld exceptions in the program's code, the first %08lx (%s) at %08lx", when,
          exceptions, firstCode, ExceptionMeaning(firstCode),
          static_cast<unsigned long>(exceptions == 0 ? 0 : program.watch->firstAddress));
}

namespace {

// Polls until the program has a main window for which ready() holds.
bool WaitForWindow(Program& program, bool (*ready)(HWND), const char* what)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kStartTimeoutMs) {
        program.window = FindProgramWindow(program.process.dwProcessId);
        if (program.window != nullptr && ready(program.window)) {
            return true;
        }
        if (WaitForSingleObject(program.process.hProcess, kPollMs) == WAIT_OBJECT_0) {
            break;
        }
    }
    Check(false, "the program's window was not %s (window %p)", what,
          static_cast<void*>(program.window));
    return false;
}

}  // namespace

bool WaitForPaintedWindow(Program& program)
{
    return WaitForWindow(
        program, [](HWND window) { return GetWindowTextLengthA(window) > 0; }, "painted");
}

bool WaitForShownWindow(Program& program)
{
    if (!WaitForWindow(program, [](HWND window) { return IsWindowVisible(window) != 0; },
                       "shown")) {
        return false;
    }
    // ShowWindow has returned in the program once its thread answers.
    Settle(program.window);
    return true;
}

bool WaitForExit(const Program& program, DWORD& exitCode)
{
    if (WaitForSingleObject(program.process.hProcess, kExitTimeoutMs) != WAIT_OBJECT_0) {
        return false;
    }
    return GetExitCodeProcess(program.process.hProcess, &exitCode) != 0;
}

void Finish(Program& program)
{
    if (program.process.hProcess != nullptr) {
        if (WaitForSingleObject(program.process.hProcess, 0) != WAIT_OBJECT_0) {
            TerminateProcess(program.process.hProcess, 99);
            WaitForSingleObject(program.process.hProcess, kExitTimeoutMs);
        }
        CloseHandle(program.process.hThread);
        CloseHandle(program.process.hProcess);
    }
    if (program.watch != nullptr) {
        // The debugger thread ends with the program's exit event.
        const bool debuggerEnded =
            program.watch->thread == nullptr ||
            WaitForSingleObject(program.watch->thread, kExitTimeoutMs) == WAIT_OBJECT_0;
        if (!debuggerEnded) {
            // The thread still uses the watch: left to it rather than freed.
            static_cast<void>(program.watch.release());
        } else {
            if (program.watch->thread != nullptr) {
                CloseHandle(program.watch->thread);
            }
            if (program.watch->started != nullptr) {
                CloseHandle(program.watch->started);
            }
        }
    }
    program = Program{};
}

void Settle(HWND window)
{
    UpdateWindow(window);
    SendMessageA(window, WM_NULL, 0, 0);
}

void PressKey(HWND window, WPARAM key)
{
    // Repeat count 1 and the key's scan code, as for a real first press.
    const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    const LPARAM keyData = 1 | static_cast<LPARAM>(scanCode << 16);
    SendMessageA(window, WM_KEYDOWN, key, keyData);
}

bool WaitForPostedMessages(HWND window, DWORD timeoutMs)
{
    // A thread gets WM_PAINT only once no posted message is left in its
    // queue. The marker is set after the last post, and the invalidation
    // makes sure a paint follows even when the program painted just before;
    // so the first paint that replaces the marker came after the queue ran dry.
    MarkTitle(window);
    InvalidateRect(window, nullptr, TRUE);
    const DWORD start = GetTickCount();
    while (TitleIsMarker(window)) {
        if (GetTickCount() - start >= timeoutMs) {
            return false;
        }
        Sleep(kPollMs);
    }
    return true;
}

bool IsRunning(const Program& program)
{
    return program.process.hProcess != nullptr &&
           WaitForSingleObject(program.process.hProcess, 0) == WAIT_TIMEOUT;
}

void MarkTitle(HWND window)
{
    SetWindowTextA(window, kTitleMarker);
}

bool TitleIsMarker(HWND window)
{
    return Title(window) == kTitleMarker;
}

void CheckTitle(HWND window, const char* status, const char* when)
{
    const std::string expected = std::string("Wy\xf8" "eno  -   ") + status;
    const std::string actual = Title(window);
    Check(actual == expected, "%s: title bytes \"%s\", expected \"%s\"", when,
          Printable(actual).c_str(), Printable(expected).c_str());

    std::wstring expectedWide = L"Wy\u0159eno  -   ";
    for (const char* c = status; *c != '\0'; ++c) {
        expectedWide += static_cast<wchar_t>(*c);
    }
    const std::wstring actualWide = WideTitle(window);
    Check(actualWide == expectedWide, "%s: Unicode title \"%s\", expected \"%s\"", when,
          Printable(actualWide).c_str(), Printable(expectedWide).c_str());
}

void CheckPicture(HWND window, const curve::CurveSettings& settings, const char* when)
{
    RECT client = {};
    GetClientRect(window, &client);

    // The program flushes its drawing to the screen when its message loop
    // goes idle, so the picture may lag a little behind the paint.
    model::ShownPicture capture;
    std::string difference;
    bool captured = false;
    const DWORD start = GetTickCount();
    do {
        captured = CaptureClient(window, capture);
        if (captured) {
            difference = model::PictureDifference(settings, client.right, client.bottom, capture);
            if (difference.empty()) {
                Check(true, "%s", when);
                return;
            }
        }
        Sleep(kPollMs);
    } while (GetTickCount() - start <
             (pictureFailed ? kPictureTimeoutAfterFailureMs : kPictureTimeoutMs));

    pictureFailed = true;

    Check(captured, "%s: cannot read the client area's pixels back", when);
    if (captured) {
        Check(false, "%s: %s", when, difference.c_str());
    }
}

SIZE ResizeClient(HWND window, int width, int height)
{
    RECT frame = {0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle(window);
    RECT client = {};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

}  // namespace probe
