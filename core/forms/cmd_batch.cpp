// Batch Convert BMP->MAT: many pictures (BMP, JPEG, PNG), each written as a MAT beside it, with a
// log in the batch output window.
#include "core/format/jobs/batch_convert.h"
#include "core/format/jobs/output_names.h"
#include "core/format/formats/picture_file.h"
#include "core/forms/colour_map_preview.h"
#include "core/forms/main_form.h"
#include "core/forms/option_settings.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* BatchTitle = "Multi-Select BMP's to convert(Use CTRL + A to select all)";
// The patterns are the picture table's extensions, in upper case.
std::string batchFilter() {
    const std::string bmp = upperAscii(pictureFilePatterns(pictureFormat("BMP")));
    const std::string jpeg = upperAscii(pictureFilePatterns(pictureFormat("JPEG")));
    const std::string png = upperAscii(pictureFilePatterns(pictureFormat("PNG")));
    return "Pictures (*.bmp;*.jpg;*.png)|" + bmp + ";" + jpeg + ";" + png + "|Windows BMP |" + bmp +
           "|Jpeg Image (*.jpg)|" + jpeg + "|PNG Image (*.png)|" + png;
}

// For each path, why it is not converted: another selected bitmap writes its MAT already
// (x.bmp and x.BMP both give x.mat), so the first is converted and the later ones are not.
std::vector<std::string> sameOutputRefusals(const std::vector<std::string>& paths) {
    std::vector<std::string> outputs;
    for (const std::string& path : paths) outputs.push_back(isPictureFile(path) ? changeextgt(path, ".mat") : "");
    std::vector<std::optional<std::size_t>> earlier = earlierSameOutput(outputs);
    std::vector<std::string> refusals(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (earlier[i] && !outputs[i].empty())
            refusals[i] = "Failed " + paths[i] + ": " + outputs[i] + " is written from " + paths[*earlier[i]];
    return refusals;
}

// One file as a 16-bit MAT, or with "Batch writes 8-bit MATs" as an 8-bit MAT against the
// document's colour map, as celforge-cli batch --depth 8 writes it.
std::string convertOne(const std::string& path, const Options& options, const ColourMap& colourMap, Host& host,
                       DeferredFlush& run) {
    if (!options.BatchIndexedBox) return convertbmptomat(path, options, host, &run);
    return convertbmptoindexedmat(path, batchFit(options), indexedTarget(colourMap), indexedMatSettings(options), 0,
                                  &run);
}

}  // namespace

void MainForm::BatchConvertBMPs1Click() {
    OptionsForm1.readoptions();
    OpenDialogBatch.kind = FileDialog::Kind::OpenMultiple;
    OpenDialogBatch.title = BatchTitle;
    OpenDialogBatch.filter = batchFilter();
    if (!runDialog(OpenDialogBatch)) return;
    // Other handlers run between files and may use the dialog again; this run keeps its list.
    const std::vector<std::string> paths = OpenDialogBatch.fileNames;
    const int count = static_cast<int>(paths.size());

    host.setBusyCursor(true);
    host.showWindow(Window::BatchOutput);
    host.batchClearLog();
    host.batchAppendLine(std::to_string(count) + " File(s) selected to convert");
    host.batchSetProgressMax(count);
    const std::uint64_t start = host.tickCount();
    const std::vector<std::string> refusals = sameOutputRefusals(paths);
    DeferredFlush flush;
    int saved = 0;
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string& path = paths[static_cast<std::size_t>(i)];
        if (!isPictureFile(path)) continue;
        host.batchSetProgressPosition(i);
        host.processEvents();
        if (!refusals[static_cast<std::size_t>(i)].empty()) {
            host.batchAppendLine(refusals[static_cast<std::size_t>(i)]);
            ++failed;
            continue;
        }
        // A bad file is named with its reason and the run goes on, as the command line's does:
        // stopping would lose the rest of the batch.
        try {
            // The options are read for each file: a change made between files applies to the rest.
            const std::string output = convertOne(path, OptionsForm1.options(), ws.doc.colourMap, host, flush);
            host.batchAppendLine("Saved " + output);
            ++saved;
        } catch (const Error& e) {
            host.batchAppendLine("Failed " + path + ": " + e.what());
            ++failed;
        }
    }
    flush.finish();
    // The bar stands at its end when the work does.
    host.batchSetProgressPosition(count);
    host.batchAppendLine(std::to_string(saved) + " saved, " + std::to_string(failed) + " failed");
    const std::uint64_t end = host.tickCount();
    host.batchAppendLine("-Done- " + std::to_string(end - start) + " mS");
    host.setBusyCursor(false);
}

}  // namespace celforge
