#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/system/machine_registry.h"
#include "testsupport.h"

using namespace celforge;
namespace fs = std::filesystem;

namespace {

// A small Wine prefix: a registry file and drive C: linked as Wine lays it out.
struct WinePrefix {
    test::TempDir dir;
    WinePrefix(const std::string& systemReg) {
        std::ofstream(dir.file("system.reg"), std::ios::binary) << systemReg;
        fs::create_directories(dir.path() / "drive_c");
        fs::create_directories(dir.path() / "dosdevices");
        fs::create_directory_symlink("../drive_c", dir.path() / "dosdevices" / "c:");
    }
    std::string prefix() const { return dir.path().string(); }
};

const char* const JkKey = "\\Software\\LucasArts Entertainment Company\\JediKnight\\v1.0";
const char* const MotsKey = "\\SOFTWARE\\LucasArts Entertainment Company LLC\\Mysteries of the Sith\\v1.0";

}  // namespace

TEST(WineRegistry, ReadsStringValuesIgnoringCaseAndUnderWow6432Node) {
    WinePrefix wine(
        "WINE REGISTRY Version 2\r\n"
        ";; All keys relative to \\\\Machine\r\n\r\n"
        "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1700000000\r\n"
        "#time=1d9\r\n"
        "\"Install Path\"=\"C:\\\\Games\\\\Jedi \\\"Knight\\\"\"\r\n"
        "\"Version\"=dword:00000001\r\n"
        "\"Expand\"=str(2):\"C:\\\\x\"\r\n"
        "\r\n"
        "[Software\\\\Wow6432Node\\\\LucasArts Entertainment Company LLC\\\\Mysteries of the Sith\\\\v1.0] 1\n"
        "\"install path\"=\"C:\\\\Mots\\x00e9\"\n");
    WineRegistry reg(wine.prefix());
    EXPECT_EQ(reg.readString(JkKey, "Install Path"), std::optional<std::string>("C:\\Games\\Jedi \"Knight\""));
    EXPECT_EQ(reg.readString(JkKey, "Version"), std::optional<std::string>(""));  // not text
    EXPECT_EQ(reg.readString(JkKey, "Expand"), std::optional<std::string>("C:\\x"));
    EXPECT_EQ(reg.readString(JkKey, "Missing"), std::optional<std::string>(""));
    EXPECT_EQ(reg.readString(MotsKey, "Install Path"), std::optional<std::string>("C:\\Mots\xC3\xA9"));
    EXPECT_EQ(reg.readString("\\Software\\Nobody", "Install Path"), std::nullopt);
}

// The file is read line by line for the keys asked: many other keys, an endless line without its
// end and a key written twice leave the answers as they would be in a small file.
TEST(WineRegistry, ALargeRegistryIsReadForTheKeysAskedOnly) {
    std::string reg = "WINE REGISTRY Version 2\n";
    for (int i = 0; i < 20000; ++i)
        reg += "[Software\\\\Other\\\\Key" + std::to_string(i) + "] 1\n\"Install Path\"=\"C:\\\\Other\"\n";
    reg += "[Software\\\\Filler] 1\n\"Long\"=\"" + std::string(std::size_t{1} << 20, 'x') + "\"\n";
    reg += "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1\n\"Install Path\"=\"C:\\\\Jedi\"\n";
    reg += "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 2\n\"Other\"=\"y\"\n";
    reg += std::string(std::size_t{4} << 20, 'z');  // a last line without its end
    WinePrefix wine(reg);
    WineRegistry registry(wine.prefix());
    EXPECT_EQ(registry.readString(JkKey, "Install Path"), std::optional<std::string>("C:\\Jedi"));
    EXPECT_EQ(registry.readString(JkKey, "Other"), std::optional<std::string>("y"));
    EXPECT_EQ(registry.readString("\\Software\\Other\\Key19999", "Install Path"), std::optional<std::string>("C:\\Other"));
    EXPECT_EQ(registry.readString(MotsKey, "Install Path"), std::nullopt);
}

// The first question reads the file once for both games' keys: the file changed afterwards
// still answers the second game as it was; a key outside them is read from the file as it is now.
TEST(WineRegistry, TheGamesKeysAreReadInOnePass) {
    const std::string jk = "[Software\\\\LucasArts Entertainment Company\\\\JediKnight\\\\v1.0] 1\n\"Install Path\"=\"C:\\\\Jedi\"\n";
    const std::string mots =
        "[Software\\\\Wow6432Node\\\\LucasArts Entertainment Company LLC\\\\Mysteries of the Sith\\\\v1.0] 1\n"
        "\"Install Path\"=\"C:\\\\Mots\"\n";
    WinePrefix wine("WINE REGISTRY Version 2\n" + jk + mots);
    WineRegistry registry(wine.prefix());
    EXPECT_EQ(registry.readString(JkKey, "Install Path"), std::optional<std::string>("C:\\Jedi"));
    std::ofstream(wine.dir.file("system.reg"), std::ios::binary | std::ios::trunc)
        << "WINE REGISTRY Version 2\n[Software\\\\Other] 1\n\"Install Path\"=\"C:\\\\Other\"\n";
    EXPECT_EQ(registry.readString(MotsKey, "Install Path"), std::optional<std::string>("C:\\Mots"));
    EXPECT_EQ(registry.readString("\\Software\\Other", "Install Path"), std::optional<std::string>("C:\\Other"));
}

TEST(WineRegistry, AMissingRegistryFileHasNoKeys) {
    test::TempDir dir;
    WineRegistry reg(dir.path().string());
    EXPECT_EQ(reg.readString(JkKey, "Install Path"), std::nullopt);
}

TEST(WineRegistry, MapsDriveLettersThroughThePrefixIgnoringCase) {
    WinePrefix wine("WINE REGISTRY Version 2\n");
    fs::create_directories(wine.dir.path() / "drive_c" / "GAMES" / "Jedi Knight" / "RESOURCE");
    std::ofstream(wine.dir.path() / "drive_c" / "GAMES" / "Jedi Knight" / "RESOURCE" / "RES2.GOB") << "GOB ";
    WineRegistry reg(wine.prefix());
    const std::string install = reg.hostPath("c:\\games\\jedi knight");
    EXPECT_TRUE(fs::is_directory(install)) << install;
    const std::string gob = findPathIgnoringCase(install, "\\Resource\\res2.gob");
    EXPECT_TRUE(fs::is_regular_file(gob)) << gob;
    EXPECT_EQ(fs::path(gob).filename(), "RES2.GOB");
    // Names that exist nowhere are kept as given; paths without a drive pass unchanged.
    EXPECT_FALSE(fs::exists(reg.hostPath("C:\\Nowhere\\At all")));
    EXPECT_EQ(reg.hostPath("/opt/jk"), "/opt/jk");
}

TEST(WineRegistry, DefaultPrefixFollowsTheEnvironment) {
    ::setenv("WINEPREFIX", "/tmp/some-prefix", 1);
    EXPECT_EQ(WineRegistry::defaultPrefix(), "/tmp/some-prefix");
    ::unsetenv("WINEPREFIX");
    ::setenv("HOME", "/home/modder", 1);
    EXPECT_EQ(WineRegistry::defaultPrefix(), "/home/modder/.wine");
}
