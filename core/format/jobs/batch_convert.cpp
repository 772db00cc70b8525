/*
 * Converts a batch of picture files to MATs and logs one line per picture in input order, however
 * many workers run. convertBatch builds a BatchRun, which marks the picture files and precomputes
 * a refusal for each picture whose MAT an earlier one writes; then the calling thread and its
 * helpers all run work(). Each worker claims the next index from an atomic counter and converts it
 * outside the lock. It then stores the outcome and logs under the one mutex, which also serialises
 * every sink call and settings read. Writes go through a shared DeferredFlush, finished only after
 * every worker has joined.
 */
#include "core/format/jobs/batch_convert.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "core/format/formats/picture_file.h"
#include "core/format/jobs/output_names.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

std::string batchOutputPath(const std::string& path) { return changeextgt(path, ".mat"); }

std::vector<Picture> batchCels(const std::string& path, std::optional<Filter> fit, int threadLimit) {
    std::vector<Picture> cels = loadPictureFrames(path);
    for (Picture& cel : cels) {
        // Pictures without alpha are written as 24-bit; those with alpha keep their format.
        if (!cel.hasAlpha()) cel.convertTo(PixelFormat::Bgr24);
        if (fit) cel = fitToPowerOfTwo(std::move(cel), *fit, threadLimit);
    }
    return cels;
}

namespace {

std::uint64_t steadyTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

struct Outcome {
    bool done = false;
    bool saved = false;
    // Pictures get done set with an empty line too, so reportFinished can walk past them without
    // logging or counting them.
    std::string line;  // empty for an input that is no picture
};

// One run: files are taken in input order by each worker; whichever worker finishes the next file
// in input order logs it and every finished file after it, so the lines keep the input's order.
class BatchRun {
public:
    BatchRun(BatchSink& sink, const BatchRequest& request) : sink_(sink), request_(request) {
        const std::size_t count = request.inputs.size();
        outcomes_.resize(count);
        std::vector<std::string> outputs(count);
        for (std::size_t i = 0; i < count; ++i) {
            picture_.push_back(isPictureFile(request.inputs[i]));
            if (picture_.back()) {
                outputs[i] = batchOutputPath(request.inputs[i]);
                ++summary_.pictures;
            }
        }
        // A non-picture's output stays empty, and the emptiness test below keeps such entries from
        // ever being refused.
        const std::vector<std::optional<std::size_t>> earlier = earlierSameOutput(outputs);
        refusals_.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            if (earlier[i] && !outputs[i].empty())
                refusals_[i] = outputs[i] + " is written from " + request.inputs[*earlier[i]];
    }

    BatchSummary summary() const { return summary_; }
    // With several workers, each file's resampling keeps to this many threads.
    void shareCores(int workers) {
        const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
        // Zero leaves each file's own threadLimit alone; e.g. 8 cores and 3 workers give 2 threads
        // each.
        coresEach_ = workers > 1 ? std::max(1, cores / workers) : 0;
    }

    void work() {
        // The atomic post-increment hands each index to exactly one worker; a worker stops once
        // the counter passes the last input.
        for (std::size_t i = next_++; i < outcomes_.size(); i = next_++) {
            Outcome outcome{true, false, {}};
            if (picture_[i]) outcome = convert(i);
            // The outcome is stored and reported under the lock, so only one thread at a time
            // advances reported_ and calls the sink.
            std::lock_guard lock(mutex_);
            outcomes_[i] = std::move(outcome);
            reportFinished();
        }
    }

    DeferredFlush flush;

private:
    Outcome convert(std::size_t i) {
        const std::string& path = request_.inputs[i];
        BatchFileSettings settings;
        {
            std::lock_guard lock(mutex_);
            sink_.converting(static_cast<int>(i));
            // A refused picture returns before its settings are read or its file touched.
            if (!refusals_[i].empty()) return {true, false, "Failed " + path + ": " + refusals_[i]};
            settings = request_.settings();
        }
        if (coresEach_ > 0) settings.mat.threadLimit = coresEach_;
        try {
            return {true, true, "Saved " + write(path, settings)};
        } catch (const std::exception& e) {
            return {true, false, "Failed " + path + ": " + e.what()};
        }
    }

