#pragma once
// Shared pieces of the fuzz harnesses: the one accepted way for a parser to refuse an input (an
// Error carrying the user's text), and a per-process scratch file for parsers that take a path.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/system/errors.h"

namespace celforge::fuzz {

// Runs one parse. A clean refusal is an Error; anything else escaping (std::bad_alloc,
// std::length_error, std::out_of_range...) is a fault and ends the run.
template <class Parse>
int parseOrRefuse(Parse&& parse) {
    try {
        parse();
    } catch (const Error&) {
    }
    return 0;
}

// A file of this process alone, in memory when /dev/shm exists, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& extension) {
        std::filesystem::path folder = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
        path_ = (folder / ("celforge-fuzz-" + std::to_string(::getpid()) + extension)).string();
    }
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's content with the input and returns its path.
    const std::string& hold(const std::uint8_t* data, std::size_t size) {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        bool written = f != nullptr && (size == 0 || std::fwrite(data, 1, size, f) == size);
        if (f != nullptr) written = std::fclose(f) == 0 && written;
        if (!written) throw std::runtime_error("cannot write " + path_);
        return path_;
    }

private:
    std::string path_;
};

}  // namespace celforge::fuzz
