#pragma once
// Where the games are installed: the machine's registry (HKEY_LOCAL_MACHINE), read only.
// On Windows that is the real registry; elsewhere the registry file of a Wine prefix, whose
// "C:\..." paths are mapped through the prefix's drive links.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace celforge {

class MachineRegistry {
public:
    virtual ~MachineRegistry() = default;
    // The text value under a key of HKEY_LOCAL_MACHINE ("\Software\..."). Empty optional when
    // the key cannot be opened; empty text when the key exists but the value does not (or is
    // not text).
    virtual std::optional<std::string> readString(const std::string& key, const std::string& valueName) const = 0;
    // A path as the registry holds it, made into one this machine can open.
    virtual std::string hostPath(const std::string& registryPath) const { return registryPath; }
};

// The machine hive of a Wine prefix (its system.reg). Keys and value names are matched
// without regard to case, as Windows does; a key is also looked up under Wow6432Node, where
// 32-bit installers write on 64-bit prefixes.
class WineRegistry : public MachineRegistry {
public:
    // $WINEPREFIX, else ~/.wine.
    static std::string defaultPrefix();
    // `keys` are those the registry expects to be asked for (by default the games' two): the
    // first question reads the file once for all of them; a key outside them costs one more pass.
    explicit WineRegistry(std::string prefix);
    WineRegistry(std::string prefix, const std::vector<std::string>& keys);

    std::optional<std::string> readString(const std::string& key, const std::string& valueName) const override;
    // "C:\Games\Jedi" -> <prefix>/dosdevices/c:/Games/Jedi, each folder matched without regard
    // to case. A path that names no drive is returned unchanged.
    std::string hostPath(const std::string& registryPath) const override;

    const std::string& prefix() const { return prefix_; }

private:
    using Values = std::map<std::string, std::optional<std::string>>;  // lower-case name -> text
    // Reads the file line by line, keeping the values of these keys and of the expected ones not
    // read yet only, so a registry of any size costs the memory of one line and those keys.
    void load(const std::set<std::string>& lowerKeys) const;
    const Values* findKey(const std::string& lowerKey) const;

    std::string prefix_;
    std::set<std::string> expected_;              // lower-case, with their Wow6432Node twins
    mutable std::set<std::string> scanned_;       // keys the file was read for
    mutable std::map<std::string, Values> keys_;  // lower-case key without leading "\"
};

// The games' registry keys and the value that names their folders.
inline constexpr const char* JkRegistryKey = "\\Software\\LucasArts Entertainment Company\\JediKnight\\v1.0";
inline constexpr const char* MotsRegistryKey =
    "\\SOFTWARE\\LucasArts Entertainment Company LLC\\Mysteries of the Sith\\v1.0";
inline constexpr const char* InstallPathValue = "Install Path";

// The game's install folder as the registry names it, made into a path of this machine; empty
// when the registry names none or the folder does not exist.
std::string registryInstallPath(const MachineRegistry& registry, const char* key);

// The resource container of each game under its install folder, whose folder and file names
// are matched without regard to letter case.
std::string jkResourceContainer(const std::string& installPath);
std::string motsResourceContainer(const std::string& installPath);

// Follows `relative` ("\" or "/" separated) down from `base`, taking at each level the entry
// of that exact name or, failing that, the one whose name differs only in letter case.
// Components that match nothing are appended as given.
std::string findPathIgnoringCase(const std::string& base, const std::string& relative);

}  // namespace celforge
