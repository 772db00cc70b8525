#include "core/format/cmp_light.h"

#include <algorithm>

#include "core/system/errors.h"

namespace celforge {

LitColourMap parseLitColourMap(std::span<const std::uint8_t> bytes) {
    const bool headed = bytes.size() >= CmpHeaderSize && isCmpMagic(bytes);
    const std::size_t at = headed ? CmpHeaderSize : 0;
    if (bytes.size() < at + 768) throw Error(msg::ReadBeyondEnd);
    LitColourMap map;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 768, map.colours.begin());
    const std::size_t lightAt = at + 768;
    if (headed && bytes.size() >= lightAt + LightTables().size()) {
        map.light.emplace();
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(lightAt), map.light->size(), map.light->begin());
    }
    return map;
}

}  // namespace celforge
