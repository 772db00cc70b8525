// JPEG decoder: any bytes either give a picture of the size the header announced or
// libjpeg's message as a clean error, within the pixel and scan limits.
#include <cstdlib>

#include "core/format/formats/jpeg.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::parseOrRefuse([&] {
        const JpegHeader header = readjpegheader(std::span(data, size));
        const Picture picture = decodejpeg(std::span(data, size));
        if (picture.width() != header.width || picture.height() != header.height) std::abort();
        if (picture.format() != PixelFormat::Bgr24) std::abort();
    });
}
