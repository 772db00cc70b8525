// PNG decoder: any bytes either give a picture of the size and kind the header announced or a
// clean error, within the pixel, chunk and inflate limits; a decoded picture writes and reads
// back the same.
#include <cstdlib>

#include "core/format/formats/png.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::parseOrRefuse([&] {
        const PngHeader header = readpngheader(std::span(data, size));
        const Picture picture = decodepng(std::span(data, size));
        if (picture.width() != header.width || picture.height() != header.height) std::abort();
        if (picture.hasAlpha() != header.hasAlpha()) std::abort();
        if (!(decodepng(encodepng(picture)) == picture)) std::abort();
    });
}
