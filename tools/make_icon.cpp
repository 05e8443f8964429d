// Writes the program's icon file from res/icon_picture.h:
//   make_icon <output.ico>   one 32 x 32, 4-bit image with its AND mask
// The desktop's PNG icons are drawn from that file (tools/make_theme_icons.py).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "res/icon_picture.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::vector<std::uint8_t> BuildIco()
{
    constexpr int kColorRowBytes = icon::kSide / 2;  // 4 bits per pixel
    constexpr int kMaskRowBytes = icon::kSide / 8;   // 1 bit per pixel, rows already 4-byte aligned
    constexpr std::uint32_t kImageBytes =
        40 + 16 * 4 + icon::kSide * kColorRowBytes + icon::kSide * kMaskRowBytes;
    std::vector<std::uint8_t> out;
    // Icon directory with one entry.
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(icon::kSide);
    out.push_back(icon::kSide);
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, kImageBytes);
    Put32(out, 6 + 16);
    // Bitmap header: the height counts the colour image and the mask.
    Put32(out, 40);
    Put32(out, icon::kSide);
    Put32(out, 2 * icon::kSide);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);  // uncompressed
    Put32(out, icon::kSide * kColorRowBytes + icon::kSide * kMaskRowBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 16);
    Put32(out, 0);
    for (const std::uint32_t rgb : icon::kPalette) {
        out.push_back(static_cast<std::uint8_t>(rgb & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFF));
        out.push_back(0);
    }
    // Rows run bottom-up; transparent pixels are black in the colour image
    // and set in the mask.
    for (int y = icon::kSide - 1; y >= 0; --y) {
        for (int x = 0; x < icon::kSide; x += 2) {
            const int left = icon::PixelAt(x, y);
            const int right = icon::PixelAt(x + 1, y);
            const int high = left == icon::kTransparent ? 0 : left;
            const int low = right == icon::kTransparent ? 0 : right;
            out.push_back(static_cast<std::uint8_t>((high << 4) | low));
        }
    }
    for (int y = icon::kSide - 1; y >= 0; --y) {
        for (int byte = 0; byte < kMaskRowBytes; ++byte) {
            unsigned bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                if (icon::PixelAt(byte * 8 + bit, y) == icon::kTransparent) {
                    bits |= 0x80U >> bit;
                }
            }
            out.push_back(static_cast<std::uint8_t>(bits));
        }
    }
    return out;
}

bool EndsWith(const char* text, const char* end)
{
    const std::size_t length = std::strlen(text);
    const std::size_t endLength = std::strlen(end);
    return length >= endLength && std::strcmp(text + length - endLength, end) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !EndsWith(argv[1], ".ico")) {
        std::fprintf(stderr, "usage: make_icon <output.ico>\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = BuildIco();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : 1;
}
