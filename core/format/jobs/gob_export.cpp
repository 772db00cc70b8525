#include "core/format/jobs/gob_export.h"

#include <array>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/format/formats/bmp.h"
#include "core/format/formats/colour_map.h"
#include "core/format/formats/gob.h"
#include "core/format/jobs/level_colour_map.h"
#include "core/format/formats/picture_file.h"
#include "core/system/errors.h"
#include "core/format/jobs/output_names.h"
#include "core/system/fileio.h"
#include "core/system/paths.h"

namespace celforge {

namespace {

// Names that open a device instead of a file on Windows, whatever extension follows them.
bool isReservedDeviceName(const std::string& fileName) {
    std::string stem = upperAscii(fileName.substr(0, fileName.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (std::string_view name : plain)
        if (stem == name) return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0' && stem[3] <= '9';
}

bool hasControlCharacter(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

bool isDotName(const std::string& name) { return name.empty() || name == "." || name == ".."; }

}  // namespace

std::optional<std::string> exportFileName(const std::string& storedName, const std::string& extension) {
    if (isDotName(filenamegt(storedName))) return std::nullopt;
    const std::string name = filenamegt(changeextgt(storedName, extension));
    // The bare name holds no separator by construction; what is left could still name the
    // folder itself, its parent, or a device.
    for (char c : name)
        if (isSeparator(c)) return std::nullopt;
    if (isDotName(name) || hasControlCharacter(name) || isReservedDeviceName(name)) return std::nullopt;
    return name;
}

std::string exportFolder(const std::string& containerPath) {
    return folderPart(containerPath) + exportFolderName(filenamegt(changeextgt(containerPath, "")));
}

std::string exportFolderName(const std::string& stem) {
    if (stem.find_first_not_of(". ") != std::string::npos) return stem;
    // "...gob", ".gob", "..gob": the stem would name the parent folder or the container's own.
    return "export";
}

namespace {

// The container's directory, read once, with the two lookups the export makes. A directory that
// ends before the count its header announces keeps the entries that are there; a lookup that
// finds nothing among them fails as the walk itself would have.
class DirectoryIndex {
public:
    explicit DirectoryIndex(const std::string& container) {
        bool headerRead = false;
        try {
            readgobdir(
                container, gobMagicErrorFor(container),
                [&](const GobEntry& entry) {
                    byStoredName_.try_emplace(entry.name, entries_.size());
                    byBareName_.try_emplace(fileNamePart(entry.name), entries_.size());
                    entries_.push_back(entry);
                    return Visit::Continue;
                },
                [&](const GobHeader&) { headerRead = true; });
        } catch (const Error& e) {
            if (!headerRead) throw;
            cutShort_ = e.what();
        }
    }

    const GobEntry* byStoredName(const std::string& name) const { return find(byStoredName_, name); }
    const GobEntry* byBareName(const std::string& name) const { return find(byBareName_, name); }

private:
    using Lookup = std::unordered_map<std::string, std::size_t>;
    const GobEntry* find(const Lookup& lookup, const std::string& name) const {
        const auto it = lookup.find(name);
        if (it != lookup.end()) return &entries_[it->second];
        if (cutShort_) throw Error(*cutShort_);
        return nullptr;
    }

    std::vector<GobEntry> entries_;
    Lookup byStoredName_;
    Lookup byBareName_;
    std::optional<std::string> cutShort_;
};

// One export run: the directory and the colour maps chosen so far (each read once).
class Exporter {
public:
    Exporter(GobExportSink& sink, const GobExportRequest& request, DeferredFlush& flush)
        : sink_(sink), request_(request), flush_(flush), game_(request.gameColourMaps) {}

    // An entry that cannot be read or written is logged with its reason and the run goes on.
    void exportItem(const std::string& storedName) {
        try {
            exportEntry(storedName);
        } catch (const OutputError& e) {
            skip(storedName, e.output() + ": " + e.what());
        } catch (const Error& e) {
            skip(storedName, e.what());
        }
    }

    const GobExportSummary& summary() const { return summary_; }

private:
    void skip(const std::string& storedName, const std::string& reason) {
        sink_.logLine("Skipped " + storedName + ": " + reason);
        ++summary_.skipped;
    }

    void exportEntry(const std::string& storedName) {
        const LevelColourMap& colours = colourMapFor(choosecmp(storedName, request_.container));
        sink_.colourMapChosen(colours);
        const GobEntry* entry = directory().byStoredName(storedName);
        const std::optional<std::string> fileName = exportFileName(storedName, request_.png ? ".PNG" : ".BMP");
        if (!entry || !fileName) return skip(storedName, entry ? "no safe file name" : "not in the container");
        Picture texture = readTexture(*entry, colours.map.palette);
        const std::string name = names_.claim(*fileName);
        if (name != *fileName) sink_.logLine("Renamed " + storedName + " to " + name + ": " + *fileName + " is taken");
        const std::string path = joinPath(request_.folder, name);
        try {
            savePictureFile(texture, path, &flush_);
        } catch (const Error& e) {
            throw OutputError(e.what(), path, storedName);
        }
        ++summary_.saved;
        sink_.logLine("Saved " + path + " cmp:" + colours.label);
    }


    const DirectoryIndex& directory() {
        if (!directory_) directory_.emplace(request_.container);
        return *directory_;
    }

    const LevelColourMap& colourMapFor(const std::string& cmp) {
        auto cached = colourMaps_.find(cmp);
        if (cached == colourMaps_.end())
            cached = colourMaps_.emplace(cmp, chooseLevelColourMap(cmp, ownColourMap(cmp), game_)).first;
        return cached->second;
    }

    std::optional<ColourMap> ownColourMap(const std::string& cmp) {
        const GobEntry* entry = directory().byBareName(cmp);
        if (!entry) return std::nullopt;
        InputFile file(request_.container);
        return readgobcmpentry(file, *entry);
    }

    // The container is open only while one texture is read, never while events are processed.
    Picture readTexture(const GobEntry& entry, const Palette768& palette) {
        InputFile file(request_.container);
        return readgobmatentry(file, entry, palette).picture;
    }

    GobExportSink& sink_;
    const GobExportRequest& request_;
    DeferredFlush& flush_;  // the run's: every BMP is flushed with the others at the end
    GameColourMaps game_;
    std::optional<DirectoryIndex> directory_;
    std::map<std::string, LevelColourMap> colourMaps_;
    ExportNames names_;
    GobExportSummary summary_;
};

}  // namespace

GobExportSummary exportgobmats(GobExportSink& sink, const GobExportRequest& request) {
    sink.starting(request.count);
    DeferredFlush flush;
    // A folder that exists already, or cannot be made, shows at the first save.
    std::error_code ignored;
    std::filesystem::create_directory(request.folder, ignored);
    Exporter exporter(sink, request, flush);
    for (int i = 0; i < request.count; ++i) {
        sink.exporting(i);
        const std::optional<std::string> storedName = request.itemAt(i);
        if (!storedName) throw Error("List index out of bounds (" + std::to_string(i) + ")");
        exporter.exportItem(*storedName);
        sink.itemDone();
    }
    flush.finish();
    sink.logLine("-Done-");
    sink.finished();
    return exporter.summary();
}

}  // namespace celforge
