#pragma once
// CELFORGE_ASAN is defined when this build runs under AddressSanitizer, whose shadow memory and
// quarantine change what a test of memory bounds can measure.
#if defined(__SANITIZE_ADDRESS__)
#define CELFORGE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CELFORGE_ASAN 1
#endif
#endif
