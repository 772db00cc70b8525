#pragma once
// A host with no one in front of it: dialogs are cancelled, messages and the batch log dropped,
// the clipboard holds no image. Commands that need some answers override those.
#include "core/errors.h"
#include "core/host.h"

namespace celforge::cli {

class QuietHost : public Host {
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

}  // namespace celforge::cli
