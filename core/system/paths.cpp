/*
 * Splits paths at any of "\", ":" or "/" and finds extensions from the last dot that no separator
 * follows; the ">" variants treat the first ">" as one more separator only while they work.
 */
#include "core/system/paths.h"

namespace celforge {

namespace {

std::size_t lastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i-- > 0;)
        if (isSeparator(path[i])) return i;
    return std::string::npos;
}

// Position of the extension's "." or npos.
std::size_t extensionStart(const std::string& path) {
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) return dot;
    std::size_t sep = lastSeparator(path);
    // A dot inside a folder name, as in "a.b/c", is no extension: the separator lies after the
    // dot, giving npos.
    if (sep != std::string::npos && sep > dot) return std::string::npos;
    return dot;
}

}  // namespace

bool isSeparator(char c) { return c == '\\' || c == ':' || c == '/'; }

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string lowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string fileNamePart(const std::string& path) {
    std::size_t sep = lastSeparator(path);
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string folderPart(const std::string& path) {
    std::size_t sep = lastSeparator(path);
    // The separator stays on the folder, so folderPart followed by fileNamePart rebuilds the path.
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string extensionOf(const std::string& path) {
    std::size_t dot = extensionStart(path);
    return dot == std::string::npos ? std::string() : path.substr(dot);
}

std::string upperExtension(const std::string& path) { return upperAscii(extensionOf(path)); }

std::string filenamegt(const std::string& path) {
    std::string work = path;
    std::size_t gt = work.find('>');
    // Only the first ">" is read as a separator; any later one stays part of the name.
    if (gt != std::string::npos) work[gt] = '\\';
    return fileNamePart(work);
}

std::string changeextgt(const std::string& path, const std::string& extension) {
    std::string work = path;
    std::size_t gt = work.find('>');
    if (gt != std::string::npos) work[gt] = '\\';
    std::size_t dot = extensionStart(work);
    std::string result = dot == std::string::npos ? work + extension : work.substr(0, dot) + extension;
    // With "a>b.txt" and ".bmp", the work copy "a\b.txt" becomes "a\b.bmp", and the ">" is put
    // back at index 1, giving "a>b.bmp".
    if (gt != std::string::npos && gt < result.size()) result[gt] = '>';
    return result;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    // ":" ends a drive name, not a folder: "dosdevices/c:" still needs its separator.
    if (folder.back() == '/' || folder.back() == '\\') return folder + name;
    return folder + NativeSeparator + name;
}

}  // namespace celforge
