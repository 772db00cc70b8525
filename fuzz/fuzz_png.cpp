// PNG decoder: any bytes either give a picture of the size and kind the header announced or a
// clean error, within the pixel, chunk and inflate limits; a decoded picture writes and reads
// back the same. The same bytes also go through libspng's row decoder, which decodepng takes for
// the files its fast path does not read: both refuse them, or both give the same picture. The
// header-only reader of a file (what `info` reads) refuses cleanly or describes it, and describes
// every file that decodes as the decoder reads it.
#include <cstdlib>
#include <optional>
#include <string>

#include "core/format/formats/png.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

std::optional<Picture> decodedOrNone(Picture (*decode)(std::span<const std::uint8_t>), std::span<const std::uint8_t> bytes) {
    try {
        return decode(bytes);
    } catch (const Error&) {
        return std::nullopt;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::optional<Picture> rows = decodedOrNone(detail::decodepngRows, bytes);
    static fuzz::ScratchFile scratch(".png");
    const std::string& path = scratch.hold(data, size);
    std::optional<PngHeader> described;
    fuzz::parseOrRefuse([&] { described = readpngfileheader(path); });
    return fuzz::parseOrRefuse([&] {
        const PngHeader header = readpngheader(bytes);
        std::optional<Picture> picture;
        try {
            picture = decodepng(bytes);
        } catch (const Error&) {
            if (rows) std::abort();  // accepted by one path only
            throw;
        }
        if (!rows || !(*rows == *picture)) std::abort();
        if (picture->width() != header.width || picture->height() != header.height) std::abort();
        if (picture->hasAlpha() != header.hasAlpha()) std::abort();
        if (!described || described->width != header.width || described->height != header.height ||
            described->hasAlpha() != header.hasAlpha())
            std::abort();
        if (!(decodepng(encodepng(*picture)) == *picture)) std::abort();
    });
}
