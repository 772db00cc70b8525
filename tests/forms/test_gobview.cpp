// The container view: opening a container, the preview of a selection, Load, and the export of
// every MAT as a BMP file.
#include <gtest/gtest.h>

#include <filesystem>

#include "command_rig.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/gob_export.h"
#include "core/format/formats/mat.h"
#include "core/forms/mat_open.h"
#include "gob_builder.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A container like the game's: textures in folders, level colour maps, one flat-colour MAT.
GobBuilder levelContainer() {
    // Seven entries in all, four of them MATs; their indices are 0 dflt.cmp, 1 01narsh.cmp, 2
    // 01wall, 3 Floor, 4 flat, 5 ship.3do and 6 03house.
    return GobBuilder()
        .add("misc\\cmp\\dflt.cmp", cmpBytes(seededPalette(1)))
        .add("misc\\cmp\\01narsh.cmp", cmpBytes(seededPalette(2)))
        .add("mat\\01wall.mat", mat8(4, 2, 3))
        .add("mat\\Floor.MAT", mat16(2, 2, 4))
        .add("mat\\flat.mat", MatBuilder::colourMat(1, 5).bytes())
        .add("3do\\ship.3do", {1, 2, 3})
        .add("mat\\03house.mat", mat8(2, 2, 6))  // its level colour map is not in this container
        .junkAfterNames();
}

// Opens the container through the main window's command, so the view is filled as a user would see
// it.
struct Opened {
    TempDir dir;
    std::string path;
    CommandRig rig;
    explicit Opened(const GobBuilder& gob, const std::string& name = "res2.gob") {
        path = gob.write(dir, name);
        rig.host.accept(path);
        rig.run(&MainForm::OpenGOBGOO1Click);
    }
    // Selecting sets itemIndex first and then runs the click handler.
    void select(int index) {
        rig.gobview.ListBox1.itemIndex = index;
        rig.runView(&GobView::ListBox1Click);
    }
};

TEST(OpenGOBGOO1Click, ListsTheMatsAndShowsTheWindowLeavingTheDocument) {
    TempDir dir;
    const std::string path = levelContainer().write(dir, "res2.gob");
    CommandRig rig;
    rig.ws.JkInstallPath = dir.path().string();
    // The open dialog must start in OpenDialog1's initialDir.
    rig.form.OpenDialog1.initialDir = dir.path().string();
    // A picture and an enabled menu item set beforehand must both survive opening a container.
    rig.ws.Image1 = Picture(4, 4, PixelFormat::Bgr24);
    rig.ws.SaveAlphaChannel1Enabled = true;
    rig.host.accept(path);
    rig.run(&MainForm::OpenGOBGOO1Click);
    EXPECT_EQ(rig.ws.Image1.width(), 4);
    EXPECT_TRUE(rig.ws.SaveAlphaChannel1Enabled);
    ASSERT_EQ(rig.host.dialogs.size(), 1u);
    // The filter offers .baf as well, though a BAF file is refused once it is chosen.
    EXPECT_EQ(rig.host.dialogs[0].filter, "gob/goo|*.gob;*.goo;*.baf");
    EXPECT_EQ(rig.host.dialogs[0].defaultExt, ".gob");
    EXPECT_EQ(rig.host.dialogs[0].initialDir, dir.path().string());
    const GobView& view = rig.gobview;
    EXPECT_EQ(view.ListBox1.items, (std::vector<std::string>{"mat\\01wall.mat", "mat\\Floor.MAT", "mat\\flat.mat",
                                                             "mat\\03house.mat"}));
    EXPECT_EQ(view.Label1, path);
    // Label3 counts every entry, seven, and Label14 only the four MATs; the .3do and the colour
    // maps are not listed.
    EXPECT_EQ(view.Label3, "7");
    EXPECT_EQ(view.Label14, "4");
    EXPECT_TRUE(view.visible());
    // The only window event is one Show of the container view.
    EXPECT_EQ(rig.host.windowEvents, (std::vector<WindowEvent>{{WindowCall::Show, Window::ContainerView}}));
    EXPECT_EQ(view.Label4, "na");  // the selection's labels wait for a selection
    EXPECT_EQ(view.Label15, "");
}

