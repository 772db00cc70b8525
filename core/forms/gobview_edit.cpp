// The container view's edits: Add Files... and Remove. Each asks first, saying what will change,
// and then writes the container at once through the container writer (whole or not at all).
#include "core/format/formats/gob_write.h"
#include "core/forms/gobview.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// The extension is compared upper-cased, so "x.gob" and "X.GOO" both pass; Label1 still holding
// its initial text fails, so Add and Remove do nothing before a container is listed.
bool isContainer(const std::string& path) {
    const std::string kind = upperExtension(path);
    return kind == ".GOB" || kind == ".GOO";
}

// Where the games look for a file of this kind inside a level's container.
std::string entryNameFor(const std::string& path) {
    const std::string name = fileNamePart(path);
    const std::string kind = upperExtension(path);
    // Example: "C:\tex\wall.mat" becomes "mat\wall.mat"; a ".bm" file keeps the bare name "x.bm".
    if (kind == ".MAT") return "mat\\" + name;
    if (kind == ".CMP") return "misc\\cmp\\" + name;
    return name;
}

// Each change starts on a new line, so the list follows the question directly; a change of any
// other kind adds no line.
std::string describe(const std::vector<GobChange>& changes) {
    std::string text;
    for (const GobChange& change : changes) {
        if (change.kind == GobChange::Kind::Added) text += "\nAdd " + change.name;
        if (change.kind == GobChange::Kind::Replaced) text += "\nReplace " + change.previous + " with " + change.name;
        if (change.kind == GobChange::Kind::Removed) text += "\nRemove " + change.name;
    }
    return text;
}

}  // namespace

void GobView::reopen(const std::string& container) {
    opengob(container);
    Label1 = container;
    FormShow();
}

void GobView::AddFilesClick() {
    // Copied, because reopen assigns Label1 while it works with this path.
    const std::string container = Label1;
    if (!isContainer(container)) return;
    prepareAddDialog();
    if (!host_.runDialog(OpenDialogAdd)) return;
    std::vector<GobSource> added;
    for (const std::string& file : OpenDialogAdd.fileNames)
        added.push_back({entryNameFor(file), file, 0, InputFile(file).size()});
    std::vector<GobSource> entries = gobSourcesInContainer(container);
    // addGobEntries edits entries in place and returns what changed; nothing touches the file
    // before the user answers Yes.
    const std::vector<GobChange> changes = addGobEntries(entries, added);
    if (!host_.ask("Write " + container + " now?" + describe(changes))) return;
    host_.setBusyCursor(true);
    writegob(container, std::move(entries));
    reopen(container);
    host_.setBusyCursor(false);
}

void GobView::RemoveClick() {
    const std::string container = Label1;
    const int index = ListBox1.itemIndex;
    // An itemIndex of -1 (no selection) or one past the list ends the handler without a question.
    if (!isContainer(container) || index < 0 || static_cast<std::size_t>(index) >= ListBox1.items.size()) return;
    const std::string name = ListBox1.items[static_cast<std::size_t>(index)];
    std::vector<GobSource> entries = gobSourcesInContainer(container);
    const std::vector<GobChange> changes = removeGobEntries(entries, {name});
    if (!host_.ask("Write " + container + " now?" + describe(changes))) return;
    host_.setBusyCursor(true);
    writegob(container, std::move(entries));
    reopen(container);
    host_.setBusyCursor(false);
}

void GobView::prepareAddDialog() {
    OpenDialogAdd.kind = FileDialog::Kind::OpenMultiple;
    OpenDialogAdd.title = "Add Files";
    // The filter is only set when it is empty, so the file type chosen last is kept; kind and
    // title are set on every use.
    if (OpenDialogAdd.filter.empty()) OpenDialogAdd.filter = "MAT textures|*.mat|All files|*";
}

}  // namespace celforge
