// The names of a container export: an entry's export name, the export folder beside the
// container, numbered later claims of one name, inputs that write the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "core/format/jobs/gob_export.h"
#include "core/format/jobs/output_names.h"

using namespace celforge;
namespace fs = std::filesystem;

TEST(ExportFileName, TakesTheBareNameWithABmpExtensionOrNothing) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"mat\\Wall.mat", "Wall.BMP"},
        {"Wall", "Wall.BMP"},
        {"a/b\\c:d.mat", "d.BMP"},
        {"..\\..\\evil.mat", "evil.BMP"},
        {"/etc/evil.mat", "evil.BMP"},
        {"C:evil.mat", "evil.BMP"},
        {"x>evil.mat", "evil.BMP"},
        {"..mat", "..BMP"},
        {".mat", ".BMP"},
        {"", std::nullopt},
        {"mat\\", std::nullopt},
        {"..", std::nullopt},
        {"mat/..", std::nullopt},
        {".", std::nullopt},
        {"x>..", std::nullopt},
        {"CON.mat", std::nullopt},
        {"mat\\nul", std::nullopt},
        {"com1.mat", std::nullopt},
        {"LPT9.x.mat", std::nullopt},
        {"com10.mat", "com10.BMP"},
        {"CONSOLE.mat", "CONSOLE.BMP"},
        {"tab\there.mat", std::nullopt},
    };
    for (const auto& [stored, expected] : cases) EXPECT_EQ(exportFileName(stored), expected) << stored;
}

TEST(ExportFileName, NeverGivesANameThatLeavesTheFolder) {
    std::mt19937 random(7);
    const std::string alphabet = "./\\:>aC \x01";
    for (int n = 0; n < 20000; ++n) {
        std::string stored(random() % 12, ' ');
        for (char& c : stored) c = alphabet[random() % alphabet.size()];
        const auto name = exportFileName(stored);
        if (!name) continue;
        EXPECT_FALSE(name->empty() || *name == "." || *name == "..") << stored;
        EXPECT_EQ(name->find_first_of("/\\:"), std::string::npos) << stored;
        EXPECT_EQ(fs::path(*name).filename().string(), *name) << stored;
    }
}

TEST(ExportFolder, IsTheContainersNameBesideIt) {
    EXPECT_EQ(exportFolder("C:\\Games\\Resource\\res2.gob"), "C:\\Games\\Resource\\res2");
    EXPECT_EQ(exportFolder("/games/Resource/JKMRES.GOO"), "/games/Resource/JKMRES");
    EXPECT_EQ(exportFolder("res2.gob"), "res2");
}

// Names of only dots and blanks would make the folder the container's own or its parent.
TEST(ExportFolder, NeverTheContainersOwnFolderOrItsParent) {
    struct Case { const char* container; const char* folder; };
    const Case cases[] = {
        {"/games/...gob", "/games/export"},
        {"/games/.gob", "/games/export"},
        {"/games/..gob", "/games/export"},
        {"C:\\Games\\. .GOO", "C:\\Games\\export"},
        {"/games/.hidden.gob", "/games/.hidden"},
        {"/games/a..gob", "/games/a."},
    };
    for (const Case& c : cases) EXPECT_EQ(exportFolder(c.container), c.folder) << c.container;
}

// The first claim of a name keeps it; later claims of the same name, in any letter case, are
// numbered before the extension, skipping numbers already taken.
TEST(ExportNames, NumbersTheLaterClaimsOfOneName) {
    ExportNames names;
    EXPECT_EQ(names.claim("wall.BMP"), "wall.BMP");
    EXPECT_EQ(names.claim("wall.BMP"), "wall~2.BMP");
    EXPECT_EQ(names.claim("WALL.BMP"), "WALL~3.BMP");
    EXPECT_EQ(names.claim("wall~4.BMP"), "wall~4.BMP");
    EXPECT_EQ(names.claim("wall.BMP"), "wall~5.BMP");
    EXPECT_EQ(names.claim("door"), "door");
    EXPECT_EQ(names.claim("door"), "door~2");
    EXPECT_EQ(numberedFileName("a.b.BMP", 2), "a.b~2.BMP");
}

TEST(EarlierSameOutput, FindsTheFirstInputWritingEachFile) {
    const auto earlier = earlierSameOutput({"/t/x.mat", "/t/y.mat", "/t/./x.mat", "/t/X.mat", "/u/../t/y.mat"});
    const std::vector<std::optional<std::size_t>> expected = {std::nullopt, std::nullopt, 0, std::nullopt, 1};
    EXPECT_EQ(earlier, expected);
}
