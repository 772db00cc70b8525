#pragma once
// Interrupting the command line (Ctrl+C, a TERM from a script or service, a closed terminal)
// ends it without leaving a temporary file of a save in flight.

namespace celforge::cli {

// Installs the handler of SIGINT, SIGTERM and SIGHUP: it removes the named temporary files of
// the saves in flight and ends the process with status 128 + the signal's number.
void removeTemporaryFilesOnInterrupt();

}  // namespace celforge::cli
