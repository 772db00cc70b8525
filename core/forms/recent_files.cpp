#include "core/forms/recent_files.h"

#include <algorithm>

#include "core/forms/options.h"

namespace celforge {

namespace {

std::string recentValue(int i) { return ValueRecentPrefix + std::to_string(i + 1); }

// Opens the key for one use and closes it on every way out; a key that cannot be opened
// reads as empty and is not written, since remembering is no reason to stop a command.
class StoreKey {
public:
    explicit StoreKey(SettingsStore& store) : store_(store), open_(store.openKey(SettingsKey)) {}
    ~StoreKey() {
        if (open_) store_.closeKey();
    }
    StoreKey(const StoreKey&) = delete;
    StoreKey& operator=(const StoreKey&) = delete;
    bool open() const { return open_; }
    std::string text(const std::string& name) {
        const StoredValue value = store_.readValue(name);
        return value.type == StoredValue::Type::String ? value.text : std::string();
    }
    void write(const std::string& name, const std::string& text) { store_.writeString(name, text); }

private:
    SettingsStore& store_;
    bool open_;
};

}  // namespace

void putFirst(std::vector<std::string>& recent, const std::string& path) {
    recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    recent.insert(recent.begin(), path);
    if (recent.size() > static_cast<std::size_t>(RecentFileCount)) recent.resize(RecentFileCount);
}

std::vector<std::string> readRecentFiles(SettingsStore& store) {
    StoreKey key(store);
    std::vector<std::string> recent;
    if (!key.open()) return recent;
    for (int i = 0; i < RecentFileCount; ++i) {
        const std::string path = key.text(recentValue(i));
        if (!path.empty() && std::find(recent.begin(), recent.end(), path) == recent.end()) recent.push_back(path);
    }
    return recent;
}

void writeRecentFiles(SettingsStore& store, const std::vector<std::string>& recent) {
    StoreKey key(store);
    if (!key.open()) return;
    for (int i = 0; i < RecentFileCount; ++i)
        key.write(recentValue(i), static_cast<std::size_t>(i) < recent.size() ? recent[static_cast<std::size_t>(i)] : "");
}

std::string readLastFolder(SettingsStore& store) {
    StoreKey key(store);
    return key.open() ? key.text(ValueLastFolder) : std::string();
}

void writeLastFolder(SettingsStore& store, const std::string& folder) {
    StoreKey key(store);
    if (key.open()) key.write(ValueLastFolder, folder);
}

}  // namespace celforge