// Nothing but an open container empties the workspace: the picture on display may be unsaved.
TEST(OpenGOBGOO1Click, CancelBafAndOtherFilesOpenNoWindowAndKeepThePicture) {
    struct Case {
        const char* what;
        DialogAnswer answer;
        std::vector<std::string> messages;
    };
    // A BAF file gets a message and any other extension is ignored without one; no case opens a
    // window or changes the workspace picture.
    const Case cases[] = {
        {"cancel", {false, {}, 0}, {}},
        {"a BAF file", {true, {"/x/level.baf"}, 0}, {"BAF files are not supported"}},
        {"another kind of file", {true, {"/x/level.zip"}, 0}, {}},
    };
    for (const Case& c : cases) {
        CommandRig rig;
        rig.ws.Image1 = Picture(4, 4, PixelFormat::Bgr24);
        rig.host.answer(c.answer);
        rig.run(&MainForm::OpenGOBGOO1Click);
        EXPECT_EQ(rig.ws.Image1.width(), 4) << c.what;
        EXPECT_TRUE(rig.host.windowEvents.empty()) << c.what;
        EXPECT_EQ(rig.host.messages, c.messages) << c.what;
    }
}

TEST(OpenGOBGOO1Click, ANonContainerLeavesTheWindowAsItWas) {
    Opened opened(levelContainer());
    // A RIFF magic makes the file fail as a container, so the view keeps the first container's
    // path and four MATs, and no second Show is recorded.
    const std::string bad = GobBuilder().magic("RIFF").write(opened.dir, "fake.goo");
    opened.rig.host.accept(bad);
    opened.rig.ws.Image1 = Picture(4, 4, PixelFormat::Bgr24);
    opened.rig.run(&MainForm::OpenGOBGOO1Click);
    EXPECT_EQ(opened.rig.host.messages, std::vector<std::string>{bad + " is not a GOB 2.0 file"});
    EXPECT_EQ(opened.rig.ws.Image1.width(), 4);
    EXPECT_EQ(opened.rig.gobview.Label1, opened.path);
    EXPECT_EQ(opened.rig.gobview.ListBox1.items.size(), 4u);
    EXPECT_EQ(opened.rig.host.windowEvents.size(), 1u);
}

TEST(OpenGOBGOO1Click, ASecondContainerShowsOnlyItsOwnMats) {
    Opened opened(levelContainer());
    // A selection is made first, so the test sees its preview cleared by the new container.
    opened.select(0);
    // The second container has two entries and no MAT, so its list is empty while Label3 reads 2.
    const std::string second = GobBuilder().add("a.cmp", {}).add("b.txt", {}).write(opened.dir, "JKMRES.GOO");
    opened.rig.host.accept(second);
    opened.rig.run(&MainForm::OpenGOBGOO1Click);
    const GobView& view = opened.rig.gobview;
    EXPECT_TRUE(view.ListBox1.items.empty());
    EXPECT_EQ(view.Label14, "0");
    EXPECT_EQ(view.Label3, "2");
    EXPECT_EQ(view.Label1, second);
    EXPECT_TRUE(view.Image1.empty());
    EXPECT_EQ(opened.rig.host.windowEvents.size(), 1u);  // shown once, still shown
}

