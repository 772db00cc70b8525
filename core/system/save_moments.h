#pragma once
// The moments of a save worth interrupting, for the tests that interrupt one. When the
// environment variable CELFORGE_SAVE_MOMENTS holds two descriptor numbers "W,R" that the test
// passed down, each moment writes its name and a newline to W and then waits for one byte (or
// the end) on R before the program goes on. The test so stops the writer exactly where it wants
// and sends its signal there, however slow the machine is. Without the variable a moment costs
// one look at the environment.
namespace celforge {

namespace moment {
inline constexpr const char* Started = "started";                    // the command line's main, before its signal handlers
inline constexpr const char* HandlersInstalled = "handlers installed";
inline constexpr const char* TemporaryOpen = "temporary open";       // a save's temporary file exists, empty
inline constexpr const char* HalfWritten = "half written";
inline constexpr const char* AboutToRename = "about to rename";      // written and flushed, not yet given its name
}  // namespace moment

void reachSaveMoment(const char* moment) noexcept;

}  // namespace celforge
