#pragma once
// Picture: the bitmap object every reader, writer and window shares. Rows are stored tightly
// (width * bytes per pixel, no padding), row 0 on top, in one of five pixel formats.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace celforge {

enum class PixelFormat : std::uint8_t {
    Pal8,    // one byte per pixel, index into a 256-entry palette
    Rgb555,  // 16-bit word: bits 14-10 red, 9-5 green, 4-0 blue; bit 15 kept as stored, not shown
    Rgb565,  // 16-bit word: bits 15-11 red, 10-5 green, 4-0 blue
    Bgr24,   // three bytes per pixel: blue, green, red
    Bgra32,  // four bytes per pixel: blue, green, red, alpha (0 transparent, 255 opaque)
};

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A palette entry as BMP files and the 8-bit decoders hold it: blue, green, red, 0.
struct PaletteEntry {
    std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};
using Palette = std::array<PaletteEntry, 256>;

// No picture of more pixels than this is ever allocated (2^28).
inline constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 28;

namespace msg {
// The refusal of a picture beyond MaxPixels states the limit, so a user knows what would fit.
inline constexpr const char* PictureTooLarge = "Picture too large (more than 268,435,456 pixels)";
// A picture within the cap that memory cannot hold: "Not enough memory for a 268,435,456x1 picture".
std::string notEnoughMemoryFor(int width, int height);
}  // namespace msg

int bytesPerPixel(PixelFormat format);

inline std::uint16_t loadWord(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Channel widening by bit replication, so 31 and 63 become 255.
inline std::uint8_t widen5(unsigned v) { return static_cast<std::uint8_t>((v << 3) | (v >> 2)); }
inline std::uint8_t widen6(unsigned v) { return static_cast<std::uint8_t>((v << 2) | (v >> 4)); }
inline Rgb rgbFrom565(std::uint16_t w) { return {widen5(w >> 11), widen6((w >> 5) & 63), widen5(w & 31)}; }
inline Rgb rgbFrom555(std::uint16_t w) { return {widen5((w >> 10) & 31), widen5((w >> 5) & 31), widen5(w & 31)}; }
inline std::uint16_t to565(Rgb c) {
    return static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
inline std::uint16_t to555(Rgb c) {
    return static_cast<std::uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// The allocator of pixel memory. Its blocks come zeroed from calloc, which takes large ones as
// fresh pages of the system that cost no memory until they are written, so a picture a reader
// fills (or gives up on after a few rows) is not first written with zeros throughout. Elements
// made without a value are left as calloc gave them: this holds only for memory never used
// before, so a vector of it grows only into fresh blocks or over bytes written at once after.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator<U>&) noexcept {
        return true;
    }
};
using PixelBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

class Picture {
public:
    Picture() = default;  // empty: no pixels
    // Zero-filled picture. Raises Error for a negative side or more than MaxPixels pixels.
    Picture(int width, int height, PixelFormat format);
    // A picture over pixels a reader laid out already (rows tight, row 0 first), taken without
    // a copy. Raises Error as above, or when their size does not match.
    Picture(int width, int height, PixelFormat format, PixelBytes&& pixels);

    bool empty() const { return width_ == 0 || height_ == 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    // 8, 15, 16, 24 or 32, as a BMP writer or an info label would name the format.
    int bitsPerPixel() const;
    int bytesPerPixel() const { return celforge::bytesPerPixel(format_); }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * bytesPerPixel(); }
    std::size_t byteSize() const { return pixels_.size(); }

    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes(); }
    const std::uint8_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * rowBytes(); }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }

    // Only Bgra32 carries an alpha channel of its own.
    bool hasAlpha() const { return format_ == PixelFormat::Bgra32; }
    // 0 (transparent) to 255 (opaque); 255 in every format without alpha.
    std::uint8_t alpha(int x, int y) const;

    Palette& palette() { return palette_; }
    const Palette& palette() const { return palette_; }

    // Colour of one pixel as red, green, blue (bit 15 of a 5-5-5 word and alpha are not shown).
    Rgb pixel(int x, int y) const;
    void setPixel(int x, int y, Rgb colour);
    // Fills the rectangle, clipped to the picture, with the colour (nearest palette entry in 8-bit;
    // opaque in Bgra32).
    void fill(int x, int y, int w, int h, Rgb colour);
    void fill(Rgb colour) { fill(0, 0, width_, height_, colour); }

    // New size and format, zero-filled; the palette is kept.
    void reset(int width, int height, PixelFormat format);
    void clear() { *this = Picture(); }

    // Converts the content in place (in the picture's own memory when it is large enough):
    // widening by bit replication, narrowing by dropping low
    // bits, 8-bit through the palette. Converting to 8-bit maps each colour to the nearest
    // entry of the picture's palette. Alpha is dropped when leaving Bgra32, and a picture
    // converted to Bgra32 is opaque.
    void convertTo(PixelFormat target);
    Picture converted(PixelFormat target) const;

    friend bool operator==(const Picture& a, const Picture& b);

private:
    void convertRow(int y, PixelFormat target, std::uint8_t* wide, std::uint8_t* out) const;

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Bgr24;
    PixelBytes pixels_;
    Palette palette_{};
};

// Converts one row of width pixels from a picture of format `from` into 24-bit blue-green-red.
// Alpha is dropped.
void rowToBgr24(const Picture& source, int y, std::uint8_t* out);

}  // namespace celforge
