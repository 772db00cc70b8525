#include "core/format/batch_convert.h"

#include <utility>

#include "core/format/picture_file.h"
#include "core/format/mat_write.h"
#include "core/forms/options.h"
#include "core/system/paths.h"
#include "core/format/resample.h"

namespace celforge {

std::string convertbmptomat(const std::string& path, const Options& options, Host& host) {
    Picture picture = loadPictureFile(path);
    if (!picture.hasAlpha()) picture.convertTo(PixelFormat::Bgr24);
    const std::string output = changeextgt(path, ".mat");
    if (options.CheckBox2) picture = fitpow2(std::move(picture), options);
    writemat(picture, output, options, host);
    return output;
}

}  // namespace celforge
