#pragma once
// What the main window remembers between runs besides the options: the files opened last (the
// File menu's "Recent Files") and the folder its file dialogs used last.
#include <string>
#include <vector>

namespace celforge {

class SettingsStore;

inline constexpr int RecentFileCount = 8;
// RECENT_1 (the latest) to RECENT_8, and LAST_FOLDER, beside the options' flags.
inline constexpr const char* ValueRecentPrefix = "RECENT_";
inline constexpr const char* ValueLastFolder = "LAST_FOLDER";

// The path first, without its earlier place in the list, and no more than the last eight.
void putFirst(std::vector<std::string>& recent, const std::string& path);

// The stored list, empty values passed over; nothing when the key cannot be opened.
std::vector<std::string> readRecentFiles(SettingsStore& store);
// All eight values, empty ones for a shorter list, so a file taken off stays off.
void writeRecentFiles(SettingsStore& store, const std::vector<std::string>& recent);

std::string readLastFolder(SettingsStore& store);
void writeLastFolder(SettingsStore& store, const std::string& folder);

}  // namespace celforge