TEST(ListBox1Click, PreviewsTheSelectionInItsLevelColourMap) {
    Opened opened(levelContainer());
    const GobBuilder gob = levelContainer();
    struct Case {
        int index;
        const char *cmp, *bits, *width, *height;
        Palette768 palette;  // in force afterwards
        int previewWidth;
    };
    // The 16-bit MAT still reports its colour map, the flat-colour MAT previews as a 64 by 64
    // swatch, and 03house has no map in the container and no game set, so it gets the built-in
    // one.
    const Case cases[] = {
        {0, "01narsh.cmp", "8", "4", "2", seededPalette(2), 4},
        {1, "dflt.cmp", "16", "2", "2", seededPalette(1), 2},  // a 16-bit MAT still reads its colour map
        {2, "dflt.cmp", "8", "64", "64", seededPalette(1), 64},  // a flat colour shows its swatch's size
        {3, "dflt.cmp (built-in)", "8", "2", "2", DefaultPalette(), 2},  // not in the container, no game
    };
    // Maps each list index to its container entry, so Label5 and Label6 can be checked against the
    // builder's offsets.
    const int entryOf[] = {2, 3, 4, 6};
    for (const Case& c : cases) {
        // Changes are cleared before each click, so told(Change::Palette) checks that click alone.
        opened.rig.changes.clear();
        opened.select(c.index);
        const GobView& view = opened.rig.gobview;
        const auto entry = static_cast<std::size_t>(entryOf[c.index]);
        EXPECT_EQ(view.Label4, view.ListBox1.items[static_cast<std::size_t>(c.index)]);
        EXPECT_EQ(view.Label19, c.cmp);
        EXPECT_EQ(view.Label5, std::to_string(gob.dataOffset(entry)));
        // Label6 is the entry's size, the gap between its data offset and the next entry's.
        EXPECT_EQ(view.Label6, std::to_string(gob.dataOffset(entry + 1) - gob.dataOffset(entry)));
        EXPECT_EQ(view.Label15, c.bits);
        EXPECT_EQ(view.Label16, c.width);
        EXPECT_EQ(view.Label17, c.height);
        // The preview has its own colour map: the document's and the chooser stay as they were.
        EXPECT_EQ(opened.rig.ws.doc.colourMap.palette, DefaultPalette()) << c.cmp;
        EXPECT_EQ(opened.rig.ws.ComboBox1.text, "None");
        EXPECT_EQ(view.Image1.width(), c.previewWidth);
        EXPECT_FALSE(opened.rig.told(Change::Palette)) << c.index;
    }
    opened.select(0);
    EXPECT_EQ(opened.rig.gobview.Image1.pixel(0, 0), paletteColour(seededPalette(2), pattern8(4, 2, 3)[0]));
    opened.select(2);
    // The swatch is colourMat(1, 5), so even its far corner is index 5 of the container's
    // dflt.cmp.
    EXPECT_EQ(opened.rig.gobview.Image1.pixel(63, 63), paletteColour(seededPalette(1), 5));
    EXPECT_TRUE(opened.rig.host.messages.empty());
}

TEST(ListBox1Click, TakesAColourMapTheContainerLacksFromTheGame) {
    Opened opened(levelContainer());
    fs::create_directories(opened.dir.path() / "jk" / "Resource");
    // The game's container sits in jk/Resource and holds the 03house.cmp that levelContainer
    // lacks.
    writeBytes(opened.dir.path() / "jk" / "Resource" / "res2.gob",
               GobBuilder().add("misc\\cmp\\03house.cmp", cmpBytes(seededPalette(7))).build());
    opened.rig.ws.JkInstallPath = opened.dir.file("jk");
    // A different document palette shows that the preview neither replaces nor reads it.
    opened.rig.ws.doc.colourMap.palette = seededPalette(9);
    opened.select(3);  // mat\03house.mat
    EXPECT_EQ(opened.rig.gobview.Label19, "03house.cmp (game's res2.gob)");
    EXPECT_EQ(opened.rig.ws.doc.colourMap.palette, seededPalette(9));
    // Pixel (1, 1) of a 2-wide texture is index 1 * 2 + 1 = 3 of its pattern.
    EXPECT_EQ(opened.rig.gobview.Image1.pixel(1, 1), paletteColour(seededPalette(7), pattern8(2, 2, 6)[3]));
    opened.select(0);  // the container's own map comes first
    EXPECT_EQ(opened.rig.gobview.Label19, "01narsh.cmp");
    EXPECT_EQ(opened.rig.gobview.Image1.pixel(0, 0), paletteColour(seededPalette(2), pattern8(4, 2, 3)[0]));
}

