// celforge-cli batch BMP... [-j N] [MAT options]: every BMP written as a MAT beside it, as the
// main window's batch conversion does, several files at a time. Unlike the window, a file that
// fails is reported and the run goes on with the others.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/commands.h"
#include "cli/indexed_output.h"
#include "cli/mat_output.h"
#include "cli/progress_bar.h"
#include "core/format/jobs/batch_convert.h"
#include "core/format/jobs/output_names.h"
#include "core/format/formats/picture_file.h"
#include "core/system/fileio.h"
#include "core/system/errors.h"
#include "core/system/paths.h"
#include "core/format/resample/resample.h"

namespace celforge::cli {

namespace {

struct BatchRequest {
    std::vector<std::string> inputs;
    int jobs = 0;  // 0: one per core
    MatOutputFlags mat;
    int depth = 16;  // 8: 8-bit MATs against the colour map of the indexed flags
    IndexedFlags indexed;
};

// One file of the run: the BMP's path in, the MAT's path out.
using Converter = std::function<std::string(const std::string&)>;

struct Outcome {
    bool done = false;
    bool saved = false;
    std::string text;  // the MAT written, or the error's message
};

// Files are converted by several threads in any order; whichever thread completes the next file
// in input order reports it and every finished file after it, so lines keep the input's order.
class Conversions {
public:
    // refusals[i], when not empty, is why file i is not converted.
    Conversions(const std::vector<std::string>& bitmaps, std::vector<std::string> refusals, Converter convert)
        : bitmaps_(bitmaps),
          refusals_(std::move(refusals)),
          convert_(std::move(convert)),
          outcomes_(bitmaps.size()),
          bar_(std::cerr, static_cast<int>(bitmaps.size()), ::isatty(STDERR_FILENO) != 0) {}

    void work() {
        for (std::size_t i = next_++; i < bitmaps_.size(); i = next_++) {
            Outcome outcome{true, false, refusals_[i]};
            try {
                if (outcome.text.empty()) {
                    outcome.text = convert_(bitmaps_[i]);
                    outcome.saved = true;
                }
            } catch (const std::exception& e) {
                outcome.text = e.what();
            }
            std::lock_guard lock(mutex_);
            outcomes_[i] = std::move(outcome);
            reportFinished();
        }
    }

    int failures() const { return failures_; }

private:
    void reportFinished() {
        for (; reported_ < bitmaps_.size() && outcomes_[reported_].done; ++reported_) {
            const Outcome& outcome = outcomes_[reported_];
            bar_.clear();
            if (outcome.saved) {
                std::cout << "Saved " << printable(outcome.text) << '\n';
            } else {
                reportFailure(bitmaps_[reported_], outcome.text);
                ++failures_;
            }
            bar_.update(static_cast<int>(reported_ + 1));
        }
    }

