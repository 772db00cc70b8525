#pragma once
// The Host of the desktop program: Qt's dialogs, message box, cursor, event loop and clipboard,
// and the program's own windows.
#include <QElapsedTimer>
#include <map>

#include "core/forms/host.h"

class QWidget;

namespace celforge::ui {

class BatchWindow;

class QtHost : public Host {
public:
    QtHost();

    // The windows the host shows and hides; dialogs and messages open over the main window.
    void setWindow(Window which, QWidget* window);
    void setBatchForm(BatchWindow* form) { batch_ = form; }

    bool runDialog(FileDialog& dialog) override;
    std::optional<Rgb> chooseColour(Rgb initial) override;
    void showMessage(const std::string& text) override;
    bool ask(const std::string& question) override;
    SaveChanges askSaveChanges(const std::string& question) override;
    std::optional<int> askNumber(const std::string& prompt, int proposed, int minimum, int maximum) override;
    void setBusyCursor(bool busy) override;
    void processEvents() override;
    std::uint64_t tickCount() override;

    void clipboardPut(const Picture& picture) override;
    Picture clipboardGet() override;
    void clipboardClear() override;

    void batchClearLog() override;
    void batchAppendLine(const std::string& line) override;
    void batchSetProgressMax(int max) override;
    void batchSetProgressPosition(int position) override;

    void showWindow(Window window) override;
    void hideWindow(Window window) override;
    bool runModal(Window window) override;

private:
    QWidget* window(Window which) const;

    std::map<Window, QWidget*> windows_;
    BatchWindow* batch_ = nullptr;
    QElapsedTimer ticks_;
    bool busy_ = false;
};

}  // namespace celforge::ui
