// JPEG decoder: any bytes either give a picture of the size the header announced or
// libjpeg's message as a clean error, within the pixel and scan limits. The same bytes handed
// over in small pieces, as a file is read, give a picture of the same size or the same refusal
// (not always the same pixels: libjpeg-turbo decodes damaged coded data by one of two routes,
// chosen by how much input it holds at the moment).
#include <cstdlib>
#include <optional>

#include "core/format/formats/jpeg.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<Picture> inPieces;
    std::string refusal;
    try {
        inPieces = detail::decodejpegInPieces(bytes, size == 0 ? 1 : 1 + data[size - 1] % 97);
    } catch (const Error& e) {
        refusal = e.what();
    }
    return fuzz::parseOrRefuse([&] {
        std::optional<Picture> picture;
        try {
            picture = decodejpeg(bytes);
        } catch (const Error& e) {
            if (inPieces || e.what() != refusal) std::abort();  // the pieces changed the outcome
            throw;
        }
        if (!inPieces || inPieces->width() != picture->width() || inPieces->height() != picture->height()) std::abort();
        const JpegHeader header = readjpegheader(bytes);
        if (picture->width() != header.width || picture->height() != header.height) std::abort();
        if (picture->format() != PixelFormat::Bgr24) std::abort();
    });
}
