// The keyboard rule shared by the X11 and Wayland displays: virtual keys on
// real layouts, compiled from the system's XKB data by libxkbcommon with no
// server, and scan codes by key code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/keyboard.h"

#ifdef WYRENO_HAVE_XKBCOMMON
#include <xkbcommon/xkbcommon.h>
#endif

namespace {

namespace keyboard = winlite::keyboard;

// XKB key codes are the Linux input codes plus 8; keys by their US place.
constexpr std::uint32_t kCodeOffset = 8;
constexpr std::uint32_t kKey1 = 2 + kCodeOffset;
constexpr std::uint32_t kKey2 = 3 + kCodeOffset;
constexpr std::uint32_t kKey0 = 11 + kCodeOffset;
constexpr std::uint32_t kKeyQ = 16 + kCodeOffset;
constexpr std::uint32_t kKeyW = 17 + kCodeOffset;
constexpr std::uint32_t kKeyY = 21 + kCodeOffset;
constexpr std::uint32_t kKeyA = 30 + kCodeOffset;
constexpr std::uint32_t kKeyS = 31 + kCodeOffset;
constexpr std::uint32_t kKeyD = 32 + kCodeOffset;
constexpr std::uint32_t kKeyF = 33 + kCodeOffset;
constexpr std::uint32_t kKeyG = 34 + kCodeOffset;
constexpr std::uint32_t kKeySemicolon = 39 + kCodeOffset;
constexpr std::uint32_t kKeyZ = 44 + kCodeOffset;
constexpr std::uint32_t kKeyX = 45 + kCodeOffset;
constexpr std::uint32_t kKeyC = 46 + kCodeOffset;
constexpr std::uint32_t kKeyV = 47 + kCodeOffset;
constexpr std::uint32_t kKeyB = 48 + kCodeOffset;
constexpr std::uint32_t kKeyM = 50 + kCodeOffset;
constexpr std::uint32_t kKeyNumLock = 69 + kCodeOffset;
constexpr std::uint32_t kKeyKeypad8 = 72 + kCodeOffset;
constexpr std::uint32_t kKeyKeypadDecimal = 83 + kCodeOffset;
constexpr std::uint32_t kKeyRightControl = 97 + kCodeOffset;
constexpr std::uint32_t kKeyRightAlt = 100 + kCodeOffset;
constexpr std::uint32_t kKeyRight = 106 + kCodeOffset;
constexpr std::uint32_t kKeyPause = 119 + kCodeOffset;

constexpr UINT kVkCancel = 0x03;
constexpr UINT kVkComma = 0xBC;
constexpr UINT kVkSemicolon = 0xBA;
constexpr UINT kVkApostrophe = 0xDE;

// The keys the program uses, by place: S X D C F V G B and the main row.
struct Expected {
    std::uint32_t keyCode;
    UINT virtualKey;
};
const std::vector<Expected> kLatinByPlace = {
    {kKeyS, 'S'}, {kKeyX, 'X'}, {kKeyD, 'D'}, {kKeyC, 'C'}, {kKeyF, 'F'},
    {kKeyV, 'V'}, {kKeyG, 'G'}, {kKeyB, 'B'}, {kKeyQ, 'Q'}, {kKeyM, 'M'},
    {kKey1, '1'}, {kKey2, '2'}, {kKey0, '0'},
};

// Keys with symbols given here, for what does not depend on a layout.
TEST(KeyboardTest, ScanCodesAndKeysOfEachKind)
{
    struct Case {
        const char* name;
        std::uint32_t keyCode;
        keyboard::KeySymbols symbols;
        keyboard::Key expected;
    };
    const Case cases[] = {
        {"letter S", kKeyS, {'s', 'S', 's'}, {'S', 0x1F, false}},
        {"digit 1", kKey1, {'1', '!', '1'}, {'1', 0x02, false}},
        {"a key remapped to & and 1", kKey1, {'&', '1', '&'}, {'1', 0x02, false}},
        {"Right arrow", kKeyRight, {0xFF53, 0xFF53, 0xFF53}, {VK_RIGHT, 0x4D, true}},
        {"keypad 8, Num Lock on", kKeyKeypad8, {0xFF97, 0xFFB8, 0xFFB8},
         {VK_NUMPAD0 + 8, 0x48, false}},
        {"keypad 8, Num Lock off", kKeyKeypad8, {0xFF97, 0xFFB8, 0xFF97}, {VK_UP, 0x48, false}},
        {"right Ctrl", kKeyRightControl, {0xFFE4, 0xFFE4, 0xFFE4}, {VK_CONTROL, 0x1D, true}},
        {"right Alt", kKeyRightAlt, {0xFFEA, 0xFFEA, 0xFFEA}, {VK_MENU, 0x38, true}},
        {"AltGr", kKeyRightAlt, {0xFE03, 0xFE03, 0xFE03}, {VK_MENU, 0x38, true}},
        {"Num Lock", kKeyNumLock, {0xFF7F, 0xFF7F, 0xFF7F}, {VK_NUMLOCK, 0x45, true}},
        {"Pause", kKeyPause, {0xFF13, 0xFF6B, 0xFF13}, {VK_PAUSE, 0x45, false}},
        {"Ctrl+Pause is Break", kKeyPause, {0xFF13, 0xFF6B, 0xFF6B}, {kVkCancel, 0x46, true}},
        {"a key no PC keyboard has", 200 + kCodeOffset, {0x1008FF2F, 0, 0x1008FF2F},
         {0, 0, false}},
        {"a key code below the input codes", 3, {'s', 'S', 's'}, {0, 0, false}},
    };
    for (const Case& c : cases) {
        const keyboard::Key key = keyboard::Translate(c.keyCode, c.symbols);
        EXPECT_EQ(key.virtualKey, c.expected.virtualKey) << c.name;
        EXPECT_EQ(key.scanCode, c.expected.scanCode) << c.name;
        EXPECT_EQ(key.extended, c.expected.extended) << c.name;
    }
}

#ifdef WYRENO_HAVE_XKBCOMMON

struct ContextFree {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct KeymapFree {
    void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
};
struct StateFree {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};

// One layout as a display sees it: the key's symbols as the header says to
// look them up, with Num Lock on or off.
class Layout {
public:
    Layout(xkb_context* context, const char* layout, const char* variant)
    {
        xkb_rule_names names = {};
        names.rules = "evdev";
        names.model = "pc105";
        names.layout = layout;
        names.variant = variant;
        keymap_.reset(xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap_) {
            state_.reset(xkb_state_new(keymap_.get()));
        }
    }