    std::string write(const std::string& path, const BatchFileSettings& settings) {
        const std::string output = batchOutputPath(path);
        if (settings.eightBit) {
            MatWriteSettings written = settings.mat;
            // The 8-bit path reads the key whenever the transparent setting is on, whether or not
            // a cel uses it.
            if (written.transparent && settings.key) written.key = settings.key();
            const std::vector<Picture> cels = batchCels(path, settings.fit, written.threadLimit);
            writeIndexedMat(output, cels, indexedTarget(*settings.eightBit),
                            indexedMatSettings(written, settings.dither, settings.excludeSelfLit), &flush);
            return output;
        }
        std::vector<Picture> cels = batchCels(path, settings.fit, settings.mat.threadLimit);
        MatWriteSettings written = settings.mat;
        // The key is read only when a cel uses it, so a bad key text fails only such files.
        if (settings.key && celsUseKey(cels, written)) written.key = settings.key();
        const MipLevelsMade levels = debugLevels(settings.debugLevels);
        // A single cel goes through encodeMat; several go through encodeMatCels, which is given an
        // empty working picture.
        if (cels.size() == 1) {
            writeFileAtomic(output, encodeMat(cels[0], written, levels), &flush);
        } else {
            Picture work;
            writeFileAtomic(output, encodeMatCels(work, cels, written, levels), &flush);
        }
        return output;
    }

    MipLevelsMade debugLevels(bool debug) {
        if (!debug) return {};
        // The levels are saved outside the lock; only the sink call takes it.
        return [this](const std::vector<Picture>& levels) {
            saveDebugLevels(levels);
            std::lock_guard lock(mutex_);
            sink_.levelsSaved(static_cast<int>(levels.size()));
        };
    }

    void reportFinished() {
        // Lines go out only for a run of finished files from reported_: if file 2 finishes while
        // file 1 is still converting, nothing is logged until file 1 ends, and then both lines are
        // logged in order.
        for (; reported_ < outcomes_.size() && outcomes_[reported_].done; ++reported_) {
            const Outcome& outcome = outcomes_[reported_];
            if (outcome.line.empty()) continue;
            sink_.logLine(outcome.line);
            ++(outcome.saved ? summary_.saved : summary_.failed);
            sink_.reported(summary_.saved + summary_.failed);
        }
    }

    BatchSink& sink_;
    const BatchRequest& request_;
    std::vector<bool> picture_;
    std::vector<std::string> refusals_;
    std::vector<Outcome> outcomes_;
    std::atomic<std::size_t> next_{0};
    std::mutex mutex_;
    std::size_t reported_ = 0;
    int coresEach_ = 0;
    BatchSummary summary_;
};

}  // namespace

BatchSummary convertBatch(BatchSink& sink, const BatchRequest& request) {
    const std::function<std::uint64_t()> ticks = request.ticks ? request.ticks : steadyTicks;
    sink.logLine(std::to_string(request.inputs.size()) + " File(s) selected to convert");
    const std::uint64_t start = ticks();
    BatchRun run(sink, request);
    sink.starting(run.summary().pictures);
    {
        // The pictures count was set in the constructor, so it is final here; e.g. 8 workers asked
        // for 3 pictures run 3, and no pictures still runs one worker on the calling thread.
        const int workers = std::clamp(request.workers, 1, std::max(1, run.summary().pictures));
        run.shareCores(workers);
        std::vector<std::jthread> helpers;
        for (int t = 1; t < workers; ++t) helpers.emplace_back([&run] { run.work(); });
        // The calling thread works too; the jthreads join as this block closes, so the flush below
        // starts only after every write is queued.
        run.work();
    }
    // When finish raises, the error leaves here, before the closing lines are logged.
    run.flush.finish();
    const BatchSummary summary = run.summary();
    sink.logLine(std::to_string(summary.saved) + " saved, " + std::to_string(summary.failed) + " failed");
    sink.logLine("-Done- " + std::to_string(ticks() - start) + " mS");
    return summary;
}

}  // namespace celforge
