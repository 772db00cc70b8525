#pragma once
// The options window's controls turned into the format library's settings, and the writers,
// fit and mask as the windows call them: the boxes of the colour key are read only when the key
// is used, debug mode saves each mip level beside the program and says how many were made.
#include <optional>
#include <string>
#include <vector>

#include "core/format/formats/mat_write.h"
#include "core/format/jobs/batch_convert.h"
#include "core/format/resample/resample.h"
#include "core/forms/options.h"
#include "core/system/fileio.h"

namespace celforge {

class Host;

// "Resize Quality:" (TrackBar2), held within the table.
Filter resizeFilter(const Options& options);
// The batch's fit to powers of two: resizeFilter when CheckBox2 asks for it, else none.
std::optional<Filter> batchFit(const Options& options);
// CheckBox3, CheckBox1, TrackBar1 and, when withKey, the colour key boxes (raising their
// integer error).
MatWriteSettings matWriteSettings(const Options& options, bool withKey);
// In debug mode: each level saved as "Celforge_debug_miptest<k-1>.bmp" in the current folder
// and the count reported through the host; else nothing.
MipLevelsMade debugLevels(const Options& options, Host& host);

// The fit with the "Resize Quality:" filter.
Picture fitToPowerOfTwo(Picture picture, const Options& options);
void write1555(Picture& picture, ByteWriter& stream, const Options& options);

// The window's MAT save: encodeMat and encodeMatCels with the options, written through
// writeFileAtomic; the picture ends as the writer left it (see encodeMat).
void saveMat(Picture& picture, const std::string& FileName, const Options& options, Host& host,
             DeferredFlush* run = nullptr);
void saveMatCels(Picture& picture, const std::vector<Picture>& cels, const std::string& FileName,
                 const Options& options, Host& host);

// Brings the picture to 24-bit in place (its appearance does not change) unless its own alpha
// makes the mask, and returns the mask. Raises the boxes' integer error when the key is used
// and the picture has any pixel.
Picture alphaMask(Picture& picture, const Options& options);

// One file of the window's batch with these options: the fit, the writer's settings with the key
// boxes read only when a cel uses the key, debug mode, and with "Batch writes 8-bit MATs" 8-bit
// MATs against the colour map.
BatchFileSettings batchFileSettings(const Options& options, const ColourMap& colourMap);

}  // namespace celforge
