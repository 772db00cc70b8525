// The colour-map viewer's commands and Save CMP As, driven as the window drives them.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/gob.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "gob_builder.h"
#include "mat_builder.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

const std::string LongName = std::string(31, 'n') + ".cmp";  // cut to 30 characters when chosen
// A 30-character entry with no extension; this is the name LongName becomes once cut.
const std::string CutName = std::string(30, 'n');

// Both games installed under a temporary folder, each resource container holding colour maps;
// the Jedi Knight folders are spelt in capitals, as some real installs are.
struct Games {
    TempDir dir;
    std::string jk = dir.file("jk");
    std::string mots = dir.file("mots");
    Games() {
        fs::create_directories(fs::path(jk) / "RESOURCE");
        fs::create_directories(fs::path(mots) / "Resource");
        // The Jedi Knight container holds a valid map, one built with "XXXX" that reads as no
        // valid CMP, the 31-character name and its 30-character cut, followed by trailing bytes
        // after the names.
        writeBytes(fs::path(jk) / "RESOURCE" / "RES2.GOB", GobBuilder()
                                                             .add("misc\\cmp\\a.cmp", cmpBytes(seededPalette(1)))
                                                             .add("misc\\cmp\\bad.cmp", cmpBytes(seededPalette(2), "XXXX"))
                                                             .add(LongName, cmpBytes(seededPalette(3)))
                                                             .add(CutName, cmpBytes(seededPalette(4)))
                                                             .junkAfterNames()
                                                             .build());
        // The MotS container uses the .GOO extension and sits in a mixed-case folder.
        writeBytes(fs::path(mots) / "Resource" / "JKMRES.GOO", GobBuilder().add("b.cmp", cmpBytes(seededPalette(5))).build());
    }
    void install(CommandRig& rig) const {
        // Points both install paths at the temporary games and fills the list. Items 0 to 5 are a
        // JK map, a MotS map, the bad map, the long name, a lowercase "(jedi)" prefix and a name
        // no container holds.
        rig.ws.JkInstallPath = jk;
        rig.ws.MotsInstallPath = mots;
        rig.ws.ComboBox1.items = {"(Jedi)a.cmp", "(MotS)b.cmp", "(Jedi)bad.cmp", "(Jedi)" + LongName, "(jedi)a.cmp",
                                  "(Jedi)missing.cmp"};
    }
};

TEST(ComboBox1Change, ReadsTheChosenEntrysColourMapFromItsGamesContainer) {
    Games games;
    struct Case {
        const char* what;
        int itemIndex;
        Palette768 expected;
    };
    // Each case names the list index read and the palette expected; indices -1, 4 and 5 all leave
    // DefaultPalette.
    const Case cases[] = {
        {"(Jedi) entry, folders matched without regard to case", 0, seededPalette(1)},
        {"(MotS) entry", 1, seededPalette(5)},
        {"no entry selected: nothing read", -1, DefaultPalette()},
        {"a name over 30 characters is cut to its first 30", 3, seededPalette(4)},
        {"the prefix compares case-sensitively", 4, DefaultPalette()},
        {"a name the container lacks", 5, DefaultPalette()},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh rig, so no case sees a palette that another case read.
        CommandRig rig;
        games.install(rig);
        rig.ws.ComboBox1.itemIndex = c.itemIndex;
        // The text is set to item 0's text, so a handler that read it would load seededPalette(1)
        // in the -1 case.
        rig.ws.ComboBox1.text = "(Jedi)a.cmp";  // typed text is never read
        rig.run(&MainForm::ComboBox1Change);
        EXPECT_EQ(rig.ws.doc.colourMap.palette, c.expected) << c.what;
        // The palette change is announced in every case, even when nothing was read and the
        // palette is unchanged.
        EXPECT_TRUE(rig.told(Change::Palette)) << c.what;
        // A missing entry or an unselected list raises no message.
        EXPECT_TRUE(rig.host.messages.empty()) << c.what;
    }
}

