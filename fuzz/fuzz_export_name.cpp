// The output-file name of the container export: whatever a stored name holds, the name given
// back names a file inside the output folder, or there is none.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/format/jobs/gob_export.h"

using namespace celforge;

namespace {

// Joined to a folder, the name must name a file in that folder, not the folder or its parent.
bool staysInFolder(const std::string& name) {
    const std::filesystem::path folder = "out";
    return (folder / name).lexically_normal().parent_path() == folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A stored name ends at its first zero byte, after at most 128 characters.
    std::string stored(reinterpret_cast<const char*>(data), size < 128 ? size : 128);
    stored = stored.substr(0, stored.find('\0'));
    const std::optional<std::string> name = exportFileName(stored);
    if (!name) return 0;
    if (name->empty() || *name == "." || *name == "..") std::abort();
    if (name->find_first_of("/\\:") != std::string::npos || !staysInFolder(*name)) std::abort();
    if (name->size() < 4 || name->compare(name->size() - 4, 4, ".BMP") != 0) std::abort();
    for (char c : *name)
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    return 0;
}
