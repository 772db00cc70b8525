// BMP reader: any bytes either give a picture or the reader's clean error. A picture read must
// also survive the writer and read back with the same size and format.
#include <cstdlib>

#include "core/bmp.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

bool sameShape(const Picture& a, const Picture& b) {
    return a.width() == b.width() && a.height() == b.height() && a.format() == b.format();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::parseOrRefuse([&] {
        const Picture picture = readbmp(std::span(data, size));
        if (picture.empty()) return;
        const Picture again = readbmp(encodebmp(picture));
        if (!sameShape(picture, again)) std::abort();
    });
}