TEST(ComboBox1Change, AFailingReadEndsTheHandlerWithItsMessageAndKeepsThePalette) {
    Games games;
    CommandRig rig;
    games.install(rig);
    rig.ws.ComboBox1.itemIndex = 2;
    rig.run(&MainForm::ComboBox1Change);
    // The bad entry stops the handler with this message, leaves the default palette and sends no
    // palette notice.
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{"Not a valid CMP file!"});
    EXPECT_EQ(rig.ws.doc.colourMap.palette, DefaultPalette());
    EXPECT_FALSE(rig.told(Change::Palette));

    // With the MotS container gone, reading its entry reports "File not found".
    fs::remove(fs::path(games.mots) / "Resource" / "JKMRES.GOO");
    rig.ws.ComboBox1.itemIndex = 1;
    rig.run(&MainForm::ComboBox1Change);
    EXPECT_EQ(rig.host.messages.back(), "File not found");
}

// An 8-bit single-texture MAT opened into the workspace, as Open Image leaves it.
struct EightBitMat {
    TempDir dir;
    std::string path = dir.file("wall.mat");
    // The map file's extension is in mixed case, and LoadCMP1Click still accepts it.
    std::string cmp = dir.file("level.CmP");
    EightBitMat() {
        // A 4x2 single-texture 8-bit MAT with pattern seed 3.
        MatBuilder::indexed8().texture(4, 2, 3).save(path);
        writeBytes(cmp, cmpBytes(seededPalette(7)));
    }
    void open(CommandRig& rig) const {
        matopen(rig.ws, rig.host, path);
        // Checks the precondition the recolour tests rely on: the displayed picture is still
        // 8-bit.
        ASSERT_EQ(rig.ws.Image1.format(), PixelFormat::Pal8);
    }
};

// The index pattern the MAT was built from, for looking colours up by hand.
std::vector<std::uint8_t> firstIndices() { return pattern8(4, 2, 3); }

TEST(LoadCMP1Click, ReadsTheFileAndReadsADisplayed8BitMatAgainInTheNewColours) {
    EightBitMat mat;
    CommandRig rig;
    mat.open(rig);
    rig.host.accept(mat.cmp);
    rig.run(&MainForm::LoadCMP1Click);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(7));
    EXPECT_TRUE(rig.told(Change::Palette));
    // The first pixel is now its MAT index looked up in the new palette, and the width label still
    // reads 4.
    EXPECT_EQ(rig.ws.Image1.pixel(0, 0), paletteColour(seededPalette(7), firstIndices()[0]));
    EXPECT_EQ(rig.ws.Label6, "4");
    // The busy cursor is set once and cleared once around the read.
    EXPECT_EQ(rig.host.cursorChanges, (std::vector<bool>{true, false}));
    ASSERT_EQ(rig.host.dialogs.size(), 1u);
    EXPECT_EQ(rig.host.dialogs[0].filter, "Jedi Knight Color Map (*.cmp)|*.cmp");
    // The dialog proposes ".cmp" as its default extension.
    EXPECT_EQ(rig.host.dialogs[0].defaultExt, ".cmp");
}

TEST(LoadCMP1Click, LeavesPicturesAloneThatAreNoEightBitMat) {
    EightBitMat mat;
    struct Case {
        const char* what;
        std::function<void(CommandRig&)> arrange;
    };
    // A Bgr24 picture has no indices to look up again. A Pal8 picture taken over from the
    // container viewer replaces the opened MAT on display, so it no longer shows the 8-bit file.
    const Case cases[] = {
        {"a 24-bit picture", [&](CommandRig& rig) { rig.ws.Image1 = Picture(3, 3, PixelFormat::Bgr24); }},
        {"a texture loaded from a container", [&](CommandRig& rig) {
             mat.open(rig);
             rig.gobview.Image1 = Picture(5, 5, PixelFormat::Pal8);
             rig.gobview.Button1Click();
         }},
    };
    for (const Case& c : cases) {
        CommandRig rig;
        c.arrange(rig);
        const Picture before = rig.ws.Image1;
        rig.host.accept(mat.cmp);
        rig.run(&MainForm::LoadCMP1Click);
        // The palette is still replaced; only the displayed picture is left as it was.
        EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(7)) << c.what;
        EXPECT_TRUE(rig.ws.Image1 == before) << c.what;
    }
}

