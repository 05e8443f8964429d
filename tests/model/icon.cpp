// The program's icon as its icon file holds it, read apart from the program's
// own resource code: the file's one 32 x 32 image in 16 colours with its
// transparency mask.
#include <cstddef>
#include <fstream>
#include <iterator>

#include "model.h"

namespace model {
namespace {

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntryOffsetAt = kDirectorySize + 12;  // the image's place in the file
constexpr std::size_t kHeaderSize = 40;                      // BITMAPINFOHEADER
constexpr std::size_t kBitCountAt = 14;
constexpr std::size_t kPaletteSize = std::size_t{16} * 4;    // blue, green, red, unused
constexpr std::size_t kColourRowSize = kIconSide / 2;        // 4 bits a pixel
constexpr std::size_t kMaskRowSize = kIconSide / 8;          // 1 bit a pixel

unsigned ReadLittle(const std::vector<unsigned char>& bytes, std::size_t at, int size)
{
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

}  // namespace

std::vector<std::uint32_t> IconPixels()
{
    std::ifstream file(WYRENO_ICON_FILE, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                           std::istreambuf_iterator<char>()};
    if (bytes.size() < kEntryOffsetAt + 4) {
        return {};
    }
    const std::size_t image = ReadLittle(bytes, kEntryOffsetAt, 4);
    const std::size_t palette = image + kHeaderSize;
    const std::size_t colours = palette + kPaletteSize;
    const std::size_t mask = colours + kColourRowSize * kIconSide;
    if (mask + kMaskRowSize * kIconSide > bytes.size() ||
        ReadLittle(bytes, image + kBitCountAt, 2) != 4) {
        return {};
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kIconSide) * kIconSide);
    for (int y = 0; y < kIconSide; ++y) {
        const auto row = static_cast<std::size_t>(kIconSide - 1 - y);  // stored bottom up
        for (int x = 0; x < kIconSide; ++x) {
            const auto column = static_cast<std::size_t>(x);
            const bool transparent =
                (bytes[mask + row * kMaskRowSize + column / 8] >> (7 - column % 8) & 1U) != 0;
            const unsigned pair = bytes[colours + row * kColourRowSize + column / 2];
            const unsigned index = column % 2 == 0 ? pair >> 4 : pair & 0x0FU;
            const std::size_t entry = palette + std::size_t{index} * 4;
            const std::uint32_t rgb = static_cast<std::uint32_t>(bytes[entry + 2]) << 16 |
                                      static_cast<std::uint32_t>(bytes[entry + 1]) << 8 |
                                      bytes[entry];
            pixels[static_cast<std::size_t>(y) * kIconSide + column] =
                transparent ? 0U : 0xFF000000U | rgb;
        }
    }
    return pixels;
}

}  // namespace model
