// Batch Convert BMP->MAT: many pictures (BMP, JPEG, PNG), each written as a MAT beside it, with a
// log in the batch output window.
#include "core/format/formats/picture_file.h"
#include "core/format/jobs/batch_convert.h"
#include "core/forms/main_form.h"
#include "core/forms/option_settings.h"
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

// The window's side of the batch: the log and progress bar of the batch output window, events
// let run before each file, the debug mode's count as a message.
class WindowBatchSink : public BatchSink {
public:
    explicit WindowBatchSink(Host& host) : host_(host) {}
    void converting(int index) override {
        host_.batchSetProgressPosition(index);
        host_.processEvents();
    }
    void logLine(const std::string& line) override { host_.batchAppendLine(line); }
    void levelsSaved(int count) override {
        host_.showMessage(debugLevelsText(static_cast<std::size_t>(count)));
    }

private:
    Host& host_;
};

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
    host.batchSetProgressMax(count);
    BatchRequest request;
    request.inputs = paths;
    // The options and the colour map are read for each file: a change made between files applies
    // to the rest. "Batch writes 8-bit MATs" writes against the document's colour map, as
    // celforge-cli batch --depth 8 writes against its own.
    request.settings = [this] { return batchFileSettings(OptionsForm1.options(), ws.doc.colourMap); };
    request.ticks = [this] { return host.tickCount(); };
    WindowBatchSink sink(host);
    convertBatch(sink, request);
    // The bar stands at its end when the work does.
    host.batchSetProgressPosition(count);
    host.setBusyCursor(false);
}

}  // namespace celforge
