// Window classes, and the stock brushes and the cursor a class refers to.
#include <cstring>

#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// Stock brushes, in GetStockObject order: white, light grey, grey, dark grey, black.
struct Brush {
    COLORREF color;
};
// A stock brush's handle is the address of its entry, so GetStockObject(n) hands out
// &kStockBrushes[n] and BrushColor maps a handle back by comparing addresses.
constexpr Brush kStockBrushes[] = {{0x00FFFFFF}, {0x00C0C0C0}, {0x00808080}, {0x00404040},
                                   {0x00000000}};
constexpr int kStockBrushCount = sizeof kStockBrushes / sizeof kStockBrushes[0];

// The arrow is the only cursor.
struct Cursor {
    int id;
};
// LoadCursorA hands out this object's address as the only cursor handle, and IsArrowCursor
// compares against it.
constexpr Cursor kArrowCursor{1};

// Registered atoms start one above this: slot 0 gives 0xC001, slot 2 gives 0xC003.
constexpr ATOM kFirstClassAtom = 0xC000;

template <class Handle>
Handle HandleTo(const void* object)
{
    return static_cast<Handle>(const_cast<void*>(object));
}

}  // namespace

// Only ASCII letters fold case, so "Main" matches "mAIN", while other bytes such as Windows-1250
// letters must be equal.
bool SameName(const char* first, const char* second)
{
    for (;; ++first, ++second) {
        const auto a = static_cast<unsigned char>(*first);
        const auto b = static_cast<unsigned char>(*second);
        const auto lowerA = a >= 'A' && a <= 'Z' ? a + ('a' - 'A') : a;
        const auto lowerB = b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b;
        if (lowerA != lowerB) {
            return false;
        }
        // Checked after the comparison, so a terminator in only one of the strings has already
        // returned false.
        if (a == 0) {
            return true;
        }
    }
}

const WindowClass* FindClass(const char* name)
{
    for (const WindowClass& windowClass : gState.classes) {
        if (windowClass.registered && SameName(windowClass.name, name)) {
            return &windowClass;
        }
    }
    return nullptr;
}

// Any handle that is not a stock brush, null included, gives false and leaves color untouched.
bool BrushColor(HBRUSH brush, COLORREF* color)
{
    for (const Brush& stock : kStockBrushes) {
        if (HandleTo<HBRUSH>(&stock) == brush) {
            *color = stock.color;
            return true;
        }
    }
    return false;
}

bool IsArrowCursor(HCURSOR cursor)
{
    return cursor != nullptr && cursor == HandleTo<HCURSOR>(&kArrowCursor);
}

ATOM RegisterClassA(const WNDCLASSA* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr) {
        return 0;
    }
    const std::size_t length = std::strlen(windowClass->lpszClassName);
    // The name and its terminator must fit the entry's buffer; a name already registered, in any
    // case, is refused rather than replaced.
    if (length >= kClassNameSize || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    for (int i = 0; i < kMaxClasses; ++i) {
        WindowClass& entry = gState.classes[i];
        if (!entry.registered) {
            entry.registered = true;
            std::memcpy(entry.name, windowClass->lpszClassName, length + 1);
            entry.description = *windowClass;
            // Points the copy at the entry's own name, so the caller's string need not outlive the
            // call.
            entry.description.lpszClassName = entry.name;
            return static_cast<ATOM>(kFirstClassAtom + i + 1);
        }
    }
    return 0;
}

const WNDCLASSA* RegisteredClass(const char* name)
{
    const WindowClass* windowClass = name != nullptr ? FindClass(name) : nullptr;
    return windowClass != nullptr ? &windowClass->description : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE /*instance*/, LPCSTR /*name*/)
{
    return HandleTo<HCURSOR>(&kArrowCursor);
}

HGDIOBJ GetStockObject(int object)
{
    return object >= 0 && object < kStockBrushCount ? HandleTo<HGDIOBJ>(&kStockBrushes[object])
                                                     : nullptr;
}

}  // namespace winlite::core
