// CMP colour-map reader: any file either replaces the active palette whole or leaves it
// untouched with the reader's clean error.
#include <cstdlib>

#include "core/format/colormap.h"
#include "fuzz/harness.h"

using namespace celforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file(".cmp");
    const std::string& path = file.hold(data, size);
    ActivePalette() = DefaultPalette();
    try {
        readcmp(path);
    } catch (const Error&) {
        if (ActivePalette() != DefaultPalette()) std::abort();  // a failed read changed the palette
    }
    return 0;
}
