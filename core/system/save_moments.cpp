/*
 * Pauses a save at a named point when the environment names a report and a resume descriptor;
 * without both numbers, or when the name cannot be written whole, it returns at once.
 */
#include "core/system/save_moments.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace celforge {

void reachSaveMoment(const char* moment) noexcept {
    const char* descriptors = std::getenv("CELFORGE_SAVE_MOMENTS");
    int report = -1, resume = -1;
    if (descriptors == nullptr || std::sscanf(descriptors, "%d,%d", &report, &resume) != 2) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s\n", moment);
    if (length <= 0 || ::write(report, line, static_cast<std::size_t>(length)) != length) return;
    char go = 0;
    // Waits for one byte or the end of input, retrying reads a signal interrupted.
    while (::read(resume, &go, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace celforge
