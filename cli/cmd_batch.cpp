// celforge-cli batch PICTURE... [-j N] [--depth 16|8] [MAT options]: every BMP, JPEG, PNG or GIF
// written as a MAT beside it (NAME.png -> NAME.mat; a GIF's frames as cels), 16-bit or 8-bit
// against a colour map, several files at a time. It runs the window's batch job, so its log on
// standard output is the window's log line for line: the count selected, "Saved" or "Failed"
// for each picture, the closing counts and "-Done-". A file that fails is logged and the run
// goes on; the status is then 1, with the number not converted on standard error.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "cli/commands.h"
#include "cli/indexed_output.h"
#include "cli/mat_output.h"
#include "cli/progress_bar.h"
#include "core/format/jobs/batch_convert.h"
#include "core/system/errors.h"

namespace celforge::cli {

namespace {

struct BatchFlags {
    std::vector<std::string> inputs;
    int jobs = 0;  // 0: one per core
    MatOutputFlags mat;
    int depth = 16;  // 8: 8-bit MATs against the colour map of the indexed flags
    IndexedFlags indexed;
};

// The log on standard output, the progress bar on standard error when it is a terminal.
class TerminalBatchSink : public BatchSink {
public:
    void starting(int pictures) override { bar_.emplace(std::cerr, pictures, ::isatty(STDERR_FILENO) != 0); }
    void logLine(const std::string& line) override {
        if (bar_) bar_->clear();
        std::cout << printable(line) << '\n';
    }
    void reported(int done) override { bar_->update(done); }
    // Debug mode's count would come out of order when files run side by side; the levels are
    // still saved.

private:
    std::optional<ProgressBar> bar_;
};

int runBatch(const BatchFlags& flags) {
    const std::optional<MatOutput> output = matOutput(flags.mat);
    if (!output) return ExitUsage;
    BatchFileSettings settings;
    if (flags.depth == 8) {
        std::optional<ColourMap> loaded = loadTargetColourMapOrReport(flags.indexed);
        if (!loaded) return ExitFailure;
        if (!colourMapUsableOrReport(*loaded, indexedSettings(*output, flags.indexed).quantise, flags.indexed))
            return ExitFailure;
        settings.eightBit = std::make_shared<const ColourMap>(std::move(*loaded));
    }
    settings.fit = output->fit;
    settings.mat = output->settings;
    settings.key = [key = output->key] { return key.key(); };
    settings.debugLevels = output->debug;
    settings.dither = flags.indexed.dither;
    settings.excludeSelfLit = !flags.indexed.allowSelfLit;

    BatchRequest request;
    request.inputs = flags.inputs;
    request.workers = flags.jobs > 0 ? flags.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    request.settings = [settings] { return settings; };

    TerminalBatchSink sink;
    BatchSummary summary;
    try {
        summary = convertBatch(sink, request);
    } catch (const Error& e) {
        std::cout.flush();
        std::cerr << "The MAT files could not be written out: " << e.what() << '\n';
        return ExitFailure;
    }
    std::cout.flush();
    if (summary.failed == 0) return 0;
    std::cerr << summary.failed << " of " << summary.pictures << " file(s) not converted\n";
    return ExitFailure;
}

}  // namespace

Run batchCommand(CLI::App& command) {
    auto flags = std::make_shared<BatchFlags>();
    command.add_option("PICTURE", flags->inputs, "BMP, JPEG (.jpg, .jpeg), PNG or GIF files to convert; other names are skipped")->required();
    command.add_option("-j,--jobs", flags->jobs, "Files converted at once (default: one per core)")
        ->check(CLI::NonNegativeNumber);
    addMatOptions(command, flags->mat);
    command.add_option("--depth", flags->depth, "16: 16-bit MATs (default); 8: 8-bit MATs against a colour map")
        ->check(CLI::IsMember({16, 8}));
    addIndexedOptions(command, flags->indexed);
    return [flags] { return runBatch(*flags); };
}

}  // namespace celforge::cli
