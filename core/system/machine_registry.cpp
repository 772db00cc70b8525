/*
 * Reads the machine hive of a Wine prefix as text: load streams system.reg line by line, keeping
 * only sections whose lower-cased key was asked for or expected and not yet scanned, with their
 * quoted values unescaped. readString normalises the key, makes sure a pass covered it and its
 * Wow6432Node twin, then answers from the cached map. hostPath and findPathIgnoringCase turn a
 * "C:\..." value into a path under the prefix's dosdevices, matching each component without regard
 * to case.
 */
#include "core/system/machine_registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <vector>

#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// Encodes one code point below 0x10000 (at most four hex digits) as one, two or three UTF-8 bytes;
// for example 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads a quoted string starting at text[pos] == '"'; returns the unescaped text and moves
// pos past the closing quote. Wine escapes "\\", "\"", "\n", "\r", "\t", "\0" and writes
// characters beyond ASCII as \x followed by up to four hex digits.
std::optional<std::string> readQuoted(const std::string& text, std::size_t& pos) {
    if (pos >= text.size() || text[pos] != '"') return std::nullopt;
    std::string out;
    for (++pos; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '"') {
            ++pos;
            return out;
        }
        // A backslash as the last character has nothing to escape and is kept as itself.
        if (c != '\\' || pos + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++pos];
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '0': out += '\0'; break;
        case 'x': {
            unsigned code = 0;
            int digits = 0;
            // Takes at most four hex digits, so "\x41BC5" reads code 0x41BC and leaves "5" as
            // text; "\x" with no digit gives code zero, one zero byte.
            while (digits < 4 && pos + 1 < text.size() && isHex(text[pos + 1])) {
                code = code * 16 + static_cast<unsigned>(std::stoi(std::string(1, text[++pos]), nullptr, 16));
                ++digits;
            }
            appendUtf8(out, code);
            break;
        }
        default: out += e; break;
        }
    }
    return std::nullopt;  // no closing quote
}

// "[Software\\Vendor\\Product] 1234" -> "software\vendor\product"
std::optional<std::string> sectionKey(const std::string& line) {
    std::string key;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == ']') return lowerAscii(key);
        // A doubled backslash in the section name stands for one; the text after "]" is ignored,
        // and a line with no "]" gives no key.
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '\\') ++i;
        key += line[i];
    }
    return std::nullopt;
}

std::string normaliseKey(const std::string& key) {
    std::string k = key;
    for (char& c : k)
        if (c == '/') c = '\\';
    while (!k.empty() && k.front() == '\\') k.erase(k.begin());
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return lowerAscii(k);
}

// The key as it is looked up, and its twin under Wow6432Node where 32-bit installers write.
std::set<std::string> lookupKeys(const std::string& key) {
    const std::string k = normaliseKey(key);
    // Only keys under "software\" get a twin: "software\a\b" also yields
    // "software\wow6432node\a\b", substr(9) dropping the nine characters of "software\".
    if (k.rfind("software\\", 0) != 0) return {k};
    return {k, "software\\wow6432node\\" + k.substr(9)};
}

// The next line without its end; false at the end of the file. A line longer than a registry
// path can be is kept only in its first 64 KiB, so one endless line costs no memory.
bool nextLine(std::streambuf& in, std::string& line) {
    constexpr std::size_t Longest = std::size_t{64} << 10;
    line.clear();
    bool any = false;
    for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
        any = true;
        if (c == '\n') return true;
        if (line.size() < Longest) line += static_cast<char>(c);
    }
    return any;
}

}  // namespace

std::string WineRegistry::defaultPrefix() {
    // An empty WINEPREFIX counts as unset; with no HOME the prefix becomes "/.wine".
    if (const char* p = std::getenv("WINEPREFIX"); p && *p) return p;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.wine";
}

WineRegistry::WineRegistry(std::string prefix) : WineRegistry(std::move(prefix), {JkRegistryKey, MotsRegistryKey}) {}

WineRegistry::WineRegistry(std::string prefix, const std::vector<std::string>& keys) : prefix_(std::move(prefix)) {
    for (const std::string& key : keys) expected_.merge(lookupKeys(key));
}

