// Start-up's search for the games in a Wine prefix, and the commands on the whole workspace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "command_rig.h"
#include "core/system/machine_registry.h"
#include "gob_builder.h"
#include "wine_prefix.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A container that mixes entries start-up lists with entries it skips: names ending in .cmp in any
// letter case, including one written with forward slashes, are listed by their last path part,
// while wall.mat and old.cmp.bak are not, and the junk after the names must not reach the list.
Bytes jkContainer() {
    return GobBuilder()
        .add("misc\\cmp\\dflt.cmp", cmpBytes(seededPalette(1)))
        .add("mat\\wall.mat", {1, 2, 3})
        .add("01narsh.CmP", cmpBytes(seededPalette(2)))
        .add("misc\\old.cmp.bak", {})
        .add("misc/cmp/slash.cmp", {})
        .junkAfterNames()
        .build();
}
Bytes motsContainer() { return GobBuilder().add("m4escape.cmp", cmpBytes(seededPalette(3))).build(); }

// The state that a start-up running to its end leaves, whatever maps it found: nothing chosen, Add
// Cel off, Paste on, no cel slider, info labels cleared and no message.
void expectStartState(const CommandRig& rig) {
    EXPECT_EQ(rig.ws.ComboBox1.text, "None");
    EXPECT_FALSE(rig.ws.AddCellEnabled);
    EXPECT_TRUE(rig.ws.PasteEnabled);
    EXPECT_FALSE(rig.ws.TrackBar1.visible());
    EXPECT_EQ((std::vector<std::string>{rig.ws.Label6, rig.ws.Label5, rig.ws.Label8, rig.ws.Label3, rig.ws.Label17}),
              (std::vector<std::string>{"n/a", "n/a", "n/a", "0", "0"}));
    EXPECT_TRUE(rig.host.messages.empty());
}

void formCreate(CommandRig& rig, const MachineRegistry& registry) {
    // Run through runEvent so that a message raised by start-up is collected by the host.
    runEvent(rig.host, [&] { rig.form.FormCreate(registry, rig.settings); });
}

TEST(FormCreate, ListsBothGamesColourMapsFirstGameFirst) {
    WinePrefix wine;
    // Folder and container names differ in letter case between the two games, so the search has to
    // match them whatever their case.
    wine.game(JkRegistryKey, "Games/Jedi", "RESOURCE/RES2.GOB", jkContainer())
        .game(MotsRegistryKey, "Games/Mots", "Resource/jkmres.goo", motsContainer());
    CommandRig rig;
    // An entry present before start-up stays at the top, and the new entries follow it in the
    // order they are found.
    rig.ws.ComboBox1.items = {"(Jedi)kept.cmp"};  // appended after, never sorted
    formCreate(rig, wine.registry());
    // The built-in map comes first, then the first game's maps in container order, then the second
    // game's, each prefixed with its game's tag.
    EXPECT_EQ(rig.ws.ComboBox1.items, (std::vector<std::string>{"(Jedi)kept.cmp", BuiltInColourMapEntry, "(Jedi)dflt.cmp", "(Jedi)01narsh.CmP",
                                                                "(Jedi)slash.cmp", "(MotS)m4escape.cmp"}));
    EXPECT_EQ(rig.ws.JkInstallPath, wine.folder("Games/Jedi"));
    EXPECT_EQ(rig.ws.MotsInstallPath, wine.folder("Games/Mots"));
    // The open dialog starts in the first game's folder.
    EXPECT_EQ(rig.form.OpenDialog1.initialDir, rig.ws.JkInstallPath);
    EXPECT_TRUE(rig.told(Change::ColourMaps));
    expectStartState(rig);
}

