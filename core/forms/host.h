#pragma once
// Host: everything a command needs from the person in front of it. The windows pass a Qt
// host, tests a scripted one, the command line one that answers from its flags.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/system/errors.h"
#include "core/format/formats/colour_map.h"
#include "core/format/pixels/picture.h"

namespace celforge {

// A file dialog's settings and memory. Each dialog of the program is one long-lived instance,
// so its last file name, file type and folder carry over between uses.
struct FileDialog {
    // Folder: fileName is the folder chosen (proposed before); the filter's types are a choice of format.
    enum class Kind { Open, OpenMultiple, Save, OpenPicture, Folder };
    Kind kind = Kind::Open;
    std::string title;
    std::string filter;       // "Description|*.a;*.b|Other|*.c"
    int filterIndex = 1;      // 1-based, the type chosen at the last use
    std::string defaultExt;   // ".mat": added to a typed name without an extension
    std::string initialDir;
    std::string fileName;                // proposed before, chosen after
    std::vector<std::string> fileNames;  // OpenMultiple: every chosen path, in the dialog's order
    // Called whenever the user selects another file type while the dialog runs.
    std::function<void(FileDialog&)> onTypeChange;
    // OpenPicture: the colours its preview shows 8-bit MATs in, while the dialog runs.
    const Palette768* previewPalette = nullptr;
};

enum class Window { ContainerView, TiledView, BatchOutput, Options, About, Main };

// The answer to "Save changes to NAME?".
enum class SaveChanges { Save, Discard, Cancel };

class Host {
public:
    virtual ~Host() = default;

    // Runs the dialog modally; true when the user accepted.
    virtual bool runDialog(FileDialog& dialog) = 0;
    // The colour chooser, opened on the given colour; empty when cancelled.
    virtual std::optional<Rgb> chooseColour(Rgb initial) = 0;
    // A message box with the text and one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // A question with Yes and No; true for Yes. Nobody to ask answers No.
    virtual bool ask(const std::string&) { return false; }
    // "Save changes to NAME?" with Save, Discard and Cancel. Nobody to ask cancels, so the work
    // stays.
    virtual SaveChanges askSaveChanges(const std::string&) { return SaveChanges::Cancel; }
    // A whole number from minimum to maximum, the proposed one filled in; empty when cancelled.
    // Nobody to ask gives nothing.
    virtual std::optional<int> askNumber(const std::string&, int /*proposed*/, int /*minimum*/, int /*maximum*/) {
        return std::nullopt;
    }
    virtual void setBusyCursor(bool busy) = 0;
    // Lets the event loop process pending events once.
    virtual void processEvents() = 0;
    // Milliseconds from a monotonic tick counter.
    virtual std::uint64_t tickCount() = 0;

    // The system clipboard in its standard image format.
    virtual void clipboardPut(const Picture& picture) = 0;
    // Raises "Unsupported clipboard format" when the clipboard holds no image.
    virtual Picture clipboardGet() = 0;
    virtual void clipboardClear() = 0;

    // The batch output window: its log and progress bar.
    virtual void batchClearLog() = 0;
    virtual void batchAppendLine(const std::string& line) = 0;
    virtual void batchSetProgressMax(int max) = 0;
    virtual void batchSetProgressPosition(int position) = 0;

    // Shows a window without blocking (brought to the front when already shown), or hides it.
    virtual void showWindow(Window window) = 0;
    virtual void hideWindow(Window window) = 0;
    // Runs a window modally (options, about box); true when it was closed with OK.
    virtual bool runModal(Window window) = 0;
};

// A host with no one in front of it, for benchmarks and tests that need only a few answers:
// dialogs are cancelled, messages and the batch log dropped, the clipboard holds no image.
class NullHost : public Host {
public:
    bool runDialog(FileDialog&) override { return false; }
    std::optional<Rgb> chooseColour(Rgb) override { return std::nullopt; }
    void showMessage(const std::string&) override {}
    void setBusyCursor(bool) override {}
    void processEvents() override {}
    std::uint64_t tickCount() override { return 0; }
    void clipboardPut(const Picture&) override {}
    Picture clipboardGet() override { throw Error("Unsupported clipboard format"); }
    void clipboardClear() override {}
    void batchClearLog() override {}
    void batchAppendLine(const std::string&) override {}
    void batchSetProgressMax(int) override {}
    void batchSetProgressPosition(int) override {}
    void showWindow(Window) override {}
    void hideWindow(Window) override {}
    bool runModal(Window) override { return false; }
};

}  // namespace celforge
