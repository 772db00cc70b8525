#pragma once
// Reading a file as far as its format needs it: the headers first, then only the bytes they
// say the file's content takes, so a file far larger than its headers need (a sparse file of
// many gigabytes) costs no more memory than a file of the right length.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace celforge {

namespace msg {
inline constexpr const char* NotEnoughMemoryToRead = "Not enough memory to read this file";
}  // namespace msg

// How many bytes from the start the format needs, given the bytes read so far; more than it
// may be asked for, and the answer is asked again once they are read. A damaged header answers
// with what it has: the reader then raises the format's error over those bytes.
using BytesNeeded = std::function<std::uint64_t(std::span<const std::uint8_t> start)>;

// The first 64 KiB (or the whole shorter file), then as far as `needed` says, never past the
// file's end. Raises the file errors, and NotEnoughMemoryToRead when memory runs out.
std::vector<std::uint8_t> readFileAsNeeded(const std::string& path, const BytesNeeded& needed);

// The bytes readFileAsNeeded reads, with the length of the whole file, for a format whose
// header states lengths that are compared with the file's and not read.
struct FileStart {
    std::vector<std::uint8_t> bytes;
    std::uint64_t fileLength = 0;
};
FileStart readFileStart(const std::string& path, const BytesNeeded& needed);

}  // namespace celforge
