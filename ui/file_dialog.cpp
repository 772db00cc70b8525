#include "ui/file_dialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

#include "core/system/paths.h"

namespace celforge::ui {
namespace {

QString toQt(const std::string& text) { return QString::fromStdString(text); }

QFileDialog::FileMode fileMode(FileDialog::Kind kind) {
    switch (kind) {
    case FileDialog::Kind::OpenMultiple: return QFileDialog::ExistingFiles;
    case FileDialog::Kind::Folder: return QFileDialog::Directory;
    // A typed name need not exist: the command that reads it reports a missing file itself.
    default: return QFileDialog::AnyFile;
    }
}

QString suffix(const std::string& defaultExt) {
    const QString ext = toQt(defaultExt);
    return ext.startsWith('.') ? ext.mid(1) : ext;
}

void prepare(QFileDialog& qt, const FileDialog& dialog, const QStringList& filters) {
    qt.setOption(QFileDialog::DontUseNativeDialog);
    // A save dialog asks before it replaces an existing file; it adds the default extension
    // itself, so the name it asks about is the name that will be written.
    if (dialog.kind == FileDialog::Kind::Save) qt.setDefaultSuffix(suffix(dialog.defaultExt));
    qt.setAcceptMode(dialog.kind == FileDialog::Kind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    qt.setFileMode(fileMode(dialog.kind));
    if (!filters.isEmpty()) qt.setNameFilters(filters);
    if (dialog.filterIndex >= 1 && dialog.filterIndex <= filters.size()) qt.selectNameFilter(filters[dialog.filterIndex - 1]);
    if (!dialog.initialDir.empty()) qt.setDirectory(toQt(dialog.initialDir));
    // A proposed name with a folder of its own opens the dialog in that folder.
    if (!dialog.fileName.empty()) qt.selectFile(toQt(dialog.fileName));
}

}  // namespace

QStringList qtNameFilters(const std::string& filter) {
    QStringList parts = toQt(filter).split('|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString patterns = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
        // A description that already names its patterns ("Map (*.cmp)") is not told them twice.
        if (description.endsWith("(" + patterns + ")"))
            result << description;
        else
            result << QString("%1 (%2)").arg(description, patterns);
    }
    return result;
}

std::string withDefaultExtension(const std::string& path, const std::string& defaultExt) {
    if (defaultExt.empty() || !extensionOf(path).empty()) return path;
    return path + (defaultExt.front() == '.' ? defaultExt : "." + defaultExt);
}

// A folder dialog lists no file types; its types are a choice of format in a row of its own.
QComboBox* addFormatChoice(QFileDialog& qt, const FileDialog& dialog, const QStringList& filters) {
    auto* grid = qobject_cast<QGridLayout*>(qt.layout());
    if (!grid || filters.isEmpty()) return nullptr;
    auto* formats = new QComboBox(&qt);
    formats->setObjectName("FormatChoice");
    formats->addItems(filters);
    formats->setCurrentIndex(std::clamp(dialog.filterIndex, 1, static_cast<int>(filters.size())) - 1);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QObject::tr("Format:"), &qt), row, 0);
    grid->addWidget(formats, row, 1, 1, grid->columnCount() - 1);
    return formats;
}

bool runFileDialog(QWidget* parent, FileDialog& dialog) {
    QFileDialog qt(parent, toQt(dialog.title));
    const QStringList filters = qtNameFilters(dialog.filter);
    const bool folder = dialog.kind == FileDialog::Kind::Folder;
    prepare(qt, dialog, folder ? QStringList() : filters);
    QComboBox* formats = folder ? addFormatChoice(qt, dialog, filters) : nullptr;
    QObject::connect(&qt, &QFileDialog::filterSelected, &qt, [&](const QString& chosen) {
        dialog.filterIndex = static_cast<int>(filters.indexOf(chosen)) + 1;
        if (dialog.onTypeChange) dialog.onTypeChange(dialog);
        if (dialog.kind == FileDialog::Kind::Save) qt.setDefaultSuffix(suffix(dialog.defaultExt));
    });
    if (qt.exec() != QDialog::Accepted) return false;
    dialog.fileNames.clear();
    for (const QString& chosen : qt.selectedFiles())
        dialog.fileNames.push_back(withDefaultExtension(chosen.toStdString(), dialog.defaultExt));
    if (dialog.fileNames.empty()) return false;
    dialog.fileName = dialog.fileNames.front();
    dialog.initialDir = dialog.kind == FileDialog::Kind::Folder ? dialog.fileName : folderPart(dialog.fileName);
    const qsizetype type = formats ? formats->currentIndex() : filters.indexOf(qt.selectedNameFilter());
    if (type >= 0) dialog.filterIndex = static_cast<int>(type) + 1;
    return true;
}

}  // namespace celforge::ui
