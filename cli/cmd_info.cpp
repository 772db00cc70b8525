// celforge-cli info FILE...: one line per file on standard output, its kind, size and bits per
// pixel ("FILE: BMP 127x64 8-bit"; a MAT's line adds its colour format, textures and mipmaps:
// "FILE: MAT 256x256 16-bit 565, textures 1, mipmaps 4"). Only headers are read, whatever the
// file's length, and a picture is described as what its bytes are (a PNG named .bmp as a PNG,
// with a note on standard error). A file that cannot be read is reported on standard error and
// the others are still described; the status is then 1.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/mat_input.h"
#include "cli/picture_io.h"

namespace celforge::cli {

namespace {

int runInfo(const std::vector<std::string>& files) {
    int status = 0;
    for (const std::string& file : files) {
        try {
            const std::string description = isMatPath(file) ? describeMatFile(file) : describePictureFile(file);
            std::cout << printable(file) << ": " << printable(description) << "\n";
        } catch (const std::exception& e) {
            reportFailure(file, e.what());
            status = ExitFailure;
        }
    }
    return status;
}

}  // namespace

Run infoCommand(CLI::App& command) {
    auto files = std::make_shared<std::vector<std::string>>();
    command.add_option("FILE", *files, "BMP, JPEG, PNG, GIF or MAT files")->required();
    return [files] { return runInfo(*files); };
}

}  // namespace celforge::cli
