/*
 * Checks the path helpers and integer parsing against small tables of inputs and expected results.
 * Each row's path is streamed into its failure message, so a failing row names itself. Both '\\'
 * and '/' act as folder separators, and the container forms also split at a '>'.
 */
#include <gtest/gtest.h>

#include "core/system/errors.h"
#include "core/system/paths.h"

using namespace celforge;

TEST(Paths, FileNameAndExtensionRules) {
    // Folder parts keep their trailing separator, and a bare drive such as "C:" is a folder. The
    // extension is only the last dot's part, and only within the file name.
    struct Case { const char* path; const char* name; const char* ext; const char* folder; };
    const Case cases[] = {
        {"C:\\tex\\wall.bmp", "wall.bmp", ".bmp", "C:\\tex\\"},
        {"C:wall.Mat", "wall.Mat", ".Mat", "C:"},
        {"/home/u/x.bmp.bmp", "x.bmp.bmp", ".bmp", "/home/u/"},
        {"dir.d/noext", "noext", "", "dir.d/"},
        {"mixed\\a/b.jpg", "b.jpg", ".jpg", "mixed\\a/"},
        {"plain", "plain", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileNamePart(c.path), c.name) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.ext) << c.path;
        EXPECT_EQ(folderPart(c.path), c.folder) << c.path;
    }
    EXPECT_EQ(upperExtension("a.mAt"), ".MAT");
    EXPECT_EQ(upperAscii("ab\xE9z"), "AB\xE9Z");  // only a-z change
}

TEST(Paths, FilenamegtReadsTheFirstGreaterThanAsASeparator) {
    EXPECT_EQ(filenamegt("res2.gob>mat\\wall.mat"), "wall.mat");
    EXPECT_EQ(filenamegt("res2.gob>wall.mat"), "wall.mat");
    EXPECT_EQ(filenamegt("a>b>c"), "b>c");  // only the first one counts
    EXPECT_EQ(filenamegt("/x/res2.gob>mat/wall.mat"), "wall.mat");
    EXPECT_EQ(filenamegt("C:\\tex\\wall.bmp"), "wall.bmp");
}

TEST(Paths, ChangeextgtReplacesRemovesOrAppends) {
    struct Case { const char* path; const char* ext; const char* expected; };
    const Case cases[] = {
        {"C:\\tex\\wall.bmp", ".mat", "C:\\tex\\wall.mat"},
        {"C:\\tex\\wall.bmp", "", "C:\\tex\\wall"},
        {"res2.gob>wall", ".mat", "res2.gob>wall.mat"},
        {"res2.gob>wall.bmp", ".mat", "res2.gob>wall.mat"},
        {"x.bmp.bmp", ".mat", "x.bmp.mat"},
        {"/tmp/a.dir/file", ".mat", "/tmp/a.dir/file.mat"},
        {"", "", ""},
        {"", ".pal", ".pal"},
    };
    // An empty extension strips the old one; a name without one gets it appended. For
    // "res2.gob>wall", the dot before '>' is not taken as an extension.
    for (const auto& c : cases) EXPECT_EQ(changeextgt(c.path, c.ext), c.expected) << c.path;
}

TEST(Errors, IntegerParsingIsStrictDecimal) {
    EXPECT_EQ(parseInteger("0"), 0);
    EXPECT_EQ(parseInteger("-1"), -1);
    EXPECT_EQ(parseInteger("+300"), 300);
    // Spaces, signs after signs, hex, fractions and values too large, such as 99999999999, all
    // throw. The message quotes the input exactly.
    for (const char* bad : {"", " 1", "1 ", "0x10", "1.5", "abc", "+-1", "99999999999"}) {
        try {
            parseInteger(bad);
            // This line is reached only if parseInteger accepted the bad input.
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(Paths, JoinPathAddsTheSeparatorOnlyWhenMissing) {
    EXPECT_EQ(joinPath("/a/b", "c"), "/a/b/c");
    EXPECT_EQ(joinPath("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(joinPath("dosdevices/c:", "Games"), "dosdevices/c:/Games");
    // An empty base gives the name alone, with no leading separator.
    EXPECT_EQ(joinPath("", "c"), "c");
}
