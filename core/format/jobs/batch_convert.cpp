#include "core/format/jobs/batch_convert.h"

#include <utility>

#include "core/format/formats/picture_file.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

std::string batchOutputPath(const std::string& path) { return changeextgt(path, ".mat"); }

namespace {

Picture asBatchWrites(Picture picture, std::optional<Filter> fit, int threadLimit) {
    if (!picture.hasAlpha()) picture.convertTo(PixelFormat::Bgr24);
    if (fit) picture = fitToPowerOfTwo(std::move(picture), *fit, threadLimit);
    return picture;
}

}  // namespace

Picture batchPicture(const std::string& path, std::optional<Filter> fit, int threadLimit) {
    return asBatchWrites(loadPictureFile(path), fit, threadLimit);
}

std::vector<Picture> batchCels(const std::string& path, std::optional<Filter> fit, int threadLimit) {
    std::vector<Picture> cels = loadPictureFrames(path);
    for (Picture& cel : cels) cel = asBatchWrites(std::move(cel), fit, threadLimit);
    return cels;
}

std::string convertbmptomat(const std::string& path, std::optional<Filter> fit, const MatWriteSettings& settings,
                            const MipLevelsMade& levelsMade, DeferredFlush* run) {
    std::vector<Picture> cels = batchCels(path, fit, settings.threadLimit);
    const std::string output = batchOutputPath(path);
    if (cels.size() == 1) {
        writeFileAtomic(output, encodeMat(cels[0], settings, levelsMade), run);
    } else {
        Picture work;
        writeFileAtomic(output, encodeMatCels(work, cels, settings, levelsMade), run);
    }
    return output;
}

std::string convertbmptoindexedmat(const std::string& path, std::optional<Filter> fit, const IndexedTarget& target,
                                   const IndexedMatSettings& settings, int threadLimit, DeferredFlush* run) {
    const std::string output = batchOutputPath(path);
    writeIndexedMat(output, batchCels(path, fit, threadLimit), target, settings, run);
    return output;
}

}  // namespace celforge
