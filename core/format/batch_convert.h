#pragma once
// One file of a batch conversion, shared by the batch command of the main window and the
// command line's batch.
#include <string>

namespace celforge {

class Host;
struct Options;

// Reads the BMP, JPEG or PNG at path and writes it as a single-texture MAT beside it, under the
// same name with the extension ".mat" (changeextgt), fitted to powers of two when auto-resize is
// on. A picture with alpha keeps it for the writer.
// Gives the path written; raises the reader's or the writer's Error.
std::string convertbmptomat(const std::string& path, const Options& options, Host& host);

}  // namespace celforge