void WineRegistry::load(const std::set<std::string>& asked) const {
    // Returns without reading when every asked key was covered by an earlier pass, found or not;
    // scanned_ marks keys searched, not keys present.
    if (std::includes(scanned_.begin(), scanned_.end(), asked.begin(), asked.end())) return;
    std::set<std::string> lowerKeys = asked;
    for (const std::string& key : expected_)
        if (!scanned_.count(key)) lowerKeys.insert(key);
    // Keys are marked scanned before the file is opened, so a missing file is not searched again
    // for them.
    scanned_.insert(lowerKeys.begin(), lowerKeys.end());
    const std::string path = prefix_ + "/system.reg";
    if (!fileExists(path)) return;  // nor a pipe, whose reading could wait forever
    std::ifstream in(path, std::ios::binary);
    std::string line;
    Values* current = nullptr;
    while (nextLine(*in.rdbuf(), line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            auto key = sectionKey(line);
            // A section outside the wanted keys sets current to null, so its values are skipped
            // until the next section line.
            current = key && lowerKeys.count(*key) ? &keys_[*key] : nullptr;
            continue;
        }
        if (!current || (line[0] != '"' && line[0] != '@')) continue;
        std::size_t pos = 0;
        std::string name;
        if (line[0] == '@') {
            pos = 1;
        } else {
            auto n = readQuoted(line, pos);
            if (!n) continue;
            name = *n;
        }
        if (pos >= line.size() || line[pos] != '=') continue;
        ++pos;
        // A "str(2):" prefix is skipped so its quoted text is read; any other typed value fails
        // readQuoted and is stored as an empty optional, which readString gives back as empty
        // text.
        if (line.compare(pos, 7, "str(2):") == 0) pos += 7;
        (*current)[lowerAscii(name)] = readQuoted(line, pos);  // other types read as no text
    }
}

const WineRegistry::Values* WineRegistry::findKey(const std::string& lowerKey) const {
    auto it = keys_.find(lowerKey);
    return it == keys_.end() ? nullptr : &it->second;
}

std::optional<std::string> WineRegistry::readString(const std::string& key, const std::string& valueName) const {
    const std::string k = normaliseKey(key);
    const std::set<std::string> keys = lookupKeys(key);
    load(keys);
    const Values* values = findKey(k);
    // The exact key is tried first; only when it was never seen is the set, which also holds the
    // Wow6432Node twin, searched.
    for (auto it = keys.begin(); !values && it != keys.end(); ++it) values = findKey(*it);
    if (!values) return std::nullopt;
    auto it = values->find(lowerAscii(valueName));
    if (it == values->end() || !it->second) return std::string();
    return *it->second;
}

std::string WineRegistry::hostPath(const std::string& registryPath) const {
    // Only a letter followed by ":" names a drive; "C:\Games" maps to <prefix>/dosdevices/c: with
    // "\Games" then resolved component by component.
    if (registryPath.size() < 2 || registryPath[1] != ':' || !std::isalpha(static_cast<unsigned char>(registryPath[0])))
        return registryPath;
    std::string drive = prefix_ + "/dosdevices/" + lowerAscii(registryPath.substr(0, 2));
    return findPathIgnoringCase(drive, registryPath.substr(2));
}

std::string findPathIgnoringCase(const std::string& base, const std::string& relative) {
    namespace fs = std::filesystem;
    std::string path = base;
    std::string part;
    std::vector<std::string> components;
    for (char c : relative) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) components.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) components.push_back(part);
    for (const std::string& name : components) {
        std::string next = joinPath(path, name);
        std::error_code ec;
        // The folder is listed only when the exact name is missing; the first entry whose
        // ASCII-lowered name matches wins, and with none the component is appended as given.
        if (!fs::exists(next, ec) && fs::is_directory(path, ec)) {
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                std::string candidate = entry.path().filename().string();
                if (lowerAscii(candidate) == lowerAscii(name)) {
                    next = joinPath(path, candidate);
                    break;
                }
            }
        }
        path = next;
    }
    return path;
}

std::string registryInstallPath(const MachineRegistry& registry, const char* key) {
    const std::optional<std::string> value = registry.readString(key, InstallPathValue);
    if (!value || value->empty()) return {};
    std::string path = registry.hostPath(*value);
    return folderExists(path) ? path : std::string();
}

std::string jkResourceContainer(const std::string& installPath) {
    return findPathIgnoringCase(installPath, "\\Resource\\res2.gob");
}

std::string motsResourceContainer(const std::string& installPath) {
    return findPathIgnoringCase(installPath, "\\Resource\\JKMRES.GOO");
}

}  // namespace celforge
