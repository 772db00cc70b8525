#pragma once
// Named temporary files in flight: the saves that have a name on disk for a moment register it
// here, so that a signal handler can remove them before the process dies. The removal is
// async-signal-safe: a fixed table of slots, no allocation, no lock.
#include <string>

namespace celforge {

class InFlightFiles {
public:
    // Registers a path; gives its slot, or -1 when the table is full (the path is then not
    // removed on a signal, which loses nothing but tidiness).
    static int track(const std::string& path) noexcept;
    static void untrack(int slot) noexcept;
    // Removes every registered file. Safe to call from a signal handler.
    static void removeAll() noexcept;
};

// Keeps one path registered for its lifetime.
class TrackedPath {
public:
    explicit TrackedPath(const std::string& path) noexcept : slot_(InFlightFiles::track(path)) {}
    ~TrackedPath() { InFlightFiles::untrack(slot_); }
    TrackedPath(const TrackedPath&) = delete;
    TrackedPath& operator=(const TrackedPath&) = delete;

private:
    int slot_;
};

}  // namespace celforge
