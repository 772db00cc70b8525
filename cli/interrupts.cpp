#include "cli/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "core/system/inflight_files.h"

namespace celforge::cli {

namespace {

// Only async-signal-safe calls: unlink through the registry's fixed table, then _exit.
void onInterrupt(int signal) {
    InFlightFiles::removeAll();
    ::_exit(128 + signal);
}

}  // namespace

void removeTemporaryFilesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace celforge::cli