    const std::vector<std::string>& bitmaps_;
    const std::vector<std::string> refusals_;
    Converter convert_;
    std::vector<Outcome> outcomes_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::size_t reported_ = 0;
    int failures_ = 0;
    ProgressBar bar_;
};

int workerCount(int requested, std::size_t files, int cores) {
    const int jobs = requested > 0 ? requested : cores;
    return static_cast<int>(std::clamp<std::size_t>(files, 1, static_cast<std::size_t>(jobs)));
}

// The settings of the run, with the colour key read before any file is written.
std::optional<MatOutput> batchOutput(const MatOutputFlags& flags) {
    std::optional<MatOutput> output = matOutput(flags);
    if (!output) return std::nullopt;
    try {
        output->settings.key = output->key.key();
    } catch (const Error& e) {
        std::cerr << e.what() << '\n';
        return std::nullopt;
    }
    return output;
}

// The 16-bit writer of the batch window, or the 8-bit writer against the target colour map.
Converter converterFor(const BatchRequest& request, const MatOutput& output, std::shared_ptr<const ColourMap> map,
                       DeferredFlush& run) {
    if (!map)
        return [output, &run](const std::string& path) {
            // Debug mode's count would come out of order; its levels are still saved.
            return convertbmptomat(path, output.fit, output.settings, debugLevels(output, false), &run);
        };
    const IndexedMatSettings settings = indexedSettings(output, request.indexed);
    return [output, settings, map, &run](const std::string& path) {
        return convertbmptoindexedmat(path, output.fit, indexedTarget(*map), settings,
                                      output.settings.threadLimit, &run);
    };
}

// Inputs whose MAT another input of the run writes already (x.bmp and x.BMP both give x.mat):
// the first is converted, the others refused, so which one survives is never left to chance.
std::vector<std::string> sameOutputRefusals(const std::vector<std::string>& pictures) {
    std::vector<std::string> outputs;
    for (const std::string& path : pictures) outputs.push_back(changeextgt(path, ".mat"));
    const auto earlier = earlierSameOutput(outputs);
    std::vector<std::string> refusals(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (earlier[i]) refusals[i] = "not converted: " + outputs[i] + " is written from " + pictures[*earlier[i]];
    return refusals;
}

int runBatch(const BatchRequest& request) {
    std::optional<MatOutput> output = batchOutput(request.mat);
    if (!output) return ExitUsage;
    std::shared_ptr<const ColourMap> map;
    if (request.depth == 8) {
        std::optional<ColourMap> loaded = loadTargetColourMapOrReport(request.indexed);
        if (!loaded) return ExitFailure;
        if (!colourMapUsableOrReport(*loaded, indexedSettings(*output, request.indexed).quantise, request.indexed))
            return ExitFailure;
        map = std::make_shared<const ColourMap>(std::move(*loaded));
    }
    std::vector<std::string> bitmaps;
    for (const std::string& path : request.inputs)
        if (isPictureFile(path)) bitmaps.push_back(path);

    const auto start = std::chrono::steady_clock::now();
    std::cout << request.inputs.size() << " File(s) selected to convert\n";
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int workers = workerCount(request.jobs, bitmaps.size(), cores);
    // Files run side by side, so each one's resampling keeps to its share of the cores.
    output->settings.threadLimit = std::max(1, cores / workers);
    int failures = 0;
    DeferredFlush flush;
    {
        Conversions conversions(bitmaps, sameOutputRefusals(bitmaps), converterFor(request, *output, map, flush));
        std::vector<std::jthread> helpers;
        for (int t = 1; t < workers; ++t) helpers.emplace_back([&conversions] { conversions.work(); });
        conversions.work();
        helpers.clear();
        failures = conversions.failures();
    }
    try {
        flush.finish();
    } catch (const Error& e) {
        std::cout.flush();
        std::cerr << "The MAT files could not be written out: " << e.what() << '\n';
        return ExitFailure;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "-Done- " << elapsed.count() << " mS" << std::endl;
    if (failures == 0) return 0;
    std::cerr << failures << " of " << bitmaps.size() << " file(s) not converted\n";
    return ExitFailure;
}

const Registrar batch("batch", "Writes each BMP, JPEG or PNG as a MAT beside it (NAME.png -> NAME.mat)", [](CLI::App& command) {
    auto request = std::make_shared<BatchRequest>();
    command.add_option("PICTURE", request->inputs, "BMP, JPEG (.jpg, .jpeg) or PNG files to convert; other names are skipped")->required();
    command.add_option("-j,--jobs", request->jobs, "Files converted at once (default: one per core)")
        ->check(CLI::NonNegativeNumber);
    addMatOptions(command, request->mat);
    command.add_option("--depth", request->depth, "16: 16-bit MATs (default); 8: 8-bit MATs against a colour map")
        ->check(CLI::IsMember({16, 8}));
    addIndexedOptions(command, request->indexed);
    return std::function<int()>([request] { return runBatch(*request); });
});

}  // namespace

}  // namespace celforge::cli
