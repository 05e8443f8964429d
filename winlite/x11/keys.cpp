#include "x11/keys.h"

#include <X11/keysym.h>

#include <iterator>

namespace winlite::x11 {
namespace {

// Codes the window header does not name because the shell never uses them.
constexpr WPARAM kVkSeparator = 0x6C;
constexpr WPARAM kVkSnapshot = 0x2C;
constexpr WPARAM kVkLeftWindows = 0x5B;
constexpr WPARAM kVkRightWindows = 0x5C;
constexpr WPARAM kVkApps = 0x5D;
constexpr WPARAM kVkScroll = 0x91;
constexpr int kFunctionKeys = 24;  // F1 to F24

struct KeyPair {
    KeySym symbol;
    WPARAM key;
};

// Keys outside the keypad whose symbol does not depend on the modifiers.
constexpr KeyPair kMainKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},          {XK_ISO_Left_Tab, VK_TAB},
    {XK_Clear, VK_CLEAR},        {XK_Return, VK_RETURN},    {XK_Pause, VK_PAUSE},
    {XK_Escape, VK_ESCAPE},      {XK_space, VK_SPACE},      {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},          {XK_End, VK_END},          {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},          {XK_Up, VK_UP},            {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},          {XK_Print, kVkSnapshot},   {XK_Insert, VK_INSERT},
    {XK_Delete, VK_DELETE},      {XK_Shift_L, VK_SHIFT},    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},  {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},         {XK_ISO_Level3_Shift, VK_MENU}, {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, kVkScroll}, {XK_Super_L, kVkLeftWindows},
    {XK_Super_R, kVkRightWindows}, {XK_Menu, kVkApps},
    // Punctuation of the US layout, by the platform's OEM codes.
    {XK_semicolon, 0xBA},        {XK_equal, 0xBB},          {XK_comma, 0xBC},
    {XK_minus, 0xBD},            {XK_period, 0xBE},         {XK_slash, 0xBF},
    {XK_grave, 0xC0},            {XK_bracketleft, 0xDB},    {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},     {XK_apostrophe, 0xDE},
};

// The keypad, by the symbol that Num Lock and Shift select.
constexpr KeyPair kKeypadKeys[] = {
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},        {XK_KP_Separator, kVkSeparator},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Enter, VK_RETURN},      {XK_KP_Space, VK_SPACE},     {XK_KP_Tab, VK_TAB},
    {XK_KP_Home, VK_HOME},         {XK_KP_Left, VK_LEFT},       {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},       {XK_KP_Down, VK_DOWN},       {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},         {XK_KP_End, VK_END},         {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Insert, VK_INSERT},     {XK_KP_Delete, VK_DELETE},   {XK_KP_F1, VK_F1},
    {XK_KP_F2, VK_F1 + 1},         {XK_KP_F3, VK_F1 + 2},       {XK_KP_F4, VK_F1 + 3},
};

bool IsKeypad(KeySym symbol)
{
    return symbol >= XK_KP_Space && symbol <= XK_KP_Equal;
}

WPARAM Lookup(const KeyPair* first, const KeyPair* last, KeySym symbol)
{
    for (const KeyPair* pair = first; pair != last; ++pair) {
        if (pair->symbol == symbol) {
            return pair->key;
        }
    }
    return 0;
}

bool IsDigit(KeySym symbol)
{
    return symbol >= XK_0 && symbol <= XK_9;
}

// X key codes are the Linux input codes plus 8. Below 0x59 an input code is
// the key's set 1 scan code; the keys that send the 0xE0 prefix have input
// codes of their own, listed here with their scan codes after the prefix.
constexpr unsigned kInputCodeOffset = 8;
constexpr unsigned kLastPlainScanCode = 0x58;

struct ExtendedKey {
    unsigned inputCode;
    unsigned scanCode;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47},
    {103, 0x48}, {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50},
    {109, 0x51}, {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
};

}  // namespace

ScanCode ScanCodeFor(unsigned keyCode)
{
    const unsigned input = keyCode - kInputCodeOffset;
    if (keyCode >= kInputCodeOffset && input <= kLastPlainScanCode) {
        return ScanCode{input, false};
    }
    for (const ExtendedKey& key : kExtendedKeys) {
        if (key.inputCode == input) {
            return ScanCode{key.scanCode, true};
        }
    }
    return ScanCode{0, false};
}

WPARAM VirtualKeyFor(const KeySymbols& symbols)
{
    const KeySym plain = symbols.plain;
    const KeySym modified = symbols.modified;
    if (IsKeypad(plain)) {
        if (modified >= XK_KP_0 && modified <= XK_KP_9) {
            return VK_NUMPAD0 + (modified - XK_KP_0);
        }
        return Lookup(std::begin(kKeypadKeys), std::end(kKeypadKeys), modified);
    }
    if (plain >= XK_a && plain <= XK_z) {
        return 'A' + (plain - XK_a);
    }
    if (plain >= XK_A && plain <= XK_Z) {
        return 'A' + (plain - XK_A);
    }
    if (IsDigit(plain)) {
        return '0' + (plain - XK_0);
    }
    if (IsDigit(symbols.shifted)) {
        return '0' + (symbols.shifted - XK_0);
    }
    if (plain >= XK_F1 && plain < XK_F1 + kFunctionKeys) {
        return VK_F1 + (plain - XK_F1);
    }
    return Lookup(std::begin(kMainKeys), std::end(kMainKeys), plain);
}

}  // namespace winlite::x11
