// celforge-cli info FILE...: one line per file, "FILE: BMP 127x64 8-bit".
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

const Registrar info("info", "Kind, width, height and bits per pixel of each BMP, JPEG, PNG, GIF or MAT file", [](CLI::App& command) {
    auto files = std::make_shared<std::vector<std::string>>();
    command.add_option("FILE", *files, "BMP, JPEG, PNG, GIF or MAT files")->required();
    return std::function<int()>([files] { return runInfo(*files); });
});

}  // namespace

}  // namespace celforge::cli
