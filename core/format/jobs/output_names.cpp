/*
 * Keeps the outputs of one run apart: ExportNames numbers a repeated file name, and
 * earlierSameOutput finds paths that name one file.
 */
#include "core/format/jobs/output_names.h"

#include <filesystem>
#include <map>

#include "core/system/paths.h"

namespace celforge {

std::string numberedFileName(const std::string& fileName, int n) {
    const std::string extension = extensionOf(fileName);
    const std::string stem = fileName.substr(0, fileName.size() - extension.size());
    return stem + "~" + std::to_string(n) + extension;
}

std::string ExportNames::claim(const std::string& fileName) {
    std::string name = fileName;
    // insert fails while the uppercased name is taken, so "wall.BMP" then "WALL.bmp" gives
    // "WALL~2.bmp"; each try numbers the name as given, not the previous try.
    for (int n = 2; !taken_.insert(upperAscii(name)).second; ++n) name = numberedFileName(fileName, n);
    return name;
}

std::vector<std::optional<std::size_t>> earlierSameOutput(const std::vector<std::string>& outputs) {
    std::vector<std::optional<std::size_t>> earlier(outputs.size());
    std::map<std::filesystem::path, std::size_t> first;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        std::error_code ignored;
        // Normalising folds "out/./a.bmp" and "out/a.bmp" into one key; the map keeps only the
        // first index seen for each key.
        std::filesystem::path key = std::filesystem::absolute(outputs[i], ignored).lexically_normal();
        const auto [at, inserted] = first.try_emplace(key, i);
        if (!inserted) earlier[i] = at->second;
    }
    return earlier;
}

}  // namespace celforge
