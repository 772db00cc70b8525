// The transparent colour of the options window: typed or picked, kept in the settings, and used
// by every writer that keys transparency and by the alpha mask.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "core/format/formats/bmp.h"
#include "core/format/formats/bytes.h"
#include "core/format/formats/mat.h"
#include "core/system/fileio.h"

using namespace celforge;
using namespace celforge::test;

namespace {

constexpr Rgb Magenta{255, 0, 255};
constexpr int MatType16 = 1;
constexpr int MatType8 = 4;

// Magenta on a checkerboard, the other squares in colours around it (one differs from magenta
// by its green alone), so a key that misses or overreaches shows.
Picture keyedPicture() {
    const Rgb others[] = {{255, 8, 255}, {200, 120, 40}, {30, 60, 90}, {255, 255, 255}};
    Picture picture(8, 4, PixelFormat::Bgr24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) picture.setPixel(x, y, (x + y) % 2 ? Magenta : others[(x / 2 + y) % 4]);
    return picture;
}

bool isMagenta(const Picture& picture, int x, int y) { return picture.pixel(x, y) == Magenta; }

// Level 0 of the first texture as stored: 16-bit words or 8-bit indices, one value a pixel.
std::vector<unsigned> firstLevel(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    const MatHeader header = parseMatHeader(bytes);
    ByteReader in(bytes);
    in.seek(firstTextureOffset(header.RecordCount));
    const MatTextureHeader t = parseMatTextureHeader(in.read(MatTextureHeader::Size));
    std::vector<unsigned> values;
    for (int i = 0; i < t.Width * t.Height; ++i) values.push_back(header.BitsPerPixel == 16 ? in.u16() : in.u8());
    return values;
}

class KeyedSaves : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        options().CheckBox3 = true;
    }
    void TearDown() override {
        CommandTest::TearDown();
    }
    void save(const std::string& path, int type) {
        host.accept(path, type);
        run(&MainForm::FileSaveAs);
    }
};

}  // namespace

// Whatever road a picture takes to a MAT, the key in the boxes decides its transparent pixels:
// with magenta as the key, exactly the magenta pixels lose bit 15 (or take entry 0 in 8 bits).
TEST_F(KeyedSaves, AMagentaKeyMakesExactlyTheMagentaPixelsTransparent) {
    const Picture picture = keyedPicture();
    savebmp(picture, dir.file("sprite.bmp"));
    struct Case {
        const char* what;
        std::function<std::string()> write;
        std::function<bool(unsigned)> transparent;
    };
    const auto clearBit15 = [](unsigned word) { return (word & 0x8000u) == 0; };
    const Case cases[] = {
        {"Save As, 16-bit MAT",
         [&] {
             open(dir.file("sprite.bmp"));
             save(dir.file("saved16.mat"), MatType16);
             return dir.file("saved16.mat");
         },
         clearBit15},
        {"Save As, 8-bit MAT",
         [&] {
             open(dir.file("sprite.bmp"));
             save(dir.file("saved8.mat"), MatType8);
             return dir.file("saved8.mat");
         },
         [](unsigned index) { return index == 0; }},
        {"the window's batch",
         [&] {
             host.acceptMany({dir.file("sprite.bmp")});
             run(&MainForm::BatchConvertBMPs1Click);
             return dir.file("sprite.mat");
         },
         clearBit15},
    };
    for (const Case& c : cases) {
        optionsForm.setKeyColour(Magenta);
        const std::vector<unsigned> level = firstLevel(c.write());
        ASSERT_EQ(level.size(), 32u) << c.what;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(c.transparent(level[static_cast<std::size_t>(y * 8 + x)]), isMagenta(picture, x, y))
                    << c.what << " at (" << x << ", " << y << ")";
        EXPECT_TRUE(host.messages.empty()) << c.what;
        // Black, the old fixed key, keys none of these pixels.
        optionsForm.setKeyColour({0, 0, 0});
        const std::vector<unsigned> black = firstLevel(c.write());
        for (unsigned value : black) EXPECT_FALSE(c.transparent(value)) << c.what << " with a black key";
    }
}

