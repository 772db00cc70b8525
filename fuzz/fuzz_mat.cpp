// MAT reading: the main reader loading a file into a workspace (it turns every failure into a
// message, so nothing may escape it), then the two texture decoders called directly on the same
// bytes, with the sides taken from the input's first 8 bytes: 16-bit words straight into a
// picture, and 8-bit indices through the in-memory BMP that the BMP reader loads.
#include "core/forms/host.h"
#include "core/format/mat_read.h"
#include "core/forms/workspace.h"
#include "fuzz/harness.h"

using namespace celforge;

namespace {

void loadIntoWorkspace(const std::string& path, bool addCell) {
    static NullHost host;
    Workspace workspace;
    if (addCell) {
        matopen(workspace, host, path);  // a first picture to add to
        workspace.AddCellMode = true;
    }
    matopen(workspace, host, path);
}

void decodeDirectly(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (size < 9) return;
    const int width = loadI32(data), height = loadI32(data + 4);
    const bool is1555 = (data[8] & 1) != 0;
    for (bool eightBit : {true, false}) {
        fuzz::parseOrRefuse([&] {
            SharedFileSession session(path);
            SharedFile().seek(9);
            if (eightBit) {
                palettetodib();
                tex8tobitmap(width, height);
            } else {
                tex16tobitmap(width, height, is1555);
            }
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file(".mat");
    const std::string& path = file.hold(data, size);
    loadIntoWorkspace(path, size > 0 && (data[size - 1] & 1) != 0);
    decodeDirectly(path, data, size);
    return 0;
}
