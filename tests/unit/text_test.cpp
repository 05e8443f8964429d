// The displays' Windows-1250 table against the C library's own converter.
#include "support/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace {

// glibc's UTF-8 for one Windows-1250 byte; empty for bytes it leaves undefined.
std::string LibraryUtf8(unsigned char byte)
{
    iconv_t converter = iconv_open("UTF-8", "CP1250");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        return "?";
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPointer = in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    const bool converted = result != static_cast<std::size_t>(-1);
    iconv_close(converter);
    return converted ? std::string(out, sizeof out - outLeft) : std::string();
}

std::string Convert(const char* text, std::size_t size = 64)
{
    char out[64];
    const std::size_t length = winlite::support::Cp1250ToUtf8(text, out, size);
    EXPECT_EQ(length, std::strlen(out));
    return out;
}

TEST(Cp1250ToUtf8, MatchesTheLibraryForEveryByte)
{
    ASSERT_NE(LibraryUtf8('A'), "?") << "no CP1250 converter in the C library";
    for (int byte = 1; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        const char text[2] = {static_cast<char>(byte), '\0'};
        std::string expected = LibraryUtf8(static_cast<unsigned char>(byte));
        if (expected.empty()) {
            // Undefined in the code page: the C1 control of the same value.
            expected = {static_cast<char>(0xC2), static_cast<char>(byte)};
        }
        EXPECT_EQ(Convert(text), expected);
    }
}

TEST(Cp1250ToUtf8, ConvertsTheTitle)
{
    EXPECT_EQ(Convert("Wy\xf8" "eno  -   11 / 7   50%"), "Wy\xc5\x99" "eno  -   11 / 7   50%");
    EXPECT_EQ(Convert(""), "");
}

TEST(Cp1250ToUtf8, CutsTextThatDoesNotFitBeforeAWholeCharacter)
{
    // "a" then the euro sign (three bytes in UTF-8) then "b".
    const char* text = "a\x80" "b";
    const struct {
        std::size_t size;
        const char* expected;
    } cases[] = {
        {1, ""}, {2, "a"}, {4, "a"}, {5, "a\xe2\x82\xac"}, {6, "a\xe2\x82\xac" "b"},
    };
    for (const auto& cut : cases) {
        SCOPED_TRACE(cut.size);
        EXPECT_EQ(Convert(text, cut.size), cut.expected);
    }
}

}  // namespace
