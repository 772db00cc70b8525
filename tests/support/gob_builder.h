#pragma once
// Builds GOB/GOO containers in memory from named entries: header, directory, then the entries'
// data back to back. Each deviation a test needs (magic, announced count, header filler,
// junk after names, forced offsets and sizes) is one setter.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "testsupport.h"

namespace celforge::test {

class GobBuilder {
public:
    GobBuilder& add(std::string name, std::vector<std::uint8_t> data) {
        items_.push_back({std::move(name), std::move(data)});
        return *this;
    }
    GobBuilder& magic(std::string m) {
        magic_ = std::move(m);
        return *this;
    }
    // The entry count written in the header, whatever the directory holds.
    GobBuilder& announce(std::int32_t count) {
        announced_ = count;
        announcedSet_ = true;
        return *this;
    }
    // Header bytes 4 to 11, which readers never look at.
    GobBuilder& headerFiller(std::uint32_t a, std::uint32_t b) {
        filler_ = {a, b};
        return *this;
    }
    // Fills each name field after its terminating zero with non-zero junk, as real containers do.
    GobBuilder& junkAfterNames() {
        junk_ = true;
        return *this;
    }
    GobBuilder& forceOffset(std::size_t index, std::int32_t offset) {
        offsets_[index] = offset;
        return *this;
    }
    GobBuilder& forceSize(std::size_t index, std::int32_t size) {
        sizes_[index] = size;
        return *this;
    }

    // Where entry i's data lies in the built file.
    std::uint32_t dataOffset(std::size_t index) const {
        std::uint32_t at = static_cast<std::uint32_t>(16 + 136 * items_.size());
        for (std::size_t i = 0; i < index; ++i) at += static_cast<std::uint32_t>(items_[i].data.size());
        return at;
    }

    std::vector<std::uint8_t> build() const {
        std::vector<std::uint8_t> out(magic_.begin(), magic_.end());
        out.resize(4, 0);
        put(out, filler_.first);
        put(out, filler_.second);
        put(out, static_cast<std::uint32_t>(announcedSet_ ? announced_ : static_cast<std::int32_t>(items_.size())));
        for (std::size_t i = 0; i < items_.size(); ++i) {
            put(out, static_cast<std::uint32_t>(pick(offsets_, i, static_cast<std::int32_t>(dataOffset(i)))));
            put(out, static_cast<std::uint32_t>(pick(sizes_, i, static_cast<std::int32_t>(items_[i].data.size()))));
            std::vector<std::uint8_t> name(128, 0);
            if (junk_)
                for (std::size_t k = items_[i].name.size() + 1; k < name.size(); ++k) name[k] = static_cast<std::uint8_t>('A' + k % 26);
            std::copy_n(items_[i].name.begin(), std::min<std::size_t>(items_[i].name.size(), 128), name.begin());
            out.insert(out.end(), name.begin(), name.end());
        }
        for (const auto& item : items_) out.insert(out.end(), item.data.begin(), item.data.end());
        return out;
    }

    std::string write(const TempDir& dir, const std::string& fileName) const {
        const std::string path = dir.file(fileName);
        writeBytes(path, build());
        return path;
    }

private:
    struct Item {
        std::string name;
        std::vector<std::uint8_t> data;
    };
    static void put(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    static std::int32_t pick(const std::map<std::size_t, std::int32_t>& forced, std::size_t i, std::int32_t otherwise) {
        auto it = forced.find(i);
        return it == forced.end() ? otherwise : it->second;
    }

    std::vector<Item> items_;
    std::string magic_ = "GOB ";
    std::int32_t announced_ = 0;
    bool announcedSet_ = false;
    std::pair<std::uint32_t, std::uint32_t> filler_{0x14, 0x0C};
    bool junk_ = false;
    std::map<std::size_t, std::int32_t> offsets_, sizes_;
};

// The real GOB and GOO containers with their directories, leaving out the sample container that
// is corrupt on purpose (refused whole).
inline std::vector<std::pair<std::filesystem::path, GobListing>> readableRealContainers() {
    std::vector<std::pair<std::filesystem::path, GobListing>> containers;
    for (const std::filesystem::path& file : filesUnder(realdata() / "jk", {".GOB", ".GOO"})) {
        try {
            containers.emplace_back(file, listgobdir(file.string(), GobMagicError));
        } catch (const Error&) {
        }
    }
    return containers;
}

}  // namespace celforge::test