TEST(FormCreate, SkipsGamesThatAreNotFound) {
    struct Case {
        const char* what;
        std::function<void(WinePrefix&)> arrange;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"neither game: the built-in map only", [](WinePrefix&) {}, {BuiltInColourMapEntry}},
        {"only the second game", [](WinePrefix& w) { w.game(MotsRegistryKey, "Mots", "RESOURCE/JKMRES.GOO", motsContainer()); },
         {BuiltInColourMapEntry, "(MotS)m4escape.cmp"}},
        {"a key without its value, an install path that is no folder",
         [](WinePrefix& w) {
             // A key that exists but holds no install path.
             w.rawKey(JkRegistryKey, "\"Version\"=\"1\"\n");
             // An install path given as a Windows path that maps to no folder in the prefix.
             w.rawKey(MotsRegistryKey, "\"Install Path\"=\"C:\\\\Nowhere\"\n");
         },
         {BuiltInColourMapEntry}},
    };
    // Each case gets a fresh prefix and rig, so nothing carries over between cases.
    for (const Case& c : cases) {
        WinePrefix wine;
        c.arrange(wine);
        CommandRig rig;
        formCreate(rig, wine.registry());
        EXPECT_EQ(rig.ws.ComboBox1.items, c.items) << c.what;
        // The first game is never found in these cases.
        EXPECT_EQ(rig.ws.JkInstallPath, "") << c.what;
        // The second game's path is set exactly when one of its maps was listed: the second case
        // has two items and a path, the others one item and none.
        EXPECT_EQ(rig.ws.MotsInstallPath.empty(), c.items.size() == 1) << c.what;
        // Without the first game the open dialog gets no start folder, even when the second game
        // is found.
        EXPECT_EQ(rig.form.OpenDialog1.initialDir, "") << c.what;
        expectStartState(rig);
    }
}

