/*
 * Converts one picture file to a MAT beside it. batchPicture loads the picture and fits it when
 * asked, batchOutputPath names the output, and either the ordinary or the indexed MAT writer
 * produces the file.
 */
#include "core/format/batch_convert.h"

#include <utility>

#include "core/format/picture_file.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

std::string batchOutputPath(const std::string& path) { return changeextgt(path, ".mat"); }

Picture batchPicture(const std::string& path, std::optional<Filter> fit, int threadLimit) {
    Picture picture = loadPictureFile(path);
    // Pictures with alpha keep their format so the writer can use the alpha; all others become
    // 24-bit.
    if (!picture.hasAlpha()) picture.convertTo(PixelFormat::Bgr24);
    if (fit) picture = fitToPowerOfTwo(std::move(picture), *fit, threadLimit);
    return picture;
}

std::string convertbmptomat(const std::string& path, std::optional<Filter> fit, const MatWriteSettings& settings,
                            const MipLevelsMade& levelsMade) {
    Picture picture = batchPicture(path, fit, settings.threadLimit);
    const std::string output = batchOutputPath(path);
    // The whole MAT is encoded in memory first and then written in one atomic step.
    writeFileAtomic(output, encodeMat(picture, settings, levelsMade));
    return output;
}

std::string convertbmptoindexedmat(const std::string& path, std::optional<Filter> fit, const IndexedTarget& target,
                                   const IndexedMatSettings& settings, int threadLimit) {
    const std::string output = batchOutputPath(path);
    // The indexed writer takes a list, here of exactly one picture.
    writeIndexedMat(output, {batchPicture(path, fit, threadLimit)}, target, settings);
    return output;
}

}  // namespace celforge