TEST(ListBox1Click, AnErrorKeepsTheLabelsSetBeforeItAndThePreview) {
    // bad.mat is eight bytes, too few for what a MAT read needs, so the second click fails part
    // way with a message.
    Opened opened(GobBuilder().add("good.mat", mat16(3, 3, 1)).add("bad.mat", {'M', 'A', 'X', ' ', 0, 0, 0, 0}));
    opened.select(0);
    opened.rig.gobview.ListBox1.itemIndex = 1;
    opened.rig.runView(&GobView::ListBox1Click);
    const GobView& view = opened.rig.gobview;
    EXPECT_EQ(opened.rig.host.messages, std::vector<std::string>{"Read beyond end of file"});
    // The name and size labels are set before the read fails, so they show bad.mat and its 8
    // bytes, while the bit depth and the preview keep the former selection's.
    EXPECT_EQ(view.Label4, "bad.mat");
    EXPECT_EQ(view.Label6, "8");
    EXPECT_EQ(view.Label15, "16");  // still the former selection's
    EXPECT_EQ(view.Image1.width(), 3);
}

TEST(Button1Click, LoadsThePreviewIntoTheWorkspaceAndClosesTheWindowOnlyWhenAsked) {
    Opened opened(levelContainer());
    opened.select(0);
    const Picture preview = opened.rig.gobview.Image1;
    // Label3 and the zoom are set to other values first, so the load is seen to reset them to one
    // cel and to fitted.
    opened.rig.ws.Label3 = "3";
    opened.rig.ws.Image1Zoom.actualSize();
    opened.rig.runView(&GobView::Button1Click);
    Workspace& ws = opened.rig.ws;
    EXPECT_TRUE(ws.Image1 == preview);
    EXPECT_EQ(ws.Image1.format(), PixelFormat::Pal8);
    // Label6, Label5, Label8 and Label3 give the 4 by 2, 8-bit texture and its single cel.
    EXPECT_EQ((std::vector<std::string>{ws.Label6, ws.Label5, ws.Label8, ws.Label3}),
              (std::vector<std::string>{"4", "2", "8", "1"}));
    EXPECT_EQ(ws.ImageList1.count(), 1) << "the texture is the document's one cel, so it can be saved";
    EXPECT_FALSE(ws.TrackBar1.visible());
    // The caption joins the container path and the entry name with '>'.
    EXPECT_EQ(ws.Caption, "Celforge - " + opened.path + ">mat\\01wall.mat");
    EXPECT_EQ(ws.doc.colourMap.palette, seededPalette(2)) << "the preview's level colour map comes along";
    EXPECT_TRUE(ws.Image1Zoom.fitted()) << "a texture taken in starts fitted";
    GobView& view = opened.rig.gobview;
    // "Close after Load" is off: the window stays with its list and preview for the next one.
    EXPECT_TRUE(view.visible());
    EXPECT_FALSE(view.ListBox1.items.empty());
    EXPECT_TRUE(view.Image1 == preview);
    EXPECT_TRUE(view.showsLoadedTexture());

    view.CloseAfterLoad = true;
    opened.rig.runView(&GobView::Button1Click);
    // With CloseAfterLoad set, the load also empties the preview and the list and hides the
    // window, which is recorded as a Hide event.
    EXPECT_TRUE(view.Image1.empty());
    EXPECT_TRUE(view.ListBox1.items.empty());
    EXPECT_FALSE(view.visible());
    // showsLoadedTexture stays true after the window hides and turns false only when the main
    // window closes the picture.
    EXPECT_TRUE(view.showsLoadedTexture());
    EXPECT_EQ(opened.rig.host.windowEvents.back(), (WindowEvent{WindowCall::Hide, Window::ContainerView}));
    opened.rig.run(&MainForm::CloseImage1Click);
    EXPECT_FALSE(view.showsLoadedTexture());
}

