// The main window as a user feels it, on the offscreen platform: opening a 2048 x 2048 PNG up to
// its first paint, a change of zoom, a step of the "Light" slider and a played frame on 1024 x
// 1024 textures, each measured to the picture area's repaint, beside the time to decode the PNG
// alone. One frame at 60 Hz is 16.7 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <random>

#include "core/format/pixels/light_levels.h"
#include "core/format/formats/png.h"
#include "ui/main_window.h"
#include "ui/picture_area.h"
#include "ui/startup.h"
#include "ui/view_controls.h"

using namespace celforge;
using namespace celforge::ui;

namespace {

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Gradients with grain, as painted textures are.
Picture texture(int side) {
    Picture p(side, side, PixelFormat::Bgr24);
    std::mt19937 random(3);
    for (int y = 0; y < side; ++y) {
        std::uint8_t* row = p.row(y);
        for (int x = 0; x < side; ++x) {
            const unsigned grain = random() % 8;
            row[3 * x] = static_cast<std::uint8_t>(x / 8 + grain);
            row[3 * x + 1] = static_cast<std::uint8_t>(y / 8 + grain);
            row[3 * x + 2] = static_cast<std::uint8_t>((x + y) / 16);
        }
    }
    return p;
}

const std::string& pngPath() {
    static const std::string path = [] {
        const std::string file = scratch().filePath("photo.png").toStdString();
        savepng(texture(2048), file);
        return file;
    }();
    return path;
}

// A colour map whose light tables darken every entry but the last towards entry 0.
ColourMap shadedMap() {
    ColourMap map{DefaultPalette()};
    LightTables light{};
    for (int k = 0; k < 64; ++k)
        for (int i = 0; i < 256; ++i) light[static_cast<std::size_t>(k * 256 + i)] = static_cast<std::uint8_t>(i * k / 63);
    map.light = light;
    return map;
}

// The window at a desktop size with the picture area drawn once, so each step repaints.
struct Window {
    Program program;
    Window() {
        program.mainWindow->resize(1100, 900);
        QApplication::processEvents();
    }
    void paint() { program.mainWindow->ScrollBox1->viewport()->repaint(); }
};

void DecodePng2048(benchmark::State& state) {
    const std::string& path = pngPath();
    for (auto _ : state) {
        Picture picture = loadpng(path);
        benchmark::DoNotOptimize(picture.data());
    }
}

void OpenPng2048ToFirstPaint(benchmark::State& state) {
    const std::string& path = pngPath();
    Window window;
    for (auto _ : state) {
        window.program.commands->openPicture(path);
        window.paint();
    }
}

void ZoomStep1024(benchmark::State& state) {
    Window window;
    window.program.workspace.Image1 = texture(1024);
    window.program.workspace.notify(Change::Picture);
    bool in = true;
    for (auto _ : state) {
        (*window.program.commands.*(in ? &MainForm::ZoomIn1Click : &MainForm::ZoomOut1Click))();
        in = !in;
        window.paint();
    }
}

void LightStep1024(benchmark::State& state) {
    Window window;
    window.program.workspace.doc.colourMap = shadedMap();
    Picture indexed(1024, 1024, PixelFormat::Pal8);
    std::mt19937 random(5);
    for (std::size_t i = 0; i < indexed.byteSize(); ++i) indexed.data()[i] = static_cast<std::uint8_t>(random());
    indexed.palette() = pictureColours(window.program.workspace.doc.colourMap.palette);
    window.program.workspace.Image1 = indexed;
    window.program.workspace.notify(Change::Picture);
    QSlider* slider = window.program.mainWindow->LightBar->LightSlider;
    int level = 10;
    for (auto _ : state) {
        slider->setValue(level);
        level = level == 10 ? 11 : 10;
        window.paint();
    }
}

void PlayedFrame1024(benchmark::State& state) {
    Window window;
    Workspace& ws = window.program.workspace;
    ws.ImageList1.setCelSize(1024, 1024);
    for (int i = 0; i < 3; ++i) ws.ImageList1.insert(i, texture(1024));
    ws.Label3 = "3";
    ws.updatecelslider();
    CelControls* cels = window.program.mainWindow->CelBar;
    for (auto _ : state) {
        cels->step(1);
        window.paint();
    }
}

BENCHMARK(DecodePng2048)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenPng2048ToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomStep1024)->Unit(benchmark::kMillisecond);
BENCHMARK(LightStep1024)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayedFrame1024)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch().filePath("settings"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
