// GIF decoder: any bytes either give as many screen-sized frames as the walk counted, all of
// one format, or a clean error, within the pixel cap and what the data can hold.
#include <cstdlib>

#include "core/format/formats/gif.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::parseOrRefuse([&] {
        const GifInfo info = readGifInfo(std::span(data, size));
        const std::vector<Picture> frames = decodeGif(std::span(data, size));
        if (frames.size() != static_cast<std::size_t>(info.frames)) std::abort();
        for (const Picture& frame : frames)
            if (frame.width() != info.width || frame.height() != info.height || frame.format() != frames[0].format())
                std::abort();
    });
}
