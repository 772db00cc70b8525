/*
 * Fixture for the command tests. It counts open files at setup, and at teardown it checks that
 * every scripted answer was used, the busy cursor is off and the file count is back where it was.
 * open and addCell queue a path as the dialog's answer, then run the command through runEvent.
 */
#include "command_fixture.h"

#include "core/format/formats/bmp.h"

namespace celforge::test {

Picture patternPicture(int width, int height, int seed, PixelFormat format) {
    // The pattern is drawn in 24-bit and only then converted, so every format starts from the same
    // colours. Channel values wrap at 8 bits, so the x term repeats every 32 columns.
    Picture picture(width, height, PixelFormat::Bgr24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, {static_cast<std::uint8_t>(x * 8 + seed * 40), static_cast<std::uint8_t>(y * 8 + seed),
                                    static_cast<std::uint8_t>((x + y) * 4 + seed * 90)});
    picture.convertTo(format);
    return picture;
}

void CommandTest::SetUp() { openFilesBefore = openFileCount(); }

void CommandTest::TearDown() {
    EXPECT_TRUE(host.allAnswersUsed()) << "a scripted answer was never asked for";
    EXPECT_FALSE(host.busy) << "the busy cursor was left on";
    EXPECT_EQ(openFileCount(), openFilesBefore) << "a file was left open";
}

std::string CommandTest::bitmap(const std::string& name, int width, int height, int seed, PixelFormat format) {
    const std::string path = dir.file(name);
    savebmp(patternPicture(width, height, seed, format), path);
    return path;
}

void CommandTest::open(const std::string& path) {
    // The path is queued as the host's next answer before the command runs, so it is there when
    // the command asks for it.
    host.accept(path);
    run(&MainForm::FileOpen);
}

void CommandTest::addCell(const std::string& path) {
    host.accept(path);
    run(&MainForm::N5Click);
}

void CommandTest::run(void (MainForm::*command)()) {
    runEvent(host, [&] { (form.*command)(); });
}

}  // namespace celforge::test