TEST(LoadCMP1Click, CancelAnotherExtensionAndAFailingReadChangeNothing) {
    EightBitMat mat;
    writeBytes(mat.dir.file("level.pal"), cmpBytes(seededPalette(8)));
    CommandRig rig;
    rig.host.cancel();
    // Cancelling leaves the cursor untouched, so the handler ends before any work.
    rig.run(&MainForm::LoadCMP1Click);
    EXPECT_TRUE(rig.host.cursorChanges.empty());

    // A file without a .cmp extension is ignored without a message, even though its bytes hold a
    // valid map.
    rig.host.accept(mat.dir.file("level.pal"));
    rig.run(&MainForm::LoadCMP1Click);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, DefaultPalette());
    EXPECT_TRUE(rig.host.messages.empty());

    // 100 bytes are too few for a map, so the read fails with this message and no palette notice
    // is sent.
    writeBytes(mat.dir.file("short.cmp"), std::vector<std::uint8_t>(100, 1));
    rig.host.accept(mat.dir.file("short.cmp"));
    rig.run(&MainForm::LoadCMP1Click);
    EXPECT_EQ(rig.host.messages, std::vector<std::string>{"Read beyond end of file"});
    EXPECT_EQ(rig.ws.doc.colourMap.palette, DefaultPalette());
    EXPECT_FALSE(rig.told(Change::Palette));
}

// Every pixel of the picture against the MAT's indices looked up in the palette, cel by cel.
::testing::AssertionResult showsIndicesThrough(const Picture& shown, const std::vector<std::uint8_t>& indices, int width,
                                               const Palette768& palette) {
    // Pixel (x, y) takes index y * width + x from the MAT's row-major indices; at width 5, pixel
    // (2, 1) uses index 7.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const Rgb want = paletteColour(palette, indices[static_cast<std::size_t>(y * width + x)]);
            // Stops at the first differing pixel and names it in the failure.
            if (!(shown.pixel(x, y) == want))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
        }
    return ::testing::AssertionSuccess();
}

// A three-cel 8-bit MAT opened from disk, browsed to its middle cel.
struct AnimatedEightBitMat {
    TempDir dir;
    std::string path = dir.file("anim.mat");
    // Three 5x3 cels with seeds 11, 12 and 13.
    AnimatedEightBitMat() { MatBuilder::indexed8().texture(5, 3, 11).texture(5, 3, 12).texture(5, 3, 13).save(path); }
    void openAtMiddleCel(CommandRig& rig) const {
        matopen(rig.ws, rig.host, path);
        // The middle cel is shown so the tests can check that the slider is not reset to 0.
        rig.ws.TrackBar1.setPosition(1);
        ASSERT_EQ(rig.ws.ImageList1.count(), 3);
    }
};

// Choosing a game's map and opening a CMP file take one road: each decodes the texture on
// display again at once, every cel, and the cel shown stays.
TEST(ColourMapChoice, RecoloursTheDisplayedEightBitTextureAtOnceKeepingTheCel) {
    Games games;
    writeBytes(games.dir.file("level.cmp"), cmpBytes(seededPalette(7)));
    struct Case {
        const char* what;
        Palette768 expected;
        std::function<void(CommandRig&)> choose;
    };
    const Case cases[] = {
        {"a game's colour map chosen in the list", seededPalette(1),
         [](CommandRig& rig) {
             rig.ws.ComboBox1.itemIndex = 0;
             rig.run(&MainForm::ComboBox1Change);
         }},
        {"a CMP file opened", seededPalette(7),
         [&](CommandRig& rig) {
             rig.host.accept(games.dir.file("level.cmp"));
             rig.run(&MainForm::LoadCMP1Click);
         }},
    };
    for (const Case& c : cases) {
        AnimatedEightBitMat mat;
        CommandRig rig;
        games.install(rig);
        mat.openAtMiddleCel(rig);
        // Before the choice, the middle cel shows its indices through the default palette.
        ASSERT_TRUE(showsIndicesThrough(rig.ws.Image1, pattern8(5, 3, 12), 5, DefaultPalette())) << c.what;
        c.choose(rig);
        EXPECT_TRUE(rig.host.messages.empty()) << c.what;
        // The slider stays on cel 1 after recolouring.
        EXPECT_EQ(rig.ws.TrackBar1.position(), 1) << c.what;
        EXPECT_TRUE(showsIndicesThrough(rig.ws.Image1, pattern8(5, 3, 12), 5, c.expected)) << c.what;
        // Every cel in the list is recoloured, not only the one on display.
        const int seeds[] = {11, 12, 13};
        for (int cel = 0; cel < 3; ++cel)
            EXPECT_TRUE(showsIndicesThrough(rig.ws.ImageList1.cels()[static_cast<std::size_t>(cel)],
                                            pattern8(5, 3, seeds[cel]), 5, c.expected))
                << c.what << ", cel " << cel;
    }
}

