#pragma once
// Naming rules for runs that write many files: no two outputs of one run may share a name, or
// the later would silently replace the earlier.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace celforge {

// "wall.BMP" numbered n: "wall~2.BMP" (the number goes before the extension).
std::string numberedFileName(const std::string& fileName, int n);

// The file names given so far in one export folder. A name is given unchanged the first time and
// numbered from 2 on while it is taken. Names compare without regard to the letters' case, as the
// folder may lie on a file system that ignores it (two names differing only in case would be one
// file there).
class ExportNames {
public:
    std::string claim(const std::string& fileName);

private:
    std::unordered_set<std::string> taken_;
};

// For each output path, the index of the first earlier path naming the same file (the same
// path once made absolute and normal), or nullopt for the first of its name.
std::vector<std::optional<std::size_t>> earlierSameOutput(const std::vector<std::string>& outputs);

}  // namespace celforge
