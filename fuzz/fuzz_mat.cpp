// MAT reading: the main window's reader loading a file into a workspace (it turns every failure
// into a message, so nothing may escape it); the MatFile over the same bytes, decoding every
// texture and level it states; and the two level decoders called directly, with the sides taken
// from the input's first 8 bytes.
#include <algorithm>
#include <cstdlib>

#include "core/format/formats/mat.h"
#include "core/forms/host.h"
#include "core/forms/mat_open.h"
#include "core/forms/workspace.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

constexpr int MaxLevels = 8;  // levels decoded per texture: enough for every real chain

void loadIntoWorkspace(const std::string& path, bool addCell) {
    static NullHost host;
    Workspace workspace;
    matopen(workspace, host, path);
    // A second open over the first replaces it as a whole.
    if (addCell) matopen(workspace, host, path);
}

// Every level a located texture decodes has the sides of its level 0 or smaller ones.
void decodeEveryTexture(const std::uint8_t* data, std::size_t size) {
    fuzz::parseOrRefuse([&] {
        const MatFile mat(std::vector<std::uint8_t>(data, data + size));
        if (mat.levelsPresent() > std::max(1, mat.mipCountDeclared())) std::abort();
        for (int cel = 0; cel < static_cast<int>(mat.textures().size()); ++cel)
            for (int level = 0; level < std::min(MaxLevels, std::max(1, mat.mipCountDeclared())); ++level)
                fuzz::parseOrRefuse([&] {
                    const Picture p = mat.decode(cel, level, Palette{});
                    if (level == 0 && (p.width() != mat.width() || p.height() != mat.height())) std::abort();
                });
    });
}

void decodeDirectly(const std::uint8_t* data, std::size_t size) {
    if (size < 9) return;
    const int width = loadI32(data), height = loadI32(data + 4);
    const bool is1555 = (data[8] & 1) != 0;
    const std::span<const std::uint8_t> pixels(data + 9, size - 9);
    fuzz::parseOrRefuse([&] { decodeIndexedLevel(pixels, width, height, Palette{}); });
    fuzz::parseOrRefuse([&] { decodeWordLevel(pixels, width, height, is1555); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file(".mat");
    const std::string& path = file.hold(data, size);
    loadIntoWorkspace(path, size > 0 && (data[size - 1] & 1) != 0);
    decodeEveryTexture(data, size);
    decodeDirectly(data, size);
    return 0;
}
