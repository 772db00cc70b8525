#pragma once
// The user's settings in memory: string values under the one key, as the registry holds them.
#include <map>
#include <string>

#include "core/forms/options.h"

namespace celforge::test {

class SettingsMap : public SettingsStore {
public:
    std::map<std::string, std::string> values;
    bool openKey(const std::string&) override { return true; }
    void closeKey() override {}
    StoredValue readValue(const std::string& name) override {
        auto it = values.find(name);
        if (it == values.end()) return {};
        return {StoredValue::Type::String, it->second};
    }
    bool writeString(const std::string& name, const std::string& text) override {
        values[name] = text;
        return true;
    }
};

}  // namespace celforge::test
