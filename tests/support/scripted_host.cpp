/*
 * Each Host call from the command under test first appends what it was asked to a public record,
 * then takes the front of the matching queue that the chainable answer setters filled beforehand,
 * so answers are used strictly in the order the command asks for them. An empty queue for a
 * dialog, colour, number, modal window or save-changes question adds a non-fatal test failure and
 * returns the cancelling value, while a plain question quietly answers No. The tick clock,
 * processEvents hook, clipboard and set of shown windows are running state instead of queues.
 */
#include "scripted_host.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/system/errors.h"
#include "core/system/paths.h"

namespace celforge::test {

ScriptedHost& ScriptedHost::accept(const std::string& path, int filterIndex) {
    return answer({true, {path}, filterIndex});
}

ScriptedHost& ScriptedHost::acceptMany(std::vector<std::string> paths, int filterIndex) {
    return answer({true, std::move(paths), filterIndex});
}

ScriptedHost& ScriptedHost::cancel(int filterIndex) { return answer({false, {}, filterIndex}); }

// All three dialog helpers end here, so accept, acceptMany, cancel and answer calls share one
// first-in, first-out queue.
ScriptedHost& ScriptedHost::answer(DialogAnswer answer) {
    dialogAnswers_.push_back(std::move(answer));
    return *this;
}

ScriptedHost& ScriptedHost::chooseColourAnswer(std::optional<Rgb> colour) {
    colourAnswers_.push_back(colour);
    return *this;
}

ScriptedHost& ScriptedHost::numberAnswer(std::optional<int> number) {
    numberAnswers_.push_back(number);
    return *this;
}

std::optional<int> ScriptedHost::askNumber(const std::string& prompt, int proposed, int minimum, int maximum) {
    // The request is recorded before the queue is checked, so a test that fails for want of an
    // answer still shows which prompt was reached.
    numberRequests.push_back({prompt, proposed, minimum, maximum});
    if (numberAnswers_.empty()) {
        ADD_FAILURE() << "no answer scripted for \"" << prompt << "\"";
        return std::nullopt;
    }
    // A queued nullopt scripts the user cancelling the prompt, which differs from the failure case
    // only in that no failure is added.
    const std::optional<int> number = numberAnswers_.front();
    numberAnswers_.pop_front();
    return number;
}

ScriptedHost& ScriptedHost::modalAnswer(bool ok) {
    modalAnswers_.push_back(ok);
    return *this;
}

ScriptedHost& ScriptedHost::ticks(std::vector<std::uint64_t> values) {
    // Values are appended, so several ticks calls add to the same queue; the step only takes over
    // once all of them are used.
    tickValues_.insert(tickValues_.end(), values.begin(), values.end());
    return *this;
}

ScriptedHost& ScriptedHost::tickStep(std::uint64_t step) {
    step_ = step;
    return *this;
}

ScriptedHost& ScriptedHost::duringProcessEvents(std::function<void()> action) {
    duringProcessEvents_ = std::move(action);
    return *this;
}

bool ScriptedHost::isShown(Window window) const {
    return std::find(shown_.begin(), shown_.end(), window) != shown_.end();
}

namespace {

// A typed name without an extension gets the dialog's default one, as the real dialogs do.
std::string withDefaultExtension(const std::string& path, const std::string& defaultExt) {
    // Example: "scene" with ".mat" or "mat" both become "scene.mat"; "scene.bmp" stays as typed,
    // and an empty default extension leaves every name alone.
    if (defaultExt.empty() || !extensionOf(path).empty()) return path;
    return defaultExt.front() == '.' ? path + defaultExt : path + "." + defaultExt;
}

}  // namespace

ScriptedHost& ScriptedHost::questionAnswer(bool yes) {
    questionAnswers_.push_back(yes);
    return *this;
}

bool ScriptedHost::ask(const std::string& question) {
    questions.push_back(question);
    // No failure here, and allAnswersUsed ignores this queue, so a test may leave questions
    // unscripted.
    if (questionAnswers_.empty()) return false;
    const bool yes = questionAnswers_.front();
    questionAnswers_.pop_front();
    return yes;
}

ScriptedHost& ScriptedHost::saveChangesAnswer(SaveChanges answer) {
    saveChangesAnswers_.push_back(answer);
    return *this;
}

SaveChanges ScriptedHost::askSaveChanges(const std::string& question) {
    questions.push_back(question);
    if (saveChangesAnswers_.empty()) {
        ADD_FAILURE() << "no answer scripted for \"" << question << "\"";
        return SaveChanges::Cancel;
    }
    const SaveChanges answer = saveChangesAnswers_.front();
    saveChangesAnswers_.pop_front();
    return answer;
}

bool ScriptedHost::runDialog(FileDialog& dialog) {
    // The copy is taken before the answer changes the filter index or names, so dialogs holds the
    // setup the command chose.
    dialogs.push_back(dialog);
    if (dialogAnswers_.empty()) {
        ADD_FAILURE() << "no answer scripted for the dialog \"" << dialog.title << "\"";
        return false;
    }
    DialogAnswer reply = std::move(dialogAnswers_.front());
    dialogAnswers_.pop_front();
    // Checked before accept, so a cancelled dialog still switches type. Example: reply 2 on a
    // dialog at 1 sets 2 and calls onTypeChange; 0, or 1 again, calls nothing.
    if (reply.filterIndex != 0 && reply.filterIndex != dialog.filterIndex) {
        dialog.filterIndex = reply.filterIndex;
        if (dialog.onTypeChange) dialog.onTypeChange(dialog);
    }
    if (!reply.accept) return false;
    if (reply.paths.empty()) {
        ADD_FAILURE() << "an accepted dialog needs a path";
        return false;
    }
    // defaultExt is read after onTypeChange ran, so any change that callback makes to it applies
    // to the names.
    for (auto& path : reply.paths) path = withDefaultExtension(path, dialog.defaultExt);
    // The first name fills fileName for single-file dialogs; fileNames keeps all of them for
    // multiple selection.
    dialog.fileName = reply.paths.front();
    dialog.fileNames = reply.paths;
    return true;
}

std::optional<Rgb> ScriptedHost::chooseColour(Rgb initial) {
    colourRequests.push_back(initial);
    if (colourAnswers_.empty()) {
        ADD_FAILURE() << "no answer scripted for the colour chooser";
        return std::nullopt;
    }
    auto colour = colourAnswers_.front();
    colourAnswers_.pop_front();
    return colour;
}

void ScriptedHost::showMessage(const std::string& text) { messages.push_back(text); }

void ScriptedHost::setBusyCursor(bool isBusy) {
    cursorChanges.push_back(isBusy);
    busy = isBusy;
}

void ScriptedHost::processEvents() {
    ++processEventsCalls;
    if (duringProcessEvents_) duringProcessEvents_();
}

std::uint64_t ScriptedHost::tickCount() {
    // Queued values win and also move now_, so stepping continues from the last one. Example:
    // ticks({100, 250}) then tickStep(10) gives 100, 250, 260, 270; with the default step of 0 the
    // clock stands still.
    if (!tickValues_.empty()) {
        now_ = tickValues_.front();
        tickValues_.pop_front();
        return now_;
    }
    now_ += step_;
    return now_;
}

void ScriptedHost::clipboardPut(const Picture& picture) { clipboard = picture; }

Picture ScriptedHost::clipboardGet() {
    // An empty clipboard raises an Error rather than returning an empty picture, so a paste test
    // can check the message with errorOf.
    if (!clipboard) throw Error("Unsupported clipboard format");
    return *clipboard;
}

void ScriptedHost::clipboardClear() {
    ++clipboardClears;
    clipboard.reset();
}

void ScriptedHost::batchClearLog() {
    ++batchLogClears;
    batchLog.clear();
}

void ScriptedHost::batchAppendLine(const std::string& line) { batchLog.push_back(line); }
void ScriptedHost::batchSetProgressMax(int max) { batchProgressMax = max; }

void ScriptedHost::batchSetProgressPosition(int position) {
    batchProgressPosition = position;
    batchProgressPositions.push_back(position);
}

void ScriptedHost::showWindow(Window window) {
    windowEvents.push_back({WindowCall::Show, window});
    // The event is logged on every call, but shown_ keeps each window once, so showing twice then
    // hiding once leaves it hidden.
    if (!isShown(window)) shown_.push_back(window);
}

void ScriptedHost::hideWindow(Window window) {
    windowEvents.push_back({WindowCall::Hide, window});
    std::erase(shown_, window);
}

bool ScriptedHost::runModal(Window window) {
    // Logged before the answer is looked up, so windowEvents shows the modal even when no answer
    // was queued.
    windowEvents.push_back({WindowCall::Modal, window});
    if (modalAnswers_.empty()) {
        ADD_FAILURE() << "no answer scripted for a modal window";
        return false;
    }
    bool ok = modalAnswers_.front();
    modalAnswers_.pop_front();
    return ok;
}

}  // namespace celforge::test
