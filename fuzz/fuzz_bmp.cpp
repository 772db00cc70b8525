// BMP reader: any bytes either give a picture or the reader's clean error. A picture read must
// also survive the writer and read back with the same size and format (24-bit for a picture
// with alpha, which BMP output drops). The header-only reader of a file (what `info` reads)
// refuses cleanly or describes it, and describes every file that reads as the reader reads it.
#include <cstdlib>
#include <optional>
#include <string>

#include "core/format/formats/bmp.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

// The round trip is checked on pictures of up to a million pixels, so runs stay fast.
constexpr std::uint64_t RoundTripPixels = std::uint64_t{1} << 20;

bool sameShape(const Picture& written, const Picture& read) {
    const PixelFormat format = written.hasAlpha() ? PixelFormat::Bgr24 : written.format();
    return written.width() == read.width() && written.height() == read.height() && format == read.format();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile scratch(".bmp");
    const std::string& path = scratch.hold(data, size);
    std::optional<BmpHeader> described;
    fuzz::parseOrRefuse([&] { described = readbmpfileheader(path); });
    return fuzz::parseOrRefuse([&] {
        const Picture picture = readbmp(std::span(data, size));
        if (!described || described->width != picture.width() || described->height != picture.height()) std::abort();
        if (picture.empty() || std::uint64_t(picture.width()) * std::uint64_t(picture.height()) > RoundTripPixels) return;
        const Picture again = readbmp(encodebmp(picture));
        if (!sameShape(picture, again)) std::abort();
    });
}
