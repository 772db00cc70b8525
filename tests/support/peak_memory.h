#pragma once
// Peak memory of a read: the read runs in a child process, whose growth of peak resident memory
// is measured from the kernel's own high-water mark (/proc/self/status VmHWM after resetting
// it), which sees every allocation, libraries' included, and works the same under
// AddressSanitizer. Outside ASan the child's address space is also capped, so a reader that
// tries a huge allocation fails fast instead of filling the machine; under ASan the allocator's
// own size cap does the same.
#include <functional>
#include <string>

#include "sanitizer.h"

namespace celforge::test {

#ifdef CELFORGE_ASAN
// AddressSanitizer writes a shadow byte for every eight bytes of an allocation it hands out, touched
// or not: the 15000 x 15000 RGBA picture a damaged PNG is refused into, allocated but never
// written, costs 110 MiB of shadow there and nothing in a normal build, which keeps the tight bound.
inline constexpr long PeakLimitKiB = 64 * 1024 + 15000L * 15000 * 4 / 8 / 1024;
#else
inline constexpr long PeakLimitKiB = 64 * 1024;
#endif

struct ReadOutcome {
    std::string result;  // the Error's text, "no error", or what else happened
    long peakKiB = -1;   // growth of the peak resident memory during the read
};

// Runs `read` in a child process and reports its outcome and peak memory growth.
ReadOutcome readInChild(const std::function<void()>& read);

// Expects the read to end with `expected` (an Error's text, or "no error") within PeakLimitKiB.
void expectCleanRefusal(const std::function<void()>& read, const std::string& expected);

}  // namespace celforge::test
