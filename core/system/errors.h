#pragma once
// Failures travel as exceptions whose message is exactly the text the user sees.
#include <stdexcept>
#include <string>

namespace celforge {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

namespace msg {
inline constexpr const char* FileNotFound = "File not found";
inline constexpr const char* AccessDenied = "File access denied";
inline constexpr const char* ReadBeyondEnd = "Read beyond end of file";
inline constexpr const char* DiskFull = "Disk full";
// A cel, or a texture of a multi-texture MAT, that lacks the size of the others.
inline constexpr const char* CelSizeRefusal = "Warning : Bitmaps are not the same size!";
inline std::string cannotCreate(const std::string& path) { return "Cannot create file " + path; }
inline std::string notAnInteger(const std::string& text) { return "'" + text + "' is not a valid integer value"; }
}  // namespace msg

// Strict signed decimal parse as the options' edit boxes need it: optional sign, digits only,
// no blanks, fits in 32 bits. Anything else raises "'%s' is not a valid integer value".
int parseInteger(const std::string& text);

}  // namespace celforge
