// Runs the main window's commands over a folder of real files and writes everything they save,
// so that two builds' outputs can be compared byte for byte (scripts/compare-window):
//   - Save Image As of each kind (16-bit MAT in RGB565 and ARGB1555, BMP, PNG, 8-bit MAT) for
//     every picture and texture found;
//   - the batch conversion over a copy of the pictures, in both MAT modes, with its log;
//   - Convert All of every container, to BMP and to PNG, with its log.
// Messages the commands show and the logs go to OUT/log.txt, with OUT and the copies' folder
// written as "@OUT" so logs of runs into different folders compare equal. Timings are cut.
//
//   window_outputs DATA OUT
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "command_rig.h"
#include "core/system/paths.h"

using namespace celforge;
using namespace celforge::test;
namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsUnder(const fs::path& root, const std::vector<std::string>& extensions) {
    std::vector<fs::path> found;
    for (const auto& e : fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied))
        if (e.is_regular_file() &&
            std::find(extensions.begin(), extensions.end(), lowerAscii(e.path().extension().string())) != extensions.end())
            found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

class Log {
public:
    explicit Log(const fs::path& out) : out_(out.string()), file_(out / "log.txt") {}
    void line(std::string text) {
        for (std::size_t at; (at = text.find(out_)) != std::string::npos;) text.replace(at, out_.size(), "@OUT");
        file_ << std::regex_replace(text, std::regex(R"(-Done- \d+ mS)"), "-Done- (time)") << "\n";
    }
    void record(const std::string& what, const ScriptedHost& host) {
        line("== " + what);
        for (const std::string& m : host.messages) line("message: " + m);
        for (const std::string& l : host.batchLog) line("log: " + l);
    }

private:
    std::string out_;
    std::ofstream file_;
};

// A name for an input's outputs, unique within the run: its path under DATA with separators as '_'.
std::string flatName(const fs::path& data, const fs::path& file) {
    std::string name = fs::relative(file, data).string();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

void saveEveryKind(const fs::path& data, const fs::path& file, const fs::path& out, Log& log) {
    struct Kind { const char* suffix; int filterIndex; bool argb; };
    const Kind kinds[] = {{"565.mat", 1, false}, {"1555.mat", 1, true}, {"bmp", 2, false}, {"png", 3, false},
                          {"8bit.mat", 4, false}};
    for (const Kind& kind : kinds) {
        CommandRig rig;
        rig.options.options().CheckBox3 = kind.argb;
        rig.host.accept(file.string());
        rig.run(&MainForm::FileOpen);
        if (rig.ws.Image1.empty()) {
            log.record("open " + flatName(data, file), rig.host);
            return;
        }
        rig.host.accept((out / "saves" / (flatName(data, file) + "." + kind.suffix)).string(), kind.filterIndex);
        rig.run(&MainForm::FileSaveAs);
        log.record("save " + flatName(data, file) + " as " + kind.suffix, rig.host);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: window_outputs DATA OUT\n";
        return 2;
    }
    const fs::path data = fs::absolute(argv[1]), out = fs::absolute(argv[2]);
    fs::create_directories(out / "saves");
    Log log(out);

    const std::vector<fs::path> pictures = inputsUnder(data, {".bmp", ".png", ".jpg", ".jpeg", ".gif"});
    const std::vector<fs::path> textures = inputsUnder(data, {".mat"});
    for (const fs::path& file : textures) saveEveryKind(data, file, out, log);
    for (const fs::path& file : pictures) saveEveryKind(data, file, out, log);

    // The batch writes beside its inputs: it runs over copies.
    for (bool argb : {false, true}) {
        const fs::path copies = out / (argb ? "batch1555" : "batch565");
        fs::create_directories(copies);
        std::vector<std::string> inputs;
        for (const fs::path& file : pictures) {
            const fs::path copy = copies / flatName(data, file);
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            inputs.push_back(copy.string());
        }
        CommandRig rig;
        rig.options.options().CheckBox3 = argb;
        rig.host.acceptMany(inputs);
        rig.run(&MainForm::BatchConvertBMPs1Click);
        log.record(std::string("batch ") + (argb ? "1555" : "565"), rig.host);
    }

    for (const fs::path& container : inputsUnder(data, {".gob", ".goo"}))
        for (bool png : {false, true}) {
            CommandRig rig;
            rig.host.accept(container.string());
            rig.run(&MainForm::OpenGOBGOO1Click);
            const fs::path folder = out / "containers" / (flatName(data, container) + (png ? ".png" : ".bmp"));
            fs::create_directories(folder);
            rig.host.accept(folder.string(), png ? 2 : 1);
            rig.runView(&GobView::Button2Click);
            log.record("convert all " + flatName(data, container) + (png ? " to PNG" : " to BMP"), rig.host);
        }
    std::cout << textures.size() << " textures, " << pictures.size() << " pictures written to " << out.string() << "\n";
    return 0;
}
