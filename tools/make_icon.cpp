// Writes the program's icon from res/icon_picture.h, by the output's name:
//   make_icon <output.ico>   the Windows icon file: one 32 x 32, 4-bit image
//                            with its AND mask
//   make_icon <output.png>   a 32 x 32 PNG with transparency, for desktop menus
//                            and launchers (the hicolor icon theme)
// The PNG is small, so its zlib stream holds it in stored (uncompressed)
// blocks: a complete PNG without a compression library.
#include <array>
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

// ---- PNG ----------------------------------------------------------------------

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kRgbaColorType = 6;
constexpr std::size_t kStoredBlockLimit = 0xFFFF;  // bytes in one stored deflate block
constexpr std::uint32_t kAdlerModulus = 65521;

void PutBig32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFU));
    }
}

std::uint32_t Crc32(const Bytes& bytes, std::size_t from)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries = {};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1U) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFFU] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFU;
}

std::uint32_t Adler32(const Bytes& bytes)
{
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : bytes) {
        a = (a + byte) % kAdlerModulus;
        b = (b + a) % kAdlerModulus;
    }
    return (b << 16) | a;
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data)
{
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig32(out, Crc32(out, typeAt));
}

// A zlib stream of stored blocks.
Bytes Zlib(const Bytes& raw)
{
    Bytes out = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    std::size_t done = 0;
    do {
        const std::size_t length =
            raw.size() - done < kStoredBlockLimit ? raw.size() - done : kStoredBlockLimit;
        const bool last = done + length == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(length & 0xFFU));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.push_back(static_cast<std::uint8_t>(~length & 0xFFU));
        out.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFFU));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                   raw.begin() + static_cast<std::ptrdiff_t>(done + length));
        done += length;
    } while (done < raw.size());
    PutBig32(out, Adler32(raw));
    return out;
}

Bytes BuildPng()
{
    // Each row: filter type 0, then red, green, blue, alpha per pixel.
    Bytes pixels;
    for (int y = 0; y < icon::kSide; ++y) {
        pixels.push_back(0);
        for (int x = 0; x < icon::kSide; ++x) {
            const int index = icon::PixelAt(x, y);
            const std::uint32_t rgb = index == icon::kTransparent ? 0 : icon::kPalette[index];
            pixels.push_back(static_cast<std::uint8_t>((rgb >> 16) & 0xFFU));
            pixels.push_back(static_cast<std::uint8_t>((rgb >> 8) & 0xFFU));
            pixels.push_back(static_cast<std::uint8_t>(rgb & 0xFFU));
            pixels.push_back(index == icon::kTransparent ? 0 : 0xFF);
        }
    }
    Bytes header;
    PutBig32(header, icon::kSide);
    PutBig32(header, icon::kSide);
    header.push_back(kBitDepth);
    header.push_back(kRgbaColorType);
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering
    header.push_back(0);  // no interlace

    Bytes png(std::begin(kSignature), std::end(kSignature));
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", Zlib(pixels));
    PutChunk(png, "IEND", {});
    return png;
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
    const bool png = argc == 2 && EndsWith(argv[1], ".png");
    if (argc != 2 || (!png && !EndsWith(argv[1], ".ico"))) {
        std::fprintf(stderr, "usage: make_icon <output.ico | output.png>\n");
        return 2;
    }
    const std::vector<std::uint8_t> bytes = png ? BuildPng() : BuildIco();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 0 : 1;
}
