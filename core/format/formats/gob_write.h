#pragma once
// Writing GOB and GOO containers: the layout the readers expect (the 16-byte header, the
// directory of 136-byte entries from offset 16, then the entries' data back to back), with the
// entries in their names' case-blind order. The data is copied from the files that hold it, a
// piece at a time, so a container is never held in memory whole.
#include <cstdint>
#include <string>
#include <vector>

namespace celforge {

// Offsets and sizes are signed 32-bit fields: a container ends before 2 GiB.
inline constexpr std::uint64_t MaxContainerBytes = 0x7FFFFFFFu;

// One entry of a container being written: its stored name and where its bytes lie (a whole
// file, or a part of an existing container).
struct GobSource {
    std::string name;
    std::string file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The refusals, each naming what is wrong; nothing is written after any of them.
std::string gobNameTooLong(const std::string& name);
std::string gobNameNotPrintable(const std::string& name);
std::string gobNamesDifferInCase(const std::string& first, const std::string& second);
std::string gobNameGivenTwice(const std::string& name);
std::string gobTooLarge(std::uint64_t bytes);

// Entry names compare as the games look them up: without regard to the letter case of a-z.
bool sameGobName(const std::string& a, const std::string& b);

// The size of the container the entries make.
std::uint64_t gobFileSize(const std::vector<GobSource>& entries);

// The entries in the order a container stores them, after checking every name (1 to 128
// printable ASCII characters, no two equal but for case) and the container's size.
std::vector<GobSource> orderedGobEntries(std::vector<GobSource> entries);

// Writes the container through the safe save: whole or not at all, the old file's permissions
// kept. Raises the refusals above before anything is written, the file errors of the sources
// ("Read beyond end of file" for a source shorter than its size), and those of the save.
void writegob(const std::string& path, std::vector<GobSource> entries);

// Every regular file under folder, named by its path relative to the folder with "\" between
// folders ("mat\wall.mat"); `leaveOut` (the container being written, when it lies inside the
// folder) is not taken. Raises "Not a regular file: <path>" for a pipe, device or socket.
std::vector<GobSource> gobSourcesInFolder(const std::string& folder, const std::string& leaveOut = {});

// The entries of an existing container as sources, in directory order. Raises the reader's
// errors, and "Read beyond end of file" for an entry whose data is not all in the file.
std::vector<GobSource> gobSourcesInContainer(const std::string& container);

// What an edit did to one entry: added, replaced (`previous` is the name it replaced) or removed.
struct GobChange {
    enum class Kind { Added, Replaced, Removed };
    Kind kind;
    std::string name;
    std::string previous;
};

// Adds each new entry, replacing the entry whose name equals it but for case. Raises
// gobNamesDifferInCase or gobNameGivenTwice, with the entries left as they were, when two of the
// new entries would have one name.
std::vector<GobChange> addGobEntries(std::vector<GobSource>& entries, const std::vector<GobSource>& added);
// Removes the entries named (case-blind). Raises "No entry stored as <name>" for a name that
// no entry has, with the entries left as they were.
std::vector<GobChange> removeGobEntries(std::vector<GobSource>& entries, const std::vector<std::string>& names);

}  // namespace celforge
