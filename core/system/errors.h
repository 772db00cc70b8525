#pragma once
// Failures travel as exceptions whose message is exactly the text the user sees.
#include <stdexcept>
#include <string>

namespace celforge {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A failed write of one output of a run: the message as the user sees it, with the file that
// was being written and, for an export, the entry it came from.
class OutputError : public Error {
public:
    OutputError(const std::string& message, std::string output, std::string entry = {})
        : Error(message), output_(std::move(output)), entry_(std::move(entry)) {}
    const std::string& output() const { return output_; }
    const std::string& entry() const { return entry_; }

private:
    std::string output_;
    std::string entry_;
};

namespace msg {
inline constexpr const char* FileNotFound = "File not found";
inline constexpr const char* AccessDenied = "File access denied";
inline constexpr const char* ReadBeyondEnd = "Read beyond end of file";
inline constexpr const char* DiskFull = "Disk full";
// A cel, or a texture of a multi-texture MAT, that lacks the size of the others.
inline constexpr const char* CelSizeRefusal = "Warning : Bitmaps are not the same size!";
inline std::string cannotCreate(const std::string& path) { return "Cannot create file " + path; }
// A file the user may not write (or read), named.
inline std::string accessDeniedTo(const std::string& path) { return std::string(AccessDenied) + ": " + path; }
// A pipe, device or socket given where a file is read, or a folder, pipe, device or socket where
// one is written: refused at once, since opening one could block forever.
inline std::string notARegularFile(const std::string& path) { return "Not a regular file: " + path; }
inline std::string notAnInteger(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
}  // namespace msg

// Strict signed decimal parse as the options' edit boxes need it: optional sign, digits only,
// no blanks, fits in 32 bits. Anything else raises "'%s' is not a valid integer value".
int parseInteger(const std::string& text);

}  // namespace celforge
