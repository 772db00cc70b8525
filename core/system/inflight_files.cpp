/*
 * Holds a fixed table of 64 path slots, each moving Free, Filling, Ready and back to Free, so
 * removeAll, which a signal handler may run, unlinks only paths copied in whole. track claims a
 * slot by compare-exchange, so no two threads share one.
 */
#include "core/system/inflight_files.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace celforge {

namespace {

enum SlotState : int { Free = 0, Filling = 1, Ready = 2 };

struct Slot {
    std::atomic<int> state{Free};
    char path[PATH_MAX] = {};
};

// Saves run in a few threads at most; 64 slots cover every save in flight at once.
constexpr int SlotCount = 64;
Slot slots[SlotCount];

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' state");

}  // namespace

int InFlightFiles::track(const std::string& path) noexcept {
    // A path needs room for its terminating zero as well; one that does not fit goes untracked.
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < SlotCount; ++i) {
        int expected = Free;
        if (!slots[i].state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
        slots[i].state.store(Ready);
        return i;
    }
    return -1;
}

void InFlightFiles::untrack(int slot) noexcept {
    if (slot >= 0 && slot < SlotCount) slots[slot].state.store(Free);
}

void InFlightFiles::removeAll() noexcept {
    for (Slot& slot : slots)
        if (slot.state.load() == Ready) ::unlink(slot.path);
}

}  // namespace celforge