// A new colour map decodes the texture on display again from the file held in memory: the file
// may be gone or spoilt since it was opened, and the colours still follow the map.
TEST(ColourMapChoice, RecolouringNeverReadsTheFileAgain) {
    Games games;
    writeBytes(games.dir.file("level.cmp"), cmpBytes(seededPalette(7)));
    struct Case {
        const char* what;
        std::function<void(const std::string&)> spoil;
    };
    // The MAT on disk is removed, or truncated to 90 bytes, after it was opened.
    const Case cases[] = {
        {"deleted", [](const std::string& path) { fs::remove(path); }},
        {"cut short", [](const std::string& path) { fs::resize_file(path, 90); }},
    };
    for (const Case& c : cases) {
        AnimatedEightBitMat mat;
        CommandRig rig;
        games.install(rig);
        mat.openAtMiddleCel(rig);
        const Picture before = rig.ws.Image1;
        c.spoil(mat.path);
        rig.host.accept(games.dir.file("level.cmp"));
        // Loading the map still recolours from memory with no message, and the cel count, slider
        // and count label are unchanged.
        rig.run(&MainForm::LoadCMP1Click);
        EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(7)) << c.what;
        EXPECT_TRUE(rig.host.messages.empty()) << c.what;
        EXPECT_TRUE(showsIndicesThrough(rig.ws.Image1, pattern8(5, 3, 12), 5, seededPalette(7))) << c.what;
        EXPECT_EQ(rig.ws.ImageList1.count(), 3) << c.what;
        EXPECT_TRUE(rig.ws.TrackBar1.visible()) << c.what;
        EXPECT_EQ(rig.ws.TrackBar1.position(), 1) << c.what;
        EXPECT_EQ(rig.ws.Label3, "3") << c.what;
        // One busy-cursor pair shows a single recolour pass.
        EXPECT_EQ(rig.host.cursorChanges, (std::vector<bool>{true, false})) << c.what;

        // A second choice from the list recolours again, so the picture differs from the one
        // captured before the file was spoilt.
        rig.ws.ComboBox1.itemIndex = 0;
        rig.run(&MainForm::ComboBox1Change);
        EXPECT_TRUE(showsIndicesThrough(rig.ws.Image1, pattern8(5, 3, 12), 5, seededPalette(1))) << c.what;
        EXPECT_FALSE(rig.ws.Image1 == before) << c.what;
    }
}

TEST(ColourMapChoice, ASingleEightBitTextureMatchesTheReadersOwnDecodeThroughTheChosenMap) {
    Games games;
    EightBitMat mat;
    CommandRig rig;
    games.install(rig);
    mat.open(rig);
    rig.ws.ComboBox1.itemIndex = 1;  // (MotS)b.cmp
    rig.run(&MainForm::ComboBox1Change);
    // The reader's own decode of texture 0 through palette 5's colours is the reference; the
    // recoloured picture must match it exactly and stay Pal8.
    const Picture reference = readMat(mat.path).decode(0, 0, pictureColours(seededPalette(5)));
    EXPECT_TRUE(rig.ws.Image1 == reference);
    EXPECT_EQ(rig.ws.Image1.format(), PixelFormat::Pal8);
}