// The filter narrows the list to the names holding its text, whatever their case, and keeps the
// selection while it is listed; Convert All converts what is listed.
TEST(FilterBoxChange, NarrowsTheListByName) {
    Opened opened(levelContainer());
    GobView& view = opened.rig.gobview;
    const std::vector<std::string> all = view.ListBox1.items;
    ASSERT_GE(all.size(), 2u);
    view.ListBox1.itemIndex = 1;
    const std::string second = all[1];
    // all[1] is "mat\\Floor.MAT", 13 characters, so the filter text is its half from index 6,
    // "oor.MAT", which only that name holds; the selection follows it to its new index.
    view.FilterBoxChange(second.substr(second.size() / 2));
    EXPECT_FALSE(view.ListBox1.items.empty());
    for (const std::string& name : view.ListBox1.items) EXPECT_NE(name.find(second.substr(second.size() / 2)), std::string::npos);
    ASSERT_GE(view.ListBox1.itemIndex, 0);
    EXPECT_EQ(view.ListBox1.items[static_cast<std::size_t>(view.ListBox1.itemIndex)], second);
    // Filtering out every name leaves no selection, so itemIndex is -1.
    view.FilterBoxChange("no such name");
    EXPECT_TRUE(view.ListBox1.items.empty());
    EXPECT_EQ(view.ListBox1.itemIndex, -1);
    // An empty filter brings back the full list in its first order.
    view.FilterBoxChange("");
    EXPECT_EQ(view.ListBox1.items, all);
}

// A window shown again, or showing another container, has an empty preview: the facts of the
// former selection are cleared with it instead of standing beside nothing.
TEST(FormShow, ClearsTheFormerSelectionsFactsWithItsPreview) {
    struct Case {
        const char* what;
        bool closeFirst;
    };
    for (const Case c : {Case{"closed and opened again", true}, Case{"another container while shown", false}}) {
        Opened opened(levelContainer());
        opened.select(0);
        const GobView& view = opened.rig.gobview;
        ASSERT_NE(view.Label4, "na") << c.what;
        ASSERT_FALSE(view.Label16.empty()) << c.what;
        // The first case closes the view before reopening, and the second reopens while it is
        // still shown.
        if (c.closeFirst) opened.rig.runView(&GobView::FormClose);
        opened.rig.host.accept(opened.path);
        opened.rig.run(&MainForm::OpenGOBGOO1Click);
        EXPECT_TRUE(view.Image1.empty()) << c.what;
        // The name, offset, size and colour map labels go back to "na", and the bit depth, width
        // and height labels go back to empty.
        for (const std::string* label : {&view.Label4, &view.Label5, &view.Label6, &view.Label19})
            EXPECT_EQ(*label, "na") << c.what;
        for (const std::string* label : {&view.Label15, &view.Label16, &view.Label17})
            EXPECT_EQ(*label, "") << c.what;
        EXPECT_EQ(view.Label1, opened.path) << c.what;
    }
}

TEST(FormClose, EmptiesTheListSoTheNextContainerStartsAfresh) {
    Opened opened(levelContainer());
    // FormClose empties the list as well as hiding the view.
    opened.rig.runView(&GobView::FormClose);
    EXPECT_TRUE(opened.rig.gobview.ListBox1.items.empty());
    EXPECT_FALSE(opened.rig.gobview.visible());
    opened.rig.host.accept(opened.path);
    opened.rig.run(&MainForm::OpenGOBGOO1Click);
    // Reopening the same container lists all four MATs again, and the window events now hold two
    // entries.
    EXPECT_EQ(opened.rig.gobview.Label14, "4");
    EXPECT_EQ(opened.rig.host.windowEvents.size(), 2u);
}

}  // namespace
