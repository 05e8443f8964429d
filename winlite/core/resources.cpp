// The table of built-in resources, and the icons loaded from it.
#include "core/resources.h"

#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "core/state.h"

namespace winlite::core {
namespace {

// Filled while the program starts; a plain pointer, so it is set before
// any constructor runs.
const BuiltInResource* gFirstResource = nullptr;

// Below this, a resource "name" is a number (MAKEINTRESOURCE).
constexpr std::uintptr_t kFirstResourceName = 0x10000;

constexpr int kMaxIcons = 4;
constexpr int kMaxIconSide = 64;
// The size asked for when an icon file holds several images.
constexpr int kPreferredIconSide = 32;

struct LoadedIcon {
    const BuiltInResource* resource = nullptr;
    IconImage image = {};
    std::uint32_t pixels[kMaxIconSide * kMaxIconSide] = {};
};

LoadedIcon gIcons[kMaxIcons];

// Little-endian fields of the icon file; false when they lie past its end.
class Reader {
public:
    Reader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= size_ && count <= size_ - offset;
    }
    unsigned Byte(std::size_t offset) const { return bytes_[offset]; }
    unsigned Word(std::size_t offset) const { return Byte(offset) | Byte(offset + 1) << 8; }
    std::uint32_t Long(std::size_t offset) const
    {
        return Word(offset) | static_cast<std::uint32_t>(Word(offset + 2)) << 16;
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr unsigned kIconFileType = 1;
constexpr std::uint32_t kOpaque = 0xFF000000U;

// Bytes per row of a bitmap: rows are padded to 32 bits.
std::size_t RowBytes(int width, unsigned bitsPerPixel)
{
    return (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

// The directory entry whose image is nearest the preferred size, or -1.
int ChooseEntry(const Reader& file, unsigned count)
{
    int best = -1;
    int bestDistance = 0;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t entry = kDirectorySize + i * kEntrySize;
        const int side = file.Byte(entry) == 0 ? 256 : static_cast<int>(file.Byte(entry));
        const int distance = side > kPreferredIconSide ? side - kPreferredIconSide
                                                        : kPreferredIconSide - side;
        if (side <= kMaxIconSide && (best < 0 || distance < bestDistance)) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Decodes one image of an icon file (a bitmap of 1, 4, 8, 24 or 32 bits per
// pixel and its AND mask) into ARGB pixels, top row first.
bool DecodeIcon(const unsigned char* bytes, std::size_t size, LoadedIcon& icon)
{
    const Reader file(bytes, size);
    if (!file.Has(0, kDirectorySize) || file.Word(0) != 0 || file.Word(2) != kIconFileType) {
        return false;
    }
    const unsigned count = file.Word(4);
    if (!file.Has(kDirectorySize, count * kEntrySize)) {
        return false;
    }
    const int chosen = ChooseEntry(file, count);
    if (chosen < 0) {
        return false;
    }
    const std::size_t entry = kDirectorySize + static_cast<std::size_t>(chosen) * kEntrySize;
    const std::size_t image = file.Long(entry + 12);
    if (!file.Has(image, kBitmapHeaderSize) || file.Long(image) != kBitmapHeaderSize) {
        return false;  // also a PNG image, which this layer does not decode
    }
    const auto width = static_cast<int>(file.Long(image + 4));
    const auto height = static_cast<int>(file.Long(image + 8)) / 2;  // colours, then the mask
    const unsigned bits = file.Word(image + 14);
    const std::uint32_t compression = file.Long(image + 16);
    if (width <= 0 || width > kMaxIconSide || height <= 0 || height > kMaxIconSide ||
        compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return false;
    }
    std::size_t paletteSize = 0;
    if (bits <= 8) {
        const std::uint32_t used = file.Long(image + 32);
        paletteSize = used != 0 && used < (1U << bits) ? used : (1U << bits);
    }
    const std::size_t palette = image + kBitmapHeaderSize;
    const std::size_t colors = palette + paletteSize * 4;
    const std::size_t colorRow = RowBytes(width, bits);
    const std::size_t mask = colors + colorRow * static_cast<std::size_t>(height);
    const std::size_t maskRow = RowBytes(width, 1);
    if (!file.Has(colors, mask - colors + maskRow * static_cast<std::size_t>(height))) {
        return false;
    }

    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom up.
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            const unsigned maskByte = file.Byte(mask + row * maskRow + column / 8);
            const bool transparent = ((maskByte >> (7 - column % 8)) & 1U) != 0;
            const std::size_t at = colors + row * colorRow;
            std::uint32_t argb = 0;
            if (bits <= 8) {
                const std::size_t bit = column * bits;
                const unsigned index =
                    (file.Byte(at + bit / 8) >> (8 - bits - bit % 8)) & ((1U << bits) - 1);
                if (index >= paletteSize) {
                    return false;
                }
                const std::size_t colour = palette + static_cast<std::size_t>(index) * 4;
                argb = kOpaque | (file.Long(colour) & 0x00FFFFFFU);
            } else {
                const std::size_t pixel = at + column * (bits / 8);
                argb = kOpaque | file.Byte(pixel) | file.Byte(pixel + 1) << 8 |
                       file.Byte(pixel + 2) << 16;
                if (bits == 32) {
                    argb = (argb & 0x00FFFFFFU) |
                           static_cast<std::uint32_t>(file.Byte(pixel + 3)) << 24;
                }
            }
            icon.pixels[y * width + x] = transparent ? 0 : argb;
        }
    }
    icon.image = IconImage{width, height, icon.pixels, bytes, size};
    return true;
}

}  // namespace

BuiltInResource::BuiltInResource(ResourceType resourceType, const char* resourceName,
                                 const unsigned char* resourceBytes, std::size_t resourceSize)
    : type(resourceType), name(resourceName), bytes(resourceBytes), size(resourceSize),
      next(gFirstResource)
{
    gFirstResource = this;
}

const BuiltInResource* FindResource(ResourceType type, const char* name)
{
    for (const BuiltInResource* resource = gFirstResource; resource != nullptr;
         resource = resource->next) {
        if (resource->type == type && SameName(resource->name, name)) {
            return resource;
        }
    }
    return nullptr;
}

HINSTANCE ProgramInstance()
{
    static const int program = 0;
    return static_cast<HINSTANCE>(const_cast<void*>(static_cast<const void*>(&program)));
}

HICON LoadIconA(HINSTANCE /*instance*/, LPCSTR name)
{
    // A number names no resource here: the program's resources have names,
    // and the system's own icons are not built in.
    if (name == nullptr || reinterpret_cast<std::uintptr_t>(name) < kFirstResourceName) {
        return nullptr;
    }
    const BuiltInResource* resource = FindResource(ResourceType::Icon, name);
    if (resource == nullptr) {
        return nullptr;
    }
    // Loading again gives the same icon, as a shared icon on the platform.
    for (LoadedIcon& icon : gIcons) {
        if (icon.resource == resource) {
            return reinterpret_cast<HICON>(&icon);
        }
    }
    for (LoadedIcon& icon : gIcons) {
        if (icon.resource == nullptr) {
            if (!DecodeIcon(resource->bytes, resource->size, icon)) {
                return nullptr;
            }
            icon.resource = resource;
            return reinterpret_cast<HICON>(&icon);
        }
    }
    return nullptr;
}

const IconImage* IconImageOf(HICON icon)
{
    for (const LoadedIcon& loaded : gIcons) {
        if (loaded.resource != nullptr &&
            reinterpret_cast<HICON>(const_cast<LoadedIcon*>(&loaded)) == icon) {
            return &loaded.image;
        }
    }
    return nullptr;
}

}  // namespace winlite::core
