#pragma once
// ScriptedHost: a Host for tests. Answers come from queues filled before the command runs;
// everything the command asked for or showed is recorded for the test to check. A dialog,
// colour chooser or modal window asked for with no answer queued fails the test and cancels.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/forms/host.h"

namespace celforge::test {

// How the scripted user answers one file dialog.
struct DialogAnswer {
    bool accept = true;
    std::vector<std::string> paths;  // one for Open/Save/OpenPicture, any number for OpenMultiple
    int filterIndex = 0;             // the file type the user ends on; 0 keeps the dialog's
};

enum class WindowCall { Show, Hide, Modal };

struct WindowEvent {
    WindowCall call;
    Window window;
    friend bool operator==(const WindowEvent&, const WindowEvent&) = default;
};

class ScriptedHost : public Host {
public:
    // --- answers, in the order they will be asked for ---
    ScriptedHost& accept(const std::string& path, int filterIndex = 0);
    ScriptedHost& acceptMany(std::vector<std::string> paths, int filterIndex = 0);
    ScriptedHost& cancel(int filterIndex = 0);
    ScriptedHost& answer(DialogAnswer answer);
    ScriptedHost& chooseColourAnswer(std::optional<Rgb> colour);
    ScriptedHost& modalAnswer(bool ok);
    ScriptedHost& numberAnswer(std::optional<int> number);
    // The answer to the next question (Yes for true); a question with none queued is answered No.
    ScriptedHost& questionAnswer(bool yes);
    // The answer to the next "Save changes" question; one with none queued fails the test and cancels.
    ScriptedHost& saveChangesAnswer(SaveChanges answer);
    // Tick values handed out first, in order; after them each call adds the step.
    ScriptedHost& ticks(std::vector<std::uint64_t> values);
    ScriptedHost& tickStep(std::uint64_t step);
    // Runs inside every processEvents call, for commands that let other handlers in.
    ScriptedHost& duringProcessEvents(std::function<void()> action);

    bool allAnswersUsed() const {
        return dialogAnswers_.empty() && colourAnswers_.empty() && modalAnswers_.empty() && numberAnswers_.empty() &&
               saveChangesAnswers_.empty();
    }

    // --- records ---
    std::vector<FileDialog> dialogs;          // each dialog as it was handed over, before answering
    std::vector<std::string> messages;        // every message box text
    std::vector<std::string> questions;       // every question asked
    std::vector<bool> cursorChanges;          // every setBusyCursor argument
    bool busy = false;                        // the cursor now
    int processEventsCalls = 0;
    std::vector<Rgb> colourRequests;          // the colour each chooser opened on
    std::optional<Picture> clipboard;         // empty: no image on the clipboard
    int clipboardClears = 0;
    std::vector<std::string> batchLog;
    int batchLogClears = 0;
    int batchProgressMax = 0;
    int batchProgressPosition = 0;
    std::vector<int> batchProgressPositions;  // every position set
    std::vector<WindowEvent> windowEvents;
    struct NumberRequest {
        std::string prompt;
        int proposed, minimum, maximum;
    };
    std::vector<NumberRequest> numberRequests;  // every number asked for
    bool isShown(Window window) const;

    // --- Host ---
    bool runDialog(FileDialog& dialog) override;
    std::optional<int> askNumber(const std::string& prompt, int proposed, int minimum, int maximum) override;
    std::optional<Rgb> chooseColour(Rgb initial) override;
    void showMessage(const std::string& text) override;
    bool ask(const std::string& question) override;
    SaveChanges askSaveChanges(const std::string& question) override;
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
    std::deque<DialogAnswer> dialogAnswers_;
    std::deque<std::optional<Rgb>> colourAnswers_;
    std::deque<bool> modalAnswers_;
    std::deque<std::optional<int>> numberAnswers_;
    std::deque<bool> questionAnswers_;
    std::deque<SaveChanges> saveChangesAnswers_;
    std::deque<std::uint64_t> tickValues_;
    std::uint64_t now_ = 0;
    std::uint64_t step_ = 0;
    std::function<void()> duringProcessEvents_;
    std::vector<Window> shown_;
};

}  // namespace celforge::test
