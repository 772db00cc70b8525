// Batch Convert BMP->MAT: many pictures (BMP, JPEG, PNG), each written as a MAT beside it, with a
// log in the batch output window.
#include "core/format/batch_convert.h"
#include "core/format/picture_file.h"
#include "core/forms/main_form.h"
#include "core/forms/option_settings.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

constexpr const char* BatchTitle = "Multi-Select BMP's to convert(Use CTRL + A to select all)";
constexpr const char* BatchFilter =
    "Pictures (*.bmp;*.jpg;*.png)|*.BMP;*.JPG;*.PNG|Windows BMP |*.BMP|Jpeg Image (*.jpg)|*.JPG|PNG Image (*.png)|*.PNG";

}  // namespace

void MainForm::BatchConvertBMPs1Click() {
    OptionsForm1.readoptions();
    OpenDialogBatch.kind = FileDialog::Kind::OpenMultiple;
    OpenDialogBatch.title = BatchTitle;
    OpenDialogBatch.filter = BatchFilter;
    if (!host.runDialog(OpenDialogBatch)) return;
    // Other handlers run between files and may use the dialog again; this run keeps its list.
    const std::vector<std::string> paths = OpenDialogBatch.fileNames;
    const int count = static_cast<int>(paths.size());

    host.setBusyCursor(true);
    host.showWindow(Window::BatchOutput);
    host.batchClearLog();
    host.batchAppendLine(std::to_string(count) + " File(s) selected to convert");
    host.batchSetProgressMax(count);
    const std::uint64_t start = host.tickCount();
    for (int i = 0; i < count; ++i) {
        const std::string& path = paths[static_cast<std::size_t>(i)];
        if (!isPictureFile(path)) continue;
        host.batchSetProgressPosition(i);
        host.processEvents();
        // The options are read for each file: a change made between files applies to the rest.
        const std::string output = convertbmptomat(path, OptionsForm1.options(), host);
        host.batchAppendLine("Saved " + output);
    }
    const std::uint64_t end = host.tickCount();
    host.batchAppendLine("-Done- " + std::to_string(end - start) + " mS");
    host.setBusyCursor(false);
}

}  // namespace celforge
