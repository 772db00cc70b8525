#pragma once
// File-name and extension rules. "\", ":" and "/" all separate folders, on every platform.
#include <string>

namespace celforge {

inline constexpr char NativeSeparator = '/';

bool isSeparator(char c);
std::string upperAscii(std::string text);  // only a-z change
std::string lowerAscii(std::string text);  // only A-Z change
// The part after the last separator (the whole text when there is none).
std::string fileNamePart(const std::string& path);
// Up to and including the last separator (empty when there is none).
std::string folderPart(const std::string& path);
// From the last "." that no separator follows, to the end; otherwise empty.
std::string extensionOf(const std::string& path);
// The extension in upper case, as file kinds are decided: ".MAT", ".BMP", ".JPG", ...
std::string upperExtension(const std::string& path);

// The file name, reading the first ">" as a folder separator.
std::string filenamegt(const std::string& path);
// Replaces (or with an empty extension removes, or appends) the extension, reading the
// first ">" as a folder separator and giving it back in place.
std::string changeextgt(const std::string& path, const std::string& extension);

// Joins a folder and a name with the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace celforge