TEST(ColourMapChoice, LeavesPicturesAloneThatNoLongerShowTheEightBitFile) {
    Games games;
    EightBitMat mat;
    struct Case {
        const char* what;
        std::function<void(CommandRig&)> arrange;
    };
    const Case cases[] = {
        {"a bitmap opened after it", [&](CommandRig& rig) {
             // A 2x2 bitmap opened after the MAT takes over the display.
             savebmp(Picture(2, 2, PixelFormat::Bgr24), mat.dir.file("after.bmp"));
             rig.form.openPicture(mat.dir.file("after.bmp"));
         }},
        {"a picture pasted over it", [&](CommandRig& rig) {
             // A clipboard picture pasted over the MAT takes over the display.
             rig.host.clipboard = Picture(3, 1, PixelFormat::Bgr24);
             rig.run(&MainForm::Paste1Click);
         }},
        {"Close Image", [&](CommandRig& rig) { rig.run(&MainForm::CloseImage1Click); }},
        {"a texture loaded from a container", [&](CommandRig& rig) {
             // As in the LoadCMP1Click case, a Pal8 picture from the container viewer is not the
             // opened file.
             rig.gobview.Image1 = Picture(5, 5, PixelFormat::Pal8);
             rig.gobview.Button1Click();
         }},
        {"a 16-bit MAT opened after it", [&](CommandRig& rig) {
             const std::string other = mat.dir.file("other.mat");
             // A 16-bit MAT has no indices for the map to change.
             writeBytes(other, mat16(4, 2, 9));
             matopen(rig.ws, rig.host, other);
         }},
    };
    for (const Case& c : cases) {
        CommandRig rig;
        games.install(rig);
        mat.open(rig);
        c.arrange(rig);
        const Picture before = rig.ws.Image1;
        rig.ws.ComboBox1.itemIndex = 0;
        rig.run(&MainForm::ComboBox1Change);
        // The chosen palette takes effect in every case; only the displayed picture stays as it
        // was.
        EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(1)) << c.what;
        EXPECT_TRUE(rig.ws.Image1 == before) << c.what;
    }
}

// The chooser shows the colour map in force: one opened from a file is listed under its name and
// shown chosen, and choosing that entry later reads the file again.
TEST(ColourMapChoice, AMapOpenedFromAFileIsListedChosenAndCanBeChosenAgain) {
    Games games;
    writeBytes(games.dir.file("level.cmp"), cmpBytes(seededPalette(7)));
    fs::create_directories(games.dir.file("other"));
    // A second level.cmp in another folder with a different palette, for the duplicate-name case.
    writeBytes(games.dir.file("other/level.cmp"), cmpBytes(seededPalette(8)));
    CommandRig rig;
    games.install(rig);
    // The item count before the file is opened, so the new entry's index is known.
    const std::size_t listed = rig.ws.ComboBox1.items.size();
    rig.host.accept(games.dir.file("level.cmp"));
    rig.run(&MainForm::LoadCMP1Click);
    ASSERT_EQ(rig.ws.ComboBox1.items.size(), listed + 1);
    // The entry is "(File)" plus the bare file name; it is appended last, selected, and shown as
    // the list's text.
    EXPECT_EQ(rig.ws.ComboBox1.items.back(), "(File)level.cmp");
    EXPECT_EQ(rig.ws.ComboBox1.itemIndex, static_cast<int>(listed));
    EXPECT_EQ(rig.ws.ComboBox1.text, "(File)level.cmp");
    // Listing a new entry announces a change to the colour-map list.
    EXPECT_TRUE(rig.told(Change::ColourMaps));

    rig.ws.ComboBox1.itemIndex = 0;
    rig.run(&MainForm::ComboBox1Change);
    ASSERT_EQ(rig.ws.doc.colourMap.palette, seededPalette(1));
    // Choosing the file entry reads the file again, bringing back seededPalette(7) after item 0
    // had replaced it.
    rig.ws.ComboBox1.itemIndex = static_cast<int>(listed);
    rig.run(&MainForm::ComboBox1Change);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(7));

    // The same name from another folder takes the entry over instead of listing it twice.
    rig.host.accept(games.dir.file("other/level.cmp"));
    rig.run(&MainForm::LoadCMP1Click);
    // The count stays one above the start, and choosing the entry after item 0 now reads palette 8
    // from the other folder.
    EXPECT_EQ(rig.ws.ComboBox1.items.size(), listed + 1);
    rig.ws.ComboBox1.itemIndex = 0;
    rig.run(&MainForm::ComboBox1Change);
    rig.ws.ComboBox1.itemIndex = static_cast<int>(listed);
    rig.run(&MainForm::ComboBox1Change);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(8));
    EXPECT_TRUE(rig.host.messages.empty());
}

