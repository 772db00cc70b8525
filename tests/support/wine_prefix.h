#pragma once
// A Wine prefix for tests: a registry file naming the games' install folders under drive C:, with
// their resource containers, so the search for the games can be pointed at a folder of the test's.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/system/machine_registry.h"
#include "testsupport.h"

namespace celforge::test {

// A Wine prefix whose registry names the games that were added, with their resource containers
// under drive C: in the letter case a real install may use.
class WinePrefix {
public:
    WinePrefix() {
        std::filesystem::create_directories(dir_.path() / "drive_c");
        std::filesystem::create_directories(dir_.path() / "dosdevices");
        std::filesystem::create_directory_symlink("../drive_c", dir_.path() / "dosdevices" / "c:");
    }
    // Registers the game at C:\<folder> and, unless the container is empty, writes it at
    // <folder>/<container path as given>.
    WinePrefix& game(const char* key, const std::string& folder, const std::string& container,
                     const std::vector<std::uint8_t>& bytes) {
        reg_ += "[" + escaped(key + 1) + "] 1\n\"Install Path\"=\"" + escaped("C:\\" + folder) + "\"\n\n";
        const std::filesystem::path root = dir_.path() / "drive_c" / folder;
        std::filesystem::create_directories(root);
        if (!container.empty()) {
            std::filesystem::create_directories((root / container).parent_path());
            writeBytes(root / container, bytes);
        }
        return *this;
    }
    WinePrefix& rawKey(const char* key, const std::string& values) {
        reg_ += "[" + escaped(key + 1) + "] 1\n" + values + "\n";
        return *this;
    }
    WineRegistry registry() const { return WineRegistry(save()); }
    // Writes the registry file and gives the prefix's folder, as $WINEPREFIX names it.
    std::string save() const {
        std::ofstream(dir_.path() / "system.reg", std::ios::binary) << reg_;
        return dir_.path().string();
    }
    // The folder as the registry's drive mapping reaches it.
    std::string folder(const std::string& name) const { return (dir_.path() / "dosdevices" / "c:" / name).string(); }

private:
    static std::string escaped(const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
        return out;
    }
    TempDir dir_;
    std::string reg_ = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
};

}  // namespace celforge::test