// The mask takes the same boxes: pixels within the tolerance of the key on every channel are black.
TEST_F(KeyedSaves, TheAlphaMaskExportUsesTheKeyInTheBoxes) {
    Picture picture(4, 1, PixelFormat::Bgr24);  // sides the power-of-two fit leaves alone
    picture.setPixel(0, 0, {30, 30, 30});
    picture.setPixel(1, 0, {51, 40, 40});
    picture.setPixel(2, 0, {45, 35, 50});
    picture.setPixel(3, 0, {200, 200, 200});
    savebmp(picture, dir.file("dark.bmp"));
    open(dir.file("dark.bmp"));
    optionsForm.setKeyColour({40, 40, 40});
    options().Edit4 = "10";
    host.accept(dir.file("alpha.bmp"));
    run(&MainForm::SaveAlphaChannel1Click);
    const Picture mask = loadbmp(dir.file("alpha.bmp"));
    EXPECT_EQ(mask.pixel(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(mask.pixel(1, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(mask.pixel(2, 0), (Rgb{0, 0, 0}));
}

// The key and its tolerance are kept as KEY_R, KEY_G, KEY_B and KEY_TOLERANCE when the window is
// closed with OK and come back at the next start; a stored text that is no channel value is passed over.
TEST(TransparentKeySettings, TheKeyIsKeptAcrossRuns) {
    SettingsMap store;
    {
        OptionsForm* self = nullptr;
        OptionsForm first(store, {{}, {}, [&] { self->OKBUTClick(); }, {}});
        self = &first;
        first.setKeyColour({255, 0, 255});
        first.setKeyBox(3, "12");
        EXPECT_TRUE(store.values.empty()) << "nothing is stored before OK";
        ASSERT_TRUE(first.SetOptions());
    }
    EXPECT_EQ(store.values.at("KEY_R"), "255");
    EXPECT_EQ(store.values.at("KEY_B"), "255");
    EXPECT_EQ(store.values.at("KEY_TOLERANCE"), "12");
    OptionsForm second(store, {});
    second.FormCreate();
    EXPECT_EQ(second.options().Edit1, "255");
    EXPECT_EQ(second.options().Edit2, "0");
    EXPECT_EQ(second.options().Edit3, "255");
    EXPECT_EQ(second.options().Edit4, "12");

    for (const char* bad : {"256", "-1", "x", ""}) {
        SettingsMap odd;
        odd.values = {{"KEY_R", bad}, {"KEY_G", "7"}};
        OptionsForm form(odd, {});
        form.FormCreate();
        EXPECT_EQ(form.options().Edit1, "0") << bad;
        EXPECT_EQ(form.options().Edit2, "7") << bad;
    }
}

// The options window closed by "Pick from picture" leaves the main window waiting for a click:
// a click on a pixel takes its colour, a click beside the picture takes none; either way the
// options window opens again.
TEST(PickFromPicture, TheNextClickOnThePictureTakesTheKey) {
    struct Case {
        const char* what;
        int x, y;
        const char* red;
    };
    const Case cases[] = {{"on the picture", 2, 1, "90"}, {"beside it", 5, 1, "0"}};
    for (const Case& c : cases) {
        SettingsMap store;
        ScriptedHost host;
        Workspace ws;
        int shown = 0;
        OptionsForm* options = nullptr;
        OptionsForm::Hooks hooks;
        hooks.runModal = [&] {
            if (++shown == 1) options->PickButtonClick();
        };
        OptionsForm form(store, hooks);
        options = &form;
        MainForm main(ws, form, host);
        ws.Image1 = Picture(4, 2, PixelFormat::Bgr24);
        ws.Image1.setPixel(2, 1, {90, 91, 92});

        main.Image1Click(2, 1);  // not picking yet
        EXPECT_EQ(form.options().Edit1, "0") << c.what;
        main.Options1Click();
        EXPECT_TRUE(ws.PickingKey) << c.what;
        EXPECT_EQ(ws.StatusBar1[1], PickKeyPrompt) << c.what;
        main.Image1Click(c.x, c.y);
        EXPECT_FALSE(ws.PickingKey) << c.what;
        EXPECT_EQ(form.options().Edit1, c.red) << c.what;
        EXPECT_EQ(shown, 2) << c.what << ": the options window comes back";
    }
}
