#include "cli/mat_cli.h"

#include <array>

#include "cli/commands.h"
#include "core/format/bmp.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/forms/host.h"
#include "core/format/mat_read.h"
#include "core/system/paths.h"
#include "core/forms/workspace.h"

namespace celforge::cli {

namespace {


MatHeader readHeader(const std::string& path) {
    InputFile file(path);
    return parseMatHeader(file.read(MatHeader::Size));
}

// The workspace after reading the file as Open Image does: cel list reset, mipmap count "0".
void load(Workspace& ws, const std::string& path) {
    NullHost host;  // matopen asks nothing of its host outside Add Cell
    ws.formresetinfo();
    matopen(ws, host, path);
}

// The cel in the format its texture was stored in; the cels themselves are kept at 24 bits.
Picture celPicture(const Workspace& ws, int cel) {
    if (ws.ImageList1.count() > 1) {
        Picture picture;
        if (!ws.ImageList1.copyTo(cel, picture)) throw Error("no cel " + std::to_string(cel));
        picture.convertTo(ws.Label18 == "1555" ? PixelFormat::Rgb555 : PixelFormat::Rgb565);
        return picture;
    }
    if (cel != 0) throw Error("no cel " + std::to_string(cel));
    return ws.Image1;
}

}  // namespace

bool isMatPath(const std::string& path) { return upperExtension(path) == ".MAT"; }

int matInfo(const std::string& path, std::ostream& out) {
    try {
        const MatHeader header = readHeader(path);
        if (!header.hasMagic()) throw Error("Not a valid MAT file!");
        Workspace ws;
        load(ws, path);
        // The count comes from the header: the window shows cels of 8-bit files only by its slider.
        out << path << ": MAT ";
        if (header.isColourMat())
            out << "colour (no pixels)";
        else
            out << ws.Label6 << 'x' << ws.Label5 << ' ' << ws.Label8 << "-bit"
                << (ws.Label18.empty() ? "" : " " + ws.Label18);
        out << ", textures " << header.RecordCount << ", mipmaps " << ws.Label17 << '\n';
    } catch (const Error& e) {
        reportFailure(path, e.what());
        return ExitFailure;
    }
    return 0;
}

int matConvert(const std::string& path, const std::string& output, int cel) {
    try {
        Workspace ws;
        load(ws, path);
        if (ws.Image1.empty()) throw Error("no picture could be read from this MAT file");
        const Picture picture = celPicture(ws, cel);
        try {
            savebmp(picture, output);
        } catch (const Error& e) {
            reportFailure(output, e.what());
            return ExitFailure;
        }
    } catch (const Error& e) {
        reportFailure(path, e.what());
        return ExitFailure;
    }
    return 0;
}

}  // namespace celforge::cli
