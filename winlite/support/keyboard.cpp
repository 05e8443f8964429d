/*
 * Turns an XKB key code and its key symbols into the platform's key identity: a virtual-key code,
 * a set 1 scan code and whether that scan code is extended. Translate removes the offset of 8 to
 * get the Linux input code. ScanCodeFor derives the scan code from the input code alone.
 * VirtualKeyFor picks the virtual key mainly from the symbols, and falls back on the key's US
 * keyboard position. Ctrl+Pause is settled after both, since only the symbols reveal it and it
 * changes the scan code; KeyEventOf then joins the key with the press, modifier and time state
 * into a core::KeyEvent.
 */
#include "support/keyboard.h"

#include <iterator>

namespace winlite::keyboard {
namespace {

// ---- Key symbols (X11's keysymdef.h numbers) ------------------------------------
// Latin-1 symbols are their characters' codes.
constexpr KeySym kSymSpace = 0x0020;
constexpr KeySym kSymApostrophe = 0x0027;
constexpr KeySym kSymComma = 0x002C;
constexpr KeySym kSymMinus = 0x002D;
constexpr KeySym kSymPeriod = 0x002E;
constexpr KeySym kSymSlash = 0x002F;
constexpr KeySym kSymDigit0 = 0x0030;
constexpr KeySym kSymDigit9 = 0x0039;
constexpr KeySym kSymSemicolon = 0x003B;
constexpr KeySym kSymEqual = 0x003D;
constexpr KeySym kSymUpperA = 0x0041;
constexpr KeySym kSymUpperZ = 0x005A;
constexpr KeySym kSymBracketLeft = 0x005B;
constexpr KeySym kSymBackslash = 0x005C;
constexpr KeySym kSymBracketRight = 0x005D;
constexpr KeySym kSymGrave = 0x0060;
constexpr KeySym kSymLowerA = 0x0061;
constexpr KeySym kSymLowerZ = 0x007A;
constexpr KeySym kSymLevel3Shift = 0xFE03;  // AltGr
constexpr KeySym kSymLeftTab = 0xFE20;      // Shift+Tab
constexpr KeySym kSymBackSpace = 0xFF08;
constexpr KeySym kSymTab = 0xFF09;
constexpr KeySym kSymClear = 0xFF0B;
constexpr KeySym kSymReturn = 0xFF0D;
constexpr KeySym kSymPause = 0xFF13;
constexpr KeySym kSymScrollLock = 0xFF14;
constexpr KeySym kSymEscape = 0xFF1B;
constexpr KeySym kSymHome = 0xFF50;
constexpr KeySym kSymLeft = 0xFF51;
constexpr KeySym kSymUp = 0xFF52;
constexpr KeySym kSymRight = 0xFF53;
constexpr KeySym kSymDown = 0xFF54;
constexpr KeySym kSymPrior = 0xFF55;
constexpr KeySym kSymNext = 0xFF56;
constexpr KeySym kSymEnd = 0xFF57;
constexpr KeySym kSymPrint = 0xFF61;
constexpr KeySym kSymInsert = 0xFF63;
constexpr KeySym kSymMenu = 0xFF67;
constexpr KeySym kSymBreak = 0xFF6B;  // Ctrl+Pause
constexpr KeySym kSymNumLock = 0xFF7F;
constexpr KeySym kSymKeypadSpace = 0xFF80;  // the first keypad symbol
constexpr KeySym kSymKeypadTab = 0xFF89;
constexpr KeySym kSymKeypadEnter = 0xFF8D;
constexpr KeySym kSymKeypadF1 = 0xFF91;
constexpr KeySym kSymKeypadF4 = 0xFF94;
constexpr KeySym kSymKeypadHome = 0xFF95;
constexpr KeySym kSymKeypadLeft = 0xFF96;
constexpr KeySym kSymKeypadUp = 0xFF97;
constexpr KeySym kSymKeypadRight = 0xFF98;
constexpr KeySym kSymKeypadDown = 0xFF99;
constexpr KeySym kSymKeypadPrior = 0xFF9A;
constexpr KeySym kSymKeypadNext = 0xFF9B;
constexpr KeySym kSymKeypadEnd = 0xFF9C;
constexpr KeySym kSymKeypadBegin = 0xFF9D;
constexpr KeySym kSymKeypadInsert = 0xFF9E;
constexpr KeySym kSymKeypadDelete = 0xFF9F;
constexpr KeySym kSymKeypadMultiply = 0xFFAA;
constexpr KeySym kSymKeypadAdd = 0xFFAB;
constexpr KeySym kSymKeypadSeparator = 0xFFAC;
constexpr KeySym kSymKeypadSubtract = 0xFFAD;
constexpr KeySym kSymKeypadDecimal = 0xFFAE;
constexpr KeySym kSymKeypadDivide = 0xFFAF;
constexpr KeySym kSymKeypad0 = 0xFFB0;
constexpr KeySym kSymKeypad9 = 0xFFB9;
constexpr KeySym kSymKeypadEqual = 0xFFBD;  // the last keypad symbol
constexpr KeySym kSymF1 = 0xFFBE;
constexpr KeySym kSymF24 = 0xFFD5;
constexpr KeySym kSymShiftLeft = 0xFFE1;
constexpr KeySym kSymShiftRight = 0xFFE2;
constexpr KeySym kSymControlLeft = 0xFFE3;
constexpr KeySym kSymControlRight = 0xFFE4;
constexpr KeySym kSymCapsLock = 0xFFE5;
constexpr KeySym kSymAltLeft = 0xFFE9;
constexpr KeySym kSymAltRight = 0xFFEA;
constexpr KeySym kSymSuperLeft = 0xFFEB;
constexpr KeySym kSymSuperRight = 0xFFEC;
constexpr KeySym kSymDelete = 0xFFFF;

// ---- Virtual-key codes the window header leaves out (the shell uses none) -------
constexpr UINT kVkCancel = 0x03;
constexpr UINT kVkSnapshot = 0x2C;
constexpr UINT kVkLeftWindows = 0x5B;
constexpr UINT kVkRightWindows = 0x5C;
constexpr UINT kVkApps = 0x5D;
constexpr UINT kVkSeparator = 0x6C;
constexpr UINT kVkScroll = 0x91;
// Punctuation by the platform's OEM codes, named by the US keyboard's symbol.
constexpr UINT kVkSemicolon = 0xBA;
constexpr UINT kVkEqual = 0xBB;
constexpr UINT kVkComma = 0xBC;
constexpr UINT kVkMinus = 0xBD;
constexpr UINT kVkPeriod = 0xBE;
constexpr UINT kVkSlash = 0xBF;
constexpr UINT kVkGrave = 0xC0;
constexpr UINT kVkBracketLeft = 0xDB;
constexpr UINT kVkBackslash = 0xDC;
constexpr UINT kVkBracketRight = 0xDD;
constexpr UINT kVkApostrophe = 0xDE;
constexpr UINT kVk102 = 0xE2;  // the key between left Shift and Z on ISO keyboards

// One row of a symbol table; Lookup answers with key for the first row whose symbol matches.
struct SymbolKey {
    KeySym symbol;
    UINT key;
};

// Keys outside the keypad, by their first symbol.
constexpr SymbolKey kMainKeys[] = {
    {kSymBackSpace, VK_BACK},       {kSymTab, VK_TAB},
    {kSymLeftTab, VK_TAB},          {kSymClear, VK_CLEAR},
    {kSymReturn, VK_RETURN},        {kSymPause, VK_PAUSE},
    {kSymEscape, VK_ESCAPE},        {kSymSpace, VK_SPACE},
    {kSymPrior, VK_PRIOR},          {kSymNext, VK_NEXT},
    {kSymEnd, VK_END},              {kSymHome, VK_HOME},
    {kSymLeft, VK_LEFT},            {kSymUp, VK_UP},
    {kSymRight, VK_RIGHT},          {kSymDown, VK_DOWN},
    {kSymPrint, kVkSnapshot},       {kSymInsert, VK_INSERT},
    {kSymDelete, VK_DELETE},        {kSymShiftLeft, VK_SHIFT},
    {kSymShiftRight, VK_SHIFT},     {kSymControlLeft, VK_CONTROL},
    {kSymControlRight, VK_CONTROL}, {kSymAltLeft, VK_MENU},
    {kSymAltRight, VK_MENU},        {kSymLevel3Shift, VK_MENU},
    {kSymCapsLock, VK_CAPITAL},     {kSymNumLock, VK_NUMLOCK},
    {kSymScrollLock, kVkScroll},    {kSymSuperLeft, kVkLeftWindows},
    {kSymSuperRight, kVkRightWindows}, {kSymMenu, kVkApps},
    {kSymSemicolon, kVkSemicolon},  {kSymEqual, kVkEqual},
    {kSymComma, kVkComma},          {kSymMinus, kVkMinus},
    {kSymPeriod, kVkPeriod},        {kSymSlash, kVkSlash},
    {kSymGrave, kVkGrave},          {kSymBracketLeft, kVkBracketLeft},
    {kSymBackslash, kVkBackslash},  {kSymBracketRight, kVkBracketRight},
    {kSymApostrophe, kVkApostrophe},
};

// The keypad, by the symbol that Num Lock and Shift select.
constexpr SymbolKey kKeypadKeys[] = {
    {kSymKeypadMultiply, VK_MULTIPLY},   {kSymKeypadAdd, VK_ADD},
    {kSymKeypadSeparator, kVkSeparator}, {kSymKeypadSubtract, VK_SUBTRACT},
    {kSymKeypadDecimal, VK_DECIMAL},     {kSymKeypadDivide, VK_DIVIDE},
    {kSymKeypadEnter, VK_RETURN},        {kSymKeypadSpace, VK_SPACE},
    {kSymKeypadTab, VK_TAB},             {kSymKeypadHome, VK_HOME},
    {kSymKeypadLeft, VK_LEFT},           {kSymKeypadUp, VK_UP},
    {kSymKeypadRight, VK_RIGHT},         {kSymKeypadDown, VK_DOWN},
    {kSymKeypadPrior, VK_PRIOR},         {kSymKeypadNext, VK_NEXT},
    {kSymKeypadEnd, VK_END},             {kSymKeypadBegin, VK_CLEAR},
    {kSymKeypadInsert, VK_INSERT},       {kSymKeypadDelete, VK_DELETE},
};

// ---- Key codes -------------------------------------------------------------------
// XKB key codes are the Linux input codes plus 8.
constexpr std::uint32_t kInputCodeOffset = 8;

// The US keyboard's character keys by input code, for layouts whose symbols
// say nothing the platform has a code for (Cyrillic or Greek letters,
// Lithuanian letters on the main row).
struct PlaceKey {
    // The Linux input code, without kInputCodeOffset.
    std::uint32_t inputCode;
    UINT key;
};
// Searched only when no symbol rule matched: input code 16 gives 'Q' whatever letter the layout
// puts on that key.
constexpr PlaceKey kUsPlaces[] = {
    {2, '1'},  {3, '2'},  {4, '3'},  {5, '4'},  {6, '5'},  {7, '6'},  {8, '7'},
    {9, '8'},  {10, '9'}, {11, '0'}, {12, kVkMinus}, {13, kVkEqual},
    {16, 'Q'}, {17, 'W'}, {18, 'E'}, {19, 'R'}, {20, 'T'}, {21, 'Y'}, {22, 'U'},
    {23, 'I'}, {24, 'O'}, {25, 'P'}, {26, kVkBracketLeft}, {27, kVkBracketRight},
    {30, 'A'}, {31, 'S'}, {32, 'D'}, {33, 'F'}, {34, 'G'}, {35, 'H'}, {36, 'J'},
    {37, 'K'}, {38, 'L'}, {39, kVkSemicolon}, {40, kVkApostrophe}, {41, kVkGrave},
    {43, kVkBackslash}, {44, 'Z'}, {45, 'X'}, {46, 'C'}, {47, 'V'}, {48, 'B'},
    {49, 'N'}, {50, 'M'}, {51, kVkComma}, {52, kVkPeriod}, {53, kVkSlash}, {86, kVk102},
};

// Up to this input code an input code is the key's set 1 scan code (Num
// Lock apart); the keys that send the 0xE0 prefix, and Pause, have input
// codes of their own.
constexpr std::uint32_t kLastPlainScanCode = 0x58;
// Num Lock's input code lies below kLastPlainScanCode, so ScanCodeFor keeps it off the plain path
// and finds it in kExtendedKeys; Pause's lies above and is checked on its own.
constexpr std::uint32_t kNumLockInput = 69;
constexpr std::uint32_t kPauseInput = 119;
// Pause sends 0xE1 0x1D 0x45, and the platform reports it as 0x45 unextended;
// Num Lock has the same code, extended. Ctrl+Pause sends Break, 0xE0 0x46.
constexpr UINT kPauseScanCode = 0x45;
constexpr UINT kBreakScanCode = 0x46;

struct ExtendedKey {
    std::uint32_t inputCode;
    UINT scanCode;
};
// Input codes with their scan codes; each entry found here is reported as extended, Num Lock
// included.
constexpr ExtendedKey kExtendedKeys[] = {
    {96, 0x1C},  {97, 0x1D},  {98, 0x35},  {99, 0x37},  {100, 0x38}, {102, 0x47},
    {103, 0x48}, {104, 0x49}, {105, 0x4B}, {106, 0x4D}, {107, 0x4F}, {108, 0x50},
    {109, 0x51}, {110, 0x52}, {111, 0x53}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},
    {kNumLockInput, 0x45},
};

// Linear search returning the first match; 0 means the symbol is absent, which VirtualKeyFor
// treats as no key and answers from the key's position instead.
UINT Lookup(const SymbolKey* first, const SymbolKey* last, KeySym symbol)
{
    for (const SymbolKey* pair = first; pair != last; ++pair) {
        if (pair->symbol == symbol) {
            return pair->key;
        }
    }
    return 0;
}

// The same linear search over kUsPlaces; 0 when the input code holds no US character key.
UINT KeyOfPlace(std::uint32_t inputCode)
{
    for (const PlaceKey& place : kUsPlaces) {
        if (place.inputCode == inputCode) {
            return place.key;
        }
    }
    return 0;
}

bool IsDigit(KeySym symbol)
{
    return symbol >= kSymDigit0 && symbol <= kSymDigit9;
}

bool IsKeypad(KeySym symbol)
{
    // The keypad symbols form one contiguous block, so a range test on the plain symbol spots a
    // keypad key whatever Num Lock selects.
    return symbol >= kSymKeypadSpace && symbol <= kSymKeypadEqual;
}

UINT VirtualKeyFor(std::uint32_t inputCode, const KeySymbols& symbols)
{
    const KeySym plain = symbols.plain;
    const KeySym modified = symbols.modified;
    // For keypad keys the plain symbol only says where the key sits; the modified symbol, chosen
    // by Num Lock and Shift, decides the code. With KP_7 selected the result is VK_NUMPAD0 + 7;
    // other symbols go through kKeypadKeys, and one it lacks, such as KP_Equal, gives 0 with no
    // position fallback.
    if (IsKeypad(plain)) {
        if (modified >= kSymKeypad0 && modified <= kSymKeypad9) {
            return static_cast<UINT>(VK_NUMPAD0 + (modified - kSymKeypad0));
        }
        if (modified >= kSymKeypadF1 && modified <= kSymKeypadF4) {
            return static_cast<UINT>(VK_F1 + (modified - kSymKeypadF1));
        }
        return Lookup(std::begin(kKeypadKeys), std::end(kKeypadKeys), modified);
    }
    // Letters of either case give the uppercase code, so 'q' (0x71) gives 'Q' (0x51).
    if (plain >= kSymLowerA && plain <= kSymLowerZ) {
        return 'A' + (plain - kSymLowerA);
    }
    if (plain >= kSymUpperA && plain <= kSymUpperZ) {
        return 'A' + (plain - kSymUpperA);
    }
    if (IsDigit(plain)) {
        return '0' + (plain - kSymDigit0);
    }
    // A key whose plain symbol is no digit but whose shifted one is still reports that digit, for
    // layouts that put the digits on Shift.
    if (IsDigit(symbols.shifted)) {
        return '0' + (symbols.shifted - kSymDigit0);
    }
    // F1 to F24 run contiguously in both numberings, so F5 maps to VK_F1 + 4.
    if (plain >= kSymF1 && plain <= kSymF24) {
        return static_cast<UINT>(VK_F1 + (plain - kSymF1));
    }
    // Pause whose modified symbol is Break means Ctrl was held; Translate then gives it the Break
    // scan code.
    if (plain == kSymPause && modified == kSymBreak) {
        return kVkCancel;
    }
    const UINT key = Lookup(std::begin(kMainKeys), std::end(kMainKeys), plain);
    // Symbols the main table lacks, such as Cyrillic letters, fall back to the US key at the same
    // input code; when both miss, the result is 0.
    return key != 0 ? key : KeyOfPlace(inputCode);
}

Key ScanCodeFor(std::uint32_t inputCode)
{
    // Input code 30 gives scan code 30 unextended; Num Lock is excluded because it must come out
    // extended.
    if (inputCode <= kLastPlainScanCode && inputCode != kNumLockInput) {
        return Key{0, inputCode, false};
    }
    if (inputCode == kPauseInput) {
        return Key{0, kPauseScanCode, false};
    }
    for (const ExtendedKey& key : kExtendedKeys) {
        if (key.inputCode == inputCode) {
            return Key{0, key.scanCode, true};
        }
    }
    // An input code found nowhere gives scan code 0; Translate still fills in the virtual key.
    return Key{0, 0, false};
}

}  // namespace

Key Translate(std::uint32_t keyCode, const KeySymbols& symbols)
{
    // Key codes below the offset have no input code; returning early keeps the unsigned
    // subtraction from wrapping around.
    if (keyCode < kInputCodeOffset) {
        return Key{0, 0, false};
    }
    const std::uint32_t inputCode = keyCode - kInputCodeOffset;
    Key key = ScanCodeFor(inputCode);
    key.virtualKey = VirtualKeyFor(inputCode, symbols);
    // ScanCodeFor gave the Pause scan code here; Ctrl+Pause must report Break, 0x46 extended,
    // which only the symbols reveal.
    if (key.virtualKey == kVkCancel) {
        key.scanCode = kBreakScanCode;
        key.extended = true;
    }
    return key;
}

core::KeyEvent KeyEventOf(std::uint32_t keyCode, const KeySymbols& symbols,
                          const KeyChange& change)
{
    // Only the key identity comes from the key code and symbols; pressed, Alt, Control and time
    // are copied from change as they are.
    const Key key = Translate(keyCode, symbols);
    return core::KeyEvent{key.virtualKey, key.scanCode, key.extended, change.pressed,
                          change.alt,     change.control, change.time};
}

}  // namespace winlite::keyboard
