#pragma once
// One file of a batch conversion, shared by the batch command of the main window and the
// command line's batch.
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/mat_write.h"
#include "core/format/formats/mat_write8.h"
#include "core/format/pixels/picture.h"
#include "core/format/resample/resample.h"
#include "core/system/fileio.h"

namespace celforge {

// The MAT a batch writes for a picture file: beside it, under the same name with the extension
// ".mat" (changeextgt).
std::string batchOutputPath(const std::string& path);

// The BMP, JPEG or PNG at path as a batch writes it: 24-bit, or kept with its alpha, and fitted
// to powers of two with `fit` unless none is given. Raises the reader's Error.
Picture batchPicture(const std::string& path, std::optional<Filter> fit, int threadLimit = 0);
// The same for every frame of an animated GIF (one picture for any other file): the cels a batch
// writes.
std::vector<Picture> batchCels(const std::string& path, std::optional<Filter> fit, int threadLimit = 0);

// batchCels written as a MAT (one texture, or one per GIF frame) at batchOutputPath. Gives the path written;
// raises the reader's or the writer's Error.
std::string convertbmptomat(const std::string& path, std::optional<Filter> fit, const MatWriteSettings& settings,
                            const MipLevelsMade& levelsMade = {}, DeferredFlush* run = nullptr);

// batchCels written as an 8-bit MAT against the target colour map at
// batchOutputPath. Gives
// the path written; raises the reader's or the writer's Error. The window's batch and the
// command line's both write through it, so their files are the same.
std::string convertbmptoindexedmat(const std::string& path, std::optional<Filter> fit, const IndexedTarget& target,
                                   const IndexedMatSettings& settings, int threadLimit = 0, DeferredFlush* run = nullptr);

}  // namespace celforge
