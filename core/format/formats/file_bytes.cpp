#include "core/format/formats/file_bytes.h"

#include <algorithm>
#include <new>

#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge {

namespace {

constexpr std::uint64_t FirstRead = 64 * 1024;

// Reads the file on up to `end`, after the bytes already held.
void readOnTo(InputFile& file, std::vector<std::uint8_t>& bytes, std::uint64_t end) {
    const std::size_t from = bytes.size();
    try {
        bytes.reserve(static_cast<std::size_t>(end));  // exactly: growing would double the block
        bytes.resize(static_cast<std::size_t>(end));
    } catch (const std::bad_alloc&) {
        throw Error(msg::NotEnoughMemoryToRead);
    } catch (const std::length_error&) {
        throw Error(msg::NotEnoughMemoryToRead);
    }
    file.seek(from);
    file.read(bytes.data() + from, bytes.size() - from);
}

}  // namespace

FileStart readFileStart(const std::string& path, const BytesNeeded& needed) {
    InputFile file(path);
    FileStart start;
    start.fileLength = file.size();
    std::vector<std::uint8_t>& bytes = start.bytes;
    std::uint64_t end = std::min(start.fileLength, FirstRead);
    // Each round reads further than the one before, and never past the end: it ends.
    while (end > bytes.size()) {
        readOnTo(file, bytes, end);
        end = std::min(start.fileLength, needed(bytes));
    }
    return start;
}

std::vector<std::uint8_t> readFileAsNeeded(const std::string& path, const BytesNeeded& needed) {
    return readFileStart(path, needed).bytes;
}

}  // namespace celforge
