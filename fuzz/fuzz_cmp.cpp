// CMP colour-map reader: any input either gives the palette where the file keeps it (after a
// "CMP " header, or at the start of a file without one) or the reader's clean error.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/format/formats/colour_map.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::parseOrRefuse([&] {
        const ColourMap map = parseCmp(std::span(data, size));
        const std::size_t at = size >= 4 && std::memcmp(data, "CMP ", 4) == 0 ? CmpHeaderSize : 0;
        if (!std::equal(map.palette.begin(), map.palette.end(), data + at)) std::abort();
    });
}
