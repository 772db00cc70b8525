/*
 * Implements the core's Host over Qt. Windows registered by setWindow are looked up by kind, and
 * each dialog and message box opens over the main window, or with no parent if none is registered.
 * Message boxes that wait for the user swap the busy cursor for an arrow while open, using the
 * busy_ flag that setBusyCursor keeps. Clipboard calls convert through toQImage and fromQImage,
 * and batch calls forward to the batch window when one is set.
 */
#include "ui/qt_host.h"

#include "ui/open_picture_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>

#include "core/system/errors.h"
#include "ui/batch_window.h"
#include "ui/file_dialog.h"
#include "ui/picture_image.h"
#include "ui/window_util.h"

namespace celforge::ui {

// The timer starts with the host, so tickCount counts milliseconds since construction.
QtHost::QtHost() { ticks_.start(); }

// A later call for the same window replaces the earlier widget.
void QtHost::setWindow(Window which, QWidget* window) { windows_[which] = window; }

QWidget* QtHost::window(Window which) const {
    const auto found = windows_.find(which);
    // An unregistered window gives null, which the dialogs take as having no parent.
    return found == windows_.end() ? nullptr : found->second;
}

bool QtHost::runDialog(FileDialog& dialog) {
    // Opening a picture uses the program's own dialog; every other kind goes through
    // runFileDialog.
    if (dialog.kind == FileDialog::Kind::OpenPicture) {
        OpenPictureDialog picture(window(Window::Main));
        return picture.run(dialog);
    }
    return runFileDialog(window(Window::Main), dialog);
}

std::optional<Rgb> QtHost::chooseColour(Rgb initial) {
    const QColor chosen = QColorDialog::getColor(QColor(initial.r, initial.g, initial.b), window(Window::Main));
    // An invalid colour means the dialog was cancelled, which is reported as no value.
    if (!chosen.isValid()) return std::nullopt;
    return Rgb{static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
               static_cast<std::uint8_t>(chosen.blue())};
}

// A warning icon, and room for the title beside the window manager's buttons, so the title
// is never cut to "Cel…rge".
void QtHost::showMessage(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), QString::fromStdString(text),
                    QMessageBox::Ok, window(Window::Main));
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The title's width plus 160 pixels for the title-bar buttons. The spacer fills a new
        // bottom row across every column, so the box is at least that wide.
        const int titleRoom = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 160;
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // A message waits for the user: the normal cursor over it, the busy one again after.
    const bool wasBusy = busy_;
    if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    // Exactly one push and one pop, leaving the wait cursor on top again.
    if (wasBusy) QApplication::restoreOverrideCursor();
}

bool QtHost::ask(const std::string& question) {
    return QMessageBox::question(window(Window::Main), QApplication::applicationDisplayName(),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

SaveChanges QtHost::askSaveChanges(const std::string& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), QString::fromStdString(question),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window(Window::Main));
    // Enter saves and Escape cancels. Any answer other than Save or Discard falls through to
    // Cancel.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    const bool wasBusy = busy_;
    if (wasBusy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (wasBusy) QApplication::restoreOverrideCursor();
    if (answer == QMessageBox::Save) return SaveChanges::Save;
    if (answer == QMessageBox::Discard) return SaveChanges::Discard;
    return SaveChanges::Cancel;
}

std::optional<int> QtHost::askNumber(const std::string& prompt, int proposed, int minimum, int maximum) {
    bool ok = false;
    const int value = QInputDialog::getInt(window(Window::Main), QApplication::applicationDisplayName(),
                                           QString::fromStdString(prompt), proposed, minimum, maximum, 1, &ok);
    // The step is 1. ok stays false when the user cancels, which gives no value.
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The cursor is busy or not: repeated calls in one state do not stack.
void QtHost::setBusyCursor(bool busy) {
    // Each busy call pushes one override cursor and each non-busy call pops it, so this check
    // keeps the pushes and pops paired.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Lets pending events, such as repaints, run during long work.
void QtHost::processEvents() { QCoreApplication::processEvents(); }

std::uint64_t QtHost::tickCount() { return static_cast<std::uint64_t>(ticks_.elapsed()); }

// An empty picture empties the clipboard: there is no picture to offer.
void QtHost::clipboardPut(const Picture& picture) {
    if (picture.empty()) return clipboardClear();
    QApplication::clipboard()->setImage(toQImage(picture));
}

Picture QtHost::clipboardGet() {
    const QImage image = QApplication::clipboard()->image();
    // Clipboard content that Qt cannot give as an image raises Error. An image becomes a 24-bit
    // picture, or a 32-bit one with alpha.
    if (image.isNull()) throw Error("Unsupported clipboard format");
    return fromQImage(image);
}

void QtHost::clipboardClear() { QApplication::clipboard()->clear(); }

void QtHost::batchClearLog() {
    // With no batch window set, this and the other batch calls do nothing.
    if (batch_) batch_->clearLog();
}

void QtHost::batchAppendLine(const std::string& line) {
    if (batch_) batch_->appendLine(QString::fromStdString(line));
}

void QtHost::batchSetProgressMax(int max) {
    if (batch_) batch_->setProgressMax(max);
}

void QtHost::batchSetProgressPosition(int position) {
    if (batch_) batch_->setProgressPosition(position);
}

void QtHost::showWindow(Window which) {
    QWidget* shown = window(which);
    if (!shown) return;
    // A window that appears does so over the middle of the main window, not at a screen corner.
    QWidget* main = window(Window::Main);
    // Only a hidden window is centred, so a window already shown keeps its place, and the main
    // window is never centred on itself.
    if (!shown->isVisible() && main && main != shown) centreOn(shown, main);
    shown->show();
    shown->raise();
    shown->activateWindow();
}

// The main window closes rather than hides: closing it ends the program, as Exit must.
void QtHost::hideWindow(Window which) {
    QWidget* hidden = window(which);
    if (!hidden) return;
    if (which == Window::Main)
        hidden->close();
    else
        hidden->hide();
}

bool QtHost::runModal(Window which) {
    auto* dialog = qobject_cast<QDialog*>(window(which));
    // Only a registered QDialog runs modally. Any other widget, no widget, or a rejected dialog
    // gives false.
    return dialog && dialog->exec() == QDialog::Accepted;
}

}  // namespace celforge::ui
