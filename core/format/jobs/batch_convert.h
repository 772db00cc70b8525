#pragma once
// The batch conversion: many pictures, each written as a MAT beside it, with one log. The main
// window's batch and the command line's batch both run it, so their files and their logs are
// the same; they only gather the settings and show what the sink is told.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat_write.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/pixels/picture.h"
#include "core/format/resample/resample.h"
#include "core/system/fileio.h"

namespace celforge {

// The MAT a batch writes for a picture file: beside it, under the same name with the extension
// ".mat" (changeextgt).
std::string batchOutputPath(const std::string& path);

// Every frame of an animated GIF (one picture for any other file) as a batch writes them:
// 24-bit, or kept with its alpha, and fitted to powers of two with `fit` unless none is given.
// Raises the reader's Error.
std::vector<Picture> batchCels(const std::string& path, std::optional<Filter> fit, int threadLimit = 0);

// What one file of a batch is written with, read when the file's turn comes.
struct BatchFileSettings {
    std::optional<Filter> fit;  // the power-of-two fit, or none
    // The 16-bit writer's settings; with `key` given, the key in them is replaced by what `key`
    // reads, and only when a cel uses the key (its text may be bad: then that file fails).
    MatWriteSettings mat;
    std::function<ColourKey()> key;
    // Debug mode: each mip level saved as "Celforge_debug_miptest<k>.bmp" in the current folder,
    // and the sink told how many.
    bool debugLevels = false;
    // When given, 8-bit MATs against this colour map (indexedMatSettings of `mat`), else 16-bit.
    std::shared_ptr<const ColourMap> eightBit;
    bool dither = false;
    bool excludeSelfLit = true;
};

struct BatchRequest {
    // Every name selected; those isPictureFile refuses are counted and skipped without a line.
    std::vector<std::string> inputs;
    // Called as each file's turn comes (after the sink's `converting`), so a change made between
    // files applies to the rest.
    std::function<BatchFileSettings()> settings;
    // Files converted at once. With 1 every file, and every call of the sink, is on the calling
    // thread in input order; with more, files are read and written side by side and the sink is
    // called from the workers, one call at a time, its lines still in input order. Workers
    // beyond the number of pictures are not started, and while several run, each file's
    // resampling keeps to their share of the processor's cores.
    int workers = 1;
    // Milliseconds since any fixed moment, read once at the start and once at the end for the
    // "-Done-" line; a steady clock when not given.
    std::function<std::uint64_t()> ticks;
};

// What a batch tells whoever follows it, in this order: starting, then for each picture
// converting and its log line (with levelsSaved in debug mode), then the closing lines.
class BatchSink {
public:
    virtual ~BatchSink() = default;
    // The pictures among the inputs: the number of lines "Saved" or "Failed" to come.
    virtual void starting(int pictures) { (void)pictures; }
    // Before input `index` (among all inputs) is converted: the window lets its events run here.
    virtual void converting(int index) { (void)index; }
    // "N File(s) selected to convert", then "Saved <mat>" or "Failed <picture>: <reason>" for each
    // picture, then "N saved, M failed" and "-Done- T mS".
    virtual void logLine(const std::string& line) = 0;
    // After a picture's line: how many pictures have their line.
    virtual void reported(int done) { (void)done; }
    // Debug mode: a texture's mip levels were saved, `count` of them.
    virtual void levelsSaved(int count) { (void)count; }
};

struct BatchSummary {
    int pictures = 0;
    int saved = 0;
    int failed = 0;
};

// Writes each picture of the inputs as a MAT at batchOutputPath, logging its line through the
// sink. A picture whose MAT an earlier one writes already (x.bmp and x.BMP both give x.mat) is
// refused with "Failed <picture>: <mat> is written from <earlier>", so which one survives is
// never left to chance; a picture that cannot be read or written fails with the reader's or
// writer's reason; either way the run goes on. The new files are flushed together before the
// closing lines; when that fails its Error is raised and the log has no closing lines.
BatchSummary convertBatch(BatchSink& sink, const BatchRequest& request);

}  // namespace celforge
