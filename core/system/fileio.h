#pragma once
// Files on disk: a read-only input file with bounds-checked positioned reads, whole-file
// reading, and the one writer through which every output goes (temporary file in the target
// folder, renamed over the target, so a failed save never leaves half a file or loses the old one).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace celforge {

// An input file opened for reading. Short reads raise "Read beyond end of file"; opening
// failures raise "File not found" or "File access denied". Closed on destruction.
class InputFile {
public:
    InputFile() = default;
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(InputFile&& other) noexcept;
    InputFile& operator=(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    void open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    std::uint64_t size() const { return size_; }
    std::uint64_t position() const { return pos_; }
    void seek(std::uint64_t pos);  // past the end is allowed; the next read then fails
    void read(void* dst, std::size_t n);
    std::vector<std::uint8_t> read(std::size_t n);
    std::int32_t readI32();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
};

// The whole file. Raises the file errors above.
std::vector<std::uint8_t> readWholeFile(const std::string& path);

bool fileExists(const std::string& path);    // a regular file (a folder, pipe or device does not count)
bool folderExists(const std::string& path);

class DeferredFlush;

// Writes the bytes as the whole new content of path: a temporary file in the same folder (on
// Linux an unnamed one, which a killed process cannot leave behind), then given the name (a
// symbolic link at path is replaced, never followed). A file that replaces another takes its
// permission bits (and owner, when allowed) and is flushed before its rename; a new file is
// flushed at once, or, when the write belongs to a run (`run`), with the run's other files at its
// end. An existing file the user may not write is refused with "File access denied: <path>", and
// a folder, pipe, device or socket at path, never opened, with "Not a regular file: <path>". On
// any failure path keeps its old content, no temporary file remains, and the error carries the
// user's text: "Cannot create file <path>", "Disk full", "File access denied". The first write
// into a folder (of the run, or each write without one) removes the temporaries that killed
// processes left there.
void writeFileAtomic(const std::string& path, std::span<const std::uint8_t> bytes, DeferredFlush* run = nullptr);
inline void writeFileAtomic(const std::string& path, const std::string& text, DeferredFlush* run = nullptr) {
    writeFileAtomic(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), run);
}

// The same save for content too large to hold in memory at once: `produce` is called once and
// hands the bytes over in pieces through the writer it is given. An error it raises abandons
// the save as any other failure does (the old file stays as it was).
using ChunkWriter = std::function<void(std::span<const std::uint8_t>)>;
void writeFileAtomic(const std::string& path, const std::function<void(const ChunkWriter&)>& produce,
                     DeferredFlush* run = nullptr);

// A run that writes many files (an export, a batch), passed to each of its writes: their new
// files are not flushed one by one; finish() flushes the file systems they went to at once
// (syncfs), before the run reports its end. Files that replace others are still flushed each
// before its rename. Without syncfs (outside Linux) every file is flushed on its own. Writes
// that are given no run (every other save) flush at once. Safe to share between threads.
class DeferredFlush {
public:
    DeferredFlush() = default;
    ~DeferredFlush();  // finishes, ignoring a failed flush (the run already failed otherwise)
    DeferredFlush(const DeferredFlush&) = delete;
    DeferredFlush& operator=(const DeferredFlush&) = delete;
    // Raises "Disk full" or "File access denied" when the data could not be written out.
    void finish();

    // A new file of the run went to this file system, by way of this folder; false once the run
    // has finished, so the caller flushes the file itself.
    bool defer(std::uint64_t device, const std::string& folder);
    // True the first time the run writes into the folder.
    bool firstWriteInto(const std::string& folder);

private:
    std::mutex mutex_;
    bool finished_ = false;
    std::map<std::uint64_t, std::string> folders_;  // one folder for each file system
    std::set<std::string> swept_;
};

}  // namespace celforge