// The dialog proposes the colour map's own name; a name without an extension takes the type's,
// and a name's own extension decides the format, so the bytes always match the name.
TEST(SaveCMPas1Click, ProposesTheColourMapsNameAndTheNameDecidesTheFormat) {
    TempDir dir;
    CommandRig rig;
    rig.ws.doc.colourMap.palette = seededPalette(9);
    rig.ws.doc.colourMapName = "01narsh.cmp";
    // The second argument picks the dialog's filter entry, 1 for .pal and 2 for .act, as the
    // filter lists them. The three saves try a bare name, a .pal name under the ACT type and a
    // .txt name.
    rig.host.accept(dir.file("plain"), 2).accept(dir.file("named.pal"), 2).accept(dir.file("odd.txt"), 1);
    for (int i = 0; i < 3; ++i) rig.run(&MainForm::SaveCMPas1Click);

    ASSERT_EQ(rig.host.dialogs.size(), 3u);
    // The proposed name is the colour map's name without its extension.
    EXPECT_EQ(rig.host.dialogs[0].fileName, "01narsh");
    EXPECT_EQ(rig.host.dialogs[0].filter, "Paint Shop Pro .pal|*.pal|Photoshop .act|*.act");
    const Palette768 saved = seededPalette(9);
    // The ACT file holds the palette's bytes and nothing else.
    EXPECT_EQ(readBytes(dir.file("plain.act")), std::vector<std::uint8_t>(saved.begin(), saved.end()));
    const std::vector<std::uint8_t> pal = readBytes(dir.file("named.pal"));
    const std::string text(pal.begin(), pal.end());
    EXPECT_TRUE(text.starts_with("JASC-PAL\r\n0100\r\n256\r\n")) << "the type said ACT, the name .pal";
    // An unknown extension writes nothing, and the message says which extensions are accepted.
    EXPECT_FALSE(fs::exists(dir.file("odd.txt")));
    EXPECT_EQ(rig.host.messages,
              std::vector<std::string>{"odd.txt: Celforge cannot save a palette named '.txt' (choose .pal or .act)"});
    // Exactly two files exist: plain.act and named.pal.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(SaveCMPas1Click, ReplacesAnExistingFileAndACancelWritesNothing) {
    TempDir dir;
    CommandRig rig;
    writeBytes(dir.file("old.pal"), {1, 2, 3});
    // The first run overwrites old.pal; the second run is cancelled.
    rig.host.accept(dir.file("old.pal"), 1).cancel();
    rig.run(&MainForm::SaveCMPas1Click);
    rig.run(&MainForm::SaveCMPas1Click);
    const std::vector<std::uint8_t> pal = readBytes(dir.file("old.pal"));
    const std::string text(pal.begin(), pal.end());
    // The old three bytes are replaced by the JASC text of the workspace's palette.
    EXPECT_TRUE(text.starts_with("JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n0 255 0\r\n")) << text.substr(0, 40);
    // No second file is left beside the replaced one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    // The busy flag is cleared after the save.
    EXPECT_FALSE(rig.host.busy);

    // A folder that does not exist makes the file impossible to create.
    rig.host.accept(dir.file("no-such-folder/x.pal"));
    rig.run(&MainForm::SaveCMPas1Click);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    // rfind from position 0 tests that the message begins with "Cannot create file".
    EXPECT_EQ(rig.host.messages[0].rfind("Cannot create file", 0), 0u) << rig.host.messages[0];
}

}  // namespace