    bool Compiled() const { return keymap_ != nullptr; }

    void SetNumLock(bool on)
    {
        const xkb_mod_index_t numLock = xkb_keymap_mod_get_index(keymap_.get(), XKB_MOD_NAME_NUM);
        const xkb_mod_mask_t locked = on ? xkb_mod_mask_t{1} << numLock : 0;
        xkb_state_update_mask(state_.get(), 0, 0, locked, 0, 0, 0);
    }

    keyboard::Key Translate(std::uint32_t keyCode) const
    {
        keyboard::KeySymbols symbols = {};
        symbols.plain = Level(keyCode, 0);
        symbols.shifted = Level(keyCode, 1);
        symbols.modified = xkb_state_key_get_one_sym(state_.get(), keyCode);
        return keyboard::Translate(keyCode, symbols);
    }

private:
    keyboard::KeySym Level(std::uint32_t keyCode, xkb_level_index_t level) const
    {
        const xkb_layout_index_t group = xkb_state_key_get_layout(state_.get(), keyCode);
        const xkb_keysym_t* symbols = nullptr;
        const int count =
            xkb_keymap_key_get_syms_by_level(keymap_.get(), keyCode, group, level, &symbols);
        return count > 0 ? symbols[0] : XKB_KEY_NoSymbol;
    }

    std::unique_ptr<xkb_keymap, KeymapFree> keymap_;
    std::unique_ptr<xkb_state, StateFree> state_;
};

class KeyboardLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
        ASSERT_NE(context_, nullptr);
        if (!Layout(context_.get(), "us", "").Compiled()) {
            GTEST_SKIP() << "the XKB data (xkb-data) cannot be read: no layout compiles";
        }
    }

