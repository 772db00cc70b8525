/*
 * Keeps the recent-file list and the last folder as named values in the settings store. Each call
 * holds an OpenSettingsKey for its own length.
 */
#include "core/forms/recent_files.h"

#include <algorithm>

#include "core/forms/options.h"

// A key that cannot be opened reads as empty and is not written: remembering is no reason to
// stop a command.
namespace celforge {

namespace {

// Positions count from 0 but the value names count from 1, so i = 0 reads and writes RECENT_1.
std::string recentValue(int i) { return ValueRecentPrefix + std::to_string(i + 1); }

}  // namespace

void putFirst(std::vector<std::string>& recent, const std::string& path) {
    // Every earlier copy of the path is removed, so it appears once; with eight entries and a new
    // path the list grows to nine, and the resize drops the oldest.
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > static_cast<std::size_t>(RecentFileCount)) recent.resize(RecentFileCount);
}

std::vector<std::string> readRecentFiles(SettingsStore& store) {
    OpenSettingsKey key(store);
    std::vector<std::string> recent;
    if (!key.isOpen()) return recent;
    for (int i = 0; i < RecentFileCount; ++i) {
        const std::string path = key.text(recentValue(i));
        // Empty and repeated values are skipped, so if RECENT_2 is empty then RECENT_3 becomes the
        // second entry.
        if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end()) recent.push_back(path);
    }
    return recent;
}

void writeRecentFiles(SettingsStore& store, const std::vector<std::string>& recent) {
    OpenSettingsKey key(store);
    if (!key.isOpen()) return;
    for (int i = 0; i < RecentFileCount; ++i)
        store.writeString(recentValue(i), static_cast<std::size_t>(i) < recent.size() ? recent[static_cast<std::size_t>(i)] : "");
}

std::string readLastFolder(SettingsStore& store) {
    OpenSettingsKey key(store);
    return key.text(ValueLastFolder);
}

void writeLastFolder(SettingsStore& store, const std::string& folder) {
    OpenSettingsKey key(store);
    if (key.isOpen()) store.writeString(ValueLastFolder, folder);
}

}  // namespace celforge