TEST(FormCreate, AContainerThatFailsEndsStartUpWithItsMessage) {
    struct Case {
        const char* what;
        Bytes jk;
        std::string message;
        std::vector<std::string> items;  // those listed before the failure stay
    };
    const Case cases[] = {
        {"wrong magic", GobBuilder().magic("GOB!").add("a.cmp", {}).build(), "not a GOB 2.0 file", {BuiltInColourMapEntry}},
        {"directory cut short", GobBuilder().add("a.cmp", {}).announce(3).build(), "Read beyond end of file",
         {BuiltInColourMapEntry, "(Jedi)a.cmp"}},
        {"no container", {}, "File not found", {BuiltInColourMapEntry}},
    };
    for (const Case& c : cases) {
        WinePrefix wine;
        // The second game is registered with a valid container so that the checks can show it is
        // never reached.
        wine.game(JkRegistryKey, "Jedi", c.jk.empty() ? "" : "Resource/res2.gob", c.jk)
            .game(MotsRegistryKey, "Mots", "Resource/JKMRES.GOO", motsContainer());
        CommandRig rig;
        // expectStartState wants this false after a full start-up, so finding it still true shows
        // that start-up stopped before that step.
        rig.ws.AddCellEnabled = true;  // the window's own default stays when start-up stops early
        formCreate(rig, wine.registry());
        // Exactly one message, carrying the failure's text.
        EXPECT_EQ(rig.host.messages, std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(rig.ws.ComboBox1.items, c.items) << c.what;
        // The first game's path is kept even though its container failed.
        EXPECT_EQ(rig.ws.JkInstallPath, wine.folder("Jedi")) << c.what;
        EXPECT_EQ(rig.ws.MotsInstallPath, "") << c.what;  // the second game is not looked up
        EXPECT_TRUE(rig.ws.AddCellEnabled) << c.what;
    }
}

TEST(FormCreate, TheUsersSettingsOverrideTheRegistry) {
    WinePrefix wine;
    wine.game(JkRegistryKey, "Registered", "Resource/res2.gob", GobBuilder().add("registered.cmp", {}).build())
        .game(MotsRegistryKey, "Mots", "Resource/JKMRES.GOO", motsContainer());
    TempDir own;
    // The settings' folder spells its container in a different letter case from the registry's,
    // and the container is still found.
    fs::create_directories(own.path() / "resource");
    writeBytes(own.path() / "resource" / "Res2.Gob", GobBuilder().add("own.cmp", {}).build());
    CommandRig rig;
    rig.settings.values[JkInstallPathSetting] = own.path().string();
    rig.settings.values[MotsInstallPathSetting] = own.file("not-there");  // a wrong setting is not replaced
    formCreate(rig, wine.registry());
    // Only own.cmp is listed, so the registry's container is not read once the setting names a
    // folder.
    EXPECT_EQ(rig.ws.ComboBox1.items, (std::vector<std::string>{BuiltInColourMapEntry, "(Jedi)own.cmp"}));
    EXPECT_EQ(rig.ws.JkInstallPath, own.path().string());
    // The second game ends up empty rather than falling back to the registry's "Mots" folder.
    EXPECT_EQ(rig.ws.MotsInstallPath, "");
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(CloseImage1Click, EmptiesTheDocumentAndItsInfo) {
    CommandRig rig;
    // Stored as "0", unlike the "1" the window writes on OK below, so a re-read after the close
    // can be seen.
    rig.settings.values[ValueBmpResize] = "0";
    rig.ws.Image1 = Picture(8, 8, PixelFormat::Bgr24);
    rig.ws.ImageList1.setCelSize(8, 8);
    // Three identical cels, so the close has a filled cel list and a visible slider to clear.
    for (int i = 0; i < 3; ++i) rig.ws.ImageList1.insert(i, rig.ws.Image1);
    rig.ws.updatecelslider();
    rig.ws.Label3 = "3";
    rig.ws.Label6 = rig.ws.Label5 = "8";
    // A file origin, plus the flags set true below, gives the close something to reset.
    rig.ws.doc.origin = {DocumentOrigin::Kind::File, "/x/wall.mat", ""};
    rig.ws.SaveAlphaChannel1Enabled = rig.ws.ViewasTransparent1Checked = rig.ws.Image1Transparent = true;
    rig.run(&MainForm::CloseImage1Click);
    EXPECT_TRUE(rig.ws.Image1.empty());
    EXPECT_EQ(rig.ws.ImageList1.count(), 0);
    EXPECT_FALSE(rig.ws.TrackBar1.visible());
    EXPECT_FALSE(rig.ws.SaveAlphaChannel1Enabled);
    EXPECT_FALSE(rig.ws.ViewasTransparent1Checked);
    EXPECT_FALSE(rig.ws.Image1Transparent);
    EXPECT_FALSE(rig.options.options().CheckBox2);  // the stored options were read again
    // Image Info and the title tell of no document, not of the one closed.
    EXPECT_EQ(rig.ws.Label3, "0");
    EXPECT_EQ(rig.ws.Label6, "n/a");
    EXPECT_EQ(rig.ws.Caption, InitialTitle);
    EXPECT_TRUE(rig.ws.doc.empty());
    EXPECT_TRUE(rig.told(Change::Picture));
}

TEST(FormShortCut, TheTKeyTogglesTheTransparencyOptionWithoutStoringIt) {
    CommandRig rig;
    // Each accepted press flips transparency, returns true, updates the status bar's third panel
    // and repaints the picture once.
    EXPECT_TRUE(rig.form.FormShortCut(0x54));
    EXPECT_TRUE(rig.options.options().CheckBox3);
    EXPECT_EQ(rig.ws.StatusBar1[2], "Trans. ON");
    EXPECT_TRUE(rig.form.FormShortCut(0x54));
    EXPECT_FALSE(rig.options.options().CheckBox3);
    EXPECT_EQ(rig.ws.StatusBar1[2], "Trans. OFF");
    EXPECT_EQ(rig.pictureRepaints, 2);
    // Other key codes are not shortcuts: they return false and leave the option as it was.
    for (int key : {0x53, 0x74, 0x12, 0x55}) EXPECT_FALSE(rig.form.FormShortCut(key)) << key;
    EXPECT_FALSE(rig.options.options().CheckBox3);
    // The toggle lives only in the window's options, and the settings store is never written.
    EXPECT_TRUE(rig.settings.values.empty());
}

TEST(FileExit, ClosesTheMainWindow) {
    CommandRig rig;
    rig.run(&MainForm::FileExit);
    // Exit hides the main window once, with no other window event.
    EXPECT_EQ(rig.host.windowEvents, (std::vector<WindowEvent>{{WindowCall::Hide, Window::Main}}));
}

TEST(Options1Click, RunsTheOptionsWindowAndStoresTheFlagsOnlyAfterOk) {
    ScriptedHost host;
    SettingsMap settings;
    Workspace ws;
    // The options window's modal callback presses OK only when pressOk is set, so the first run
    // acts as a cancel.
    bool pressOk = false;
    // Lets the callback reach the window being constructed; it is set once the window exists.
    OptionsForm* self = nullptr;
    OptionsForm options(settings, {{}, {}, [&] {
                                       if (pressOk) self->OKBUTClick();
                                   },
                                   {}});
    self = &options;
    MainForm form(ws, options, host);
    form.Options1Click();
    // The cancelled run stored nothing.
    EXPECT_TRUE(settings.values.empty());
    pressOk = true;
    // Pressing OK writes all thirteen keys with the fresh window's defaults, not only changed
    // ones.
    form.Options1Click();
    // Every value of the window, as it stands.
    EXPECT_EQ(settings.values, (std::map<std::string, std::string>{{"AUTO_MIPS", "1"},
                                                                   {"BMP_RESIZE", "1"},
                                                                   {"KEY_B", "0"},
                                                                   {"KEY_G", "0"},
                                                                   {"KEY_R", "0"},
                                                                   {"KEY_TOLERANCE", "0"},
                                                                   {"MAT8_BATCH", "0"},
                                                                   {"MAT8_DITHER", "0"},
                                                                   {"MAT8_NO_SELF_LIT", "1"},
                                                                   {"MIP_COUNT", "2"},
                                                                   {"PIXEL_DEPTH", "0"},
                                                                   {"RESIZE_QUALITY", "6"},
                                                                   {"TRANS", "0"}}));
}

}  // namespace

namespace {

// With no game registered the chooser still offers the built-in map; a container shown in the
// Container View lends its maps until another container takes its place.
TEST(ColourMapChooser, ListsTheBuiltInMapAndTheMapsOfTheContainerShown) {
    WinePrefix wine;
    CommandRig rig;
    // An empty prefix registers neither game.
    formCreate(rig, wine.registry());
    ASSERT_EQ(rig.ws.ComboBox1.items, std::vector<std::string>{BuiltInColourMapEntry});

    TempDir dir;
    const std::string first = GobBuilder()
                                  .add("misc\\cmp\\dflt.cmp", cmpBytes(seededPalette(3)))
                                  .add("misc\\cmp\\01narsh.cmp", cmpBytes(seededPalette(4)))
                                  .write(dir, "level.gob");
    // The queued path answers the open dialog of OpenGOBGOO1Click.
    rig.host.accept(first);
    rig.run(&MainForm::OpenGOBGOO1Click);
    // Maps from an opened container are labelled with its file name in parentheses.
    EXPECT_EQ(rig.ws.ComboBox1.items,
              (std::vector<std::string>{BuiltInColourMapEntry, "(level.gob)dflt.cmp", "(level.gob)01narsh.cmp"}));
    // Index 2 is 01narsh.cmp, which was built from seededPalette(4).
    rig.ws.ComboBox1.itemIndex = 2;
    rig.run(&MainForm::ComboBox1Change);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, seededPalette(4));
    // Index 0, the built-in entry, restores DefaultPalette.
    rig.ws.ComboBox1.itemIndex = 0;
    rig.run(&MainForm::ComboBox1Change);
    EXPECT_EQ(rig.ws.doc.colourMap.palette, DefaultPalette());

    // The second container's maps replace the first's, and the built-in entry stays first.
    const std::string second = GobBuilder().add("misc\\cmp\\other.cmp", cmpBytes(seededPalette(5))).write(dir, "other.goo");
    rig.host.accept(second);
    rig.run(&MainForm::OpenGOBGOO1Click);
    EXPECT_EQ(rig.ws.ComboBox1.items, (std::vector<std::string>{BuiltInColourMapEntry, "(other.goo)other.cmp"}));
    EXPECT_TRUE(rig.host.messages.empty());
}

}  // namespace