    std::unique_ptr<xkb_context, ContextFree> context_;
};

// Letters follow a Latin layout and keep their place on a non-Latin one; the
// main row gives the digit keys on every layout.
TEST_F(KeyboardLayoutTest, EachLayoutGivesThePlatformsVirtualKeys)
{
    struct Case {
        const char* layout;
        const char* variant;
        std::vector<Expected> keys;
    };
    const Case cases[] = {
        {"us", "", kLatinByPlace},
        {"fr", "",  // AZERTY: digits shifted on the main row
         {{kKeyQ, 'A'}, {kKeyA, 'Q'}, {kKeyW, 'Z'}, {kKeyZ, 'W'}, {kKeySemicolon, 'M'},
          {kKeyM, kVkComma}, {kKeyS, 'S'}, {kKeyX, 'X'}, {kKey1, '1'}, {kKey2, '2'},
          {kKey0, '0'}}},
        {"de", "", {{kKeyY, 'Z'}, {kKeyZ, 'Y'}, {kKeyS, 'S'}, {kKeyB, 'B'}, {kKey1, '1'},
                    {kKey0, '0'}}},
        {"cz", "",  // Czech letters on the main row, digits shifted
         {{kKeyY, 'Z'}, {kKeyZ, 'Y'}, {kKeyS, 'S'}, {kKey1, '1'}, {kKey2, '2'}, {kKey0, '0'}}},
        {"ru", "", kLatinByPlace},
        {"gr", "",  // its Q key is ; and gives that key's code, as punctuation does
         {{kKeyS, 'S'}, {kKeyX, 'X'}, {kKeyD, 'D'}, {kKeyC, 'C'}, {kKeyF, 'F'}, {kKeyV, 'V'},
          {kKeyG, 'G'}, {kKeyB, 'B'}, {kKeyW, 'W'}, {kKeyM, 'M'}, {kKeyQ, kVkSemicolon},
          {kKey1, '1'}, {kKey0, '0'}}},
        {"lt", "", kLatinByPlace},  // Lithuanian letters on the main row, digits on AltGr
        {"us", "dvorak",
         {{kKeyS, 'O'}, {kKeyX, 'Q'}, {kKeyD, 'E'}, {kKeyC, 'J'}, {kKeyF, 'U'}, {kKeyV, 'K'},
          {kKeyG, 'I'}, {kKeyB, 'X'}, {kKeyQ, kVkApostrophe}, {kKeyZ, kVkSemicolon},
          {kKey1, '1'}, {kKey0, '0'}}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.layout) + (*c.variant ? "(" : "") + c.variant +
                                 (*c.variant ? ")" : "");
        const Layout layout(context_.get(), c.layout, c.variant);
        ASSERT_TRUE(layout.Compiled()) << name;
        for (const Expected& key : c.keys) {
            EXPECT_EQ(layout.Translate(key.keyCode).virtualKey, key.virtualKey)
                << name << ", key code " << key.keyCode;
        }
    }
}

// The keypad's digit keys follow Num Lock; its scan codes do not.
TEST_F(KeyboardLayoutTest, TheKeypadFollowsNumLock)
{
    Layout layout(context_.get(), "us", "");
    ASSERT_TRUE(layout.Compiled());
    layout.SetNumLock(true);
    EXPECT_EQ(layout.Translate(kKeyKeypad8).virtualKey, VK_NUMPAD0 + 8);
    EXPECT_EQ(layout.Translate(kKeyKeypadDecimal).virtualKey, VK_DECIMAL);
    layout.SetNumLock(false);
    EXPECT_EQ(layout.Translate(kKeyKeypad8).virtualKey, VK_UP);
    EXPECT_EQ(layout.Translate(kKeyKeypadDecimal).virtualKey, VK_DELETE);
    EXPECT_EQ(layout.Translate(kKeyKeypad8).scanCode, 0x48U);
    EXPECT_FALSE(layout.Translate(kKeyKeypad8).extended);
}

#else

TEST(KeyboardLayoutTest, EachLayoutGivesThePlatformsVirtualKeys)
{
    GTEST_SKIP() << "built without libxkbcommon (libxkbcommon-dev): no layout can be compiled";
}

#endif

}  // namespace
