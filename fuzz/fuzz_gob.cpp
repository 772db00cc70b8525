// GOB/GOO containers: the directory walk, then the extraction of the entries the directory
// itself names (colour maps by bare file name, textures by stored name), so the fuzzer reaches
// the entry readers through names it does not have to guess.
#include <cstdlib>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/system/paths.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

constexpr std::size_t MaxLookups = 8;  // each lookup walks the directory again

// Runs `extract` on the first MaxLookups entries with the extension, in directory order.
template <class Extract>
void forEntriesOfKind(const GobListing& listing, const char* upperExt, Extract&& extract) {
    std::size_t lookups = 0;
    for (const GobEntry& entry : listing.entries) {
        if (upperExtension(entry.name) != upperExt) continue;
        if (lookups++ == MaxLookups) return;
        extract(entry);
    }
}

void extractColourMaps(const std::string& path, const GobListing& listing) {
    forEntriesOfKind(listing, ".CMP", [&](const GobEntry& entry) {
        fuzz::parseOrRefuse([&] {
            if (!readgobcmp(path, fileNamePart(entry.name))) std::abort();  // the directory named it
        });
    });
}

// A texture comes out the size its header announced, or as the 64 x 64 flat-colour swatch.
void extractTextures(const std::string& path, const GobListing& listing) {
    forEntriesOfKind(listing, ".MAT", [&](const GobEntry& entry) {
        fuzz::parseOrRefuse([&] {
            const std::optional<GobMaterial> material = readgobmaterial(path, entry.name, DefaultPalette());
            if (!material) std::abort();  // the directory named it
            const Picture& p = material->picture;
            const bool flat = material->matType == 0;
            if (flat ? p.width() != 64 || p.height() != 64 : p.width() != material->width || p.height() != material->height)
                std::abort();
        });
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file(".gob");
    const std::string& path = file.hold(data, size);
    return fuzz::parseOrRefuse([&] {
        const GobListing listing = listgobdir(path, GobMagicError);
        if (listing.entries.size() > size / GobEntrySize) std::abort();  // more entries than bytes
        extractColourMaps(path, listing);
        extractTextures(path, listing);
    });
}
