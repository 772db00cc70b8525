// celforge-cli gob list|extract|export|pack|add|remove: the directory (gob list, --ext to keep
// one kind) and the raw entries (gob extract) of a GOB or GOO container, and the export of its
// MAT entries as BMP or PNG files into a folder, each in its level colour map (gob export, the
// window's export). The writing subcommands (pack, add, remove) live in cmd_gob_write.cpp.
#include <unistd.h>

#include <iostream>
#include <optional>

#include "cli/colour_map_options.h"
#include "cli/commands.h"
#include "cli/gob_write.h"
#include "cli/progress_bar.h"
#include "core/format/formats/gob.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"
#include "core/format/jobs/gob_export.h"
#include "core/system/paths.h"

namespace celforge::cli {

namespace {

// ".mat" and "mat" both mean ".MAT".
std::string wantedExtension(const std::string& text) {
    // Empty text gives "." because the dot test needs a first character, and "mat" becomes ".MAT"
    // by adding the dot.
    const std::string upper = upperAscii(text);
    return !upper.empty() && upper.front() == '.' ? upper : "." + upper;
}

// Without --ext, wanted stays empty and is never used, because the lambda tests extension first
// and lets every entry through.
int listEntries(const std::string& container, const std::optional<std::string>& extension) {
    const std::string wanted = extension ? wantedExtension(*extension) : "";
    try {
        // The visitor returns Visit::Continue for each entry, so the whole directory is walked; an
        // Error thrown part way leaves the lines already printed on standard output.
        readgobdir(container, GobMagicError, [&](const GobEntry& entry) {
            if (!extension || matchesExtension(entry, wanted))
                std::cout << entry.dataOffset << '\t' << entry.dataSize << '\t' << printable(entry.name) << '\n';
            return Visit::Continue;
        });
    } catch (const Error& e) {
        reportFailure(container, e.what());
        return ExitFailure;
    }
    return 0;
}

// The entry's bytes, from its data offset for its data size; data that would run past the end
// of the container is a read beyond its end, not a shorter file.
std::vector<std::uint8_t> entryBytes(InputFile& file, const GobEntry& entry) {
    const std::int64_t offset = entry.dataOffset;
    const std::int64_t size = entry.dataSize;
    // Negative values are refused before the sum is formed. For example, a 1000-byte container
    // with offset 900 and size 200 gives 1100 > 1000, so it throws instead of returning 100 bytes.
    if (offset < 0 || size < 0 || static_cast<std::uint64_t>(offset + size) > file.size())
        throw Error(msg::ReadBeyondEnd);
    // The seek comes first because read takes bytes from the current position; exactly size bytes
    // are asked for.
    file.seek(static_cast<std::uint64_t>(offset));
    return file.read(static_cast<std::size_t>(size));
}

int extractEntry(const std::string& container, const std::string& name, const std::string& output) {
    try {
        InputFile file(container);
        // The search takes the first entry that matchesStoredName accepts. When none matches, the
        // failure is reported against the container, not the output.
        const auto entry = findgobentry(file, GobMagicError, [&](const GobEntry& e) { return matchesStoredName(e, name); });
        if (!entry) {
            reportFailure(container, "no entry stored as " + name);
            return ExitFailure;
        }
        // The bytes are read in full before the output is opened, so an entry that fails the
        // bounds check leaves the output untouched.
        const std::vector<std::uint8_t> bytes = entryBytes(file, *entry);
        try {
            writeFileAtomic(output, bytes);
        } catch (const Error& e) {
            // Only a write failure is reported against the output path, with the entry name added;
            // every other failure names the container.
            reportFailure(output, std::string(e.what()) + " (entry " + name + ")");
            return ExitFailure;
        }
    } catch (const Error& e) {
        reportFailure(container, e.what());
        return ExitFailure;
    }
    return 0;
}

// The export's log on standard output; its progress bar on standard error when that is a terminal.
class PrintingExportSink : public GobExportSink {
public:
    // Each starting call replaces the bar with one sized to the count; the third argument tells it
    // whether standard error is a terminal.
    void starting(int count) override { bar_.emplace(std::cerr, count, ::isatty(STDERR_FILENO) != 0); }
    void exporting(int index) override {
        // index counts from 0, so the bar gets index + 1: the first item shows as 1 of count.
        if (bar_) bar_->update(index + 1);
    }
    void colourMapChosen(const LevelColourMap&) override {}
    void logLine(const std::string& line) override {
        // The bar is cleared before a log line so the line is not printed over the bar's text.
        if (bar_) bar_->clear();
        std::cout << printable(line) << '\n';
    }
    void itemDone() override {}
    void finished() override {}

private:
    std::optional<ProgressBar> bar_;
};

int exportMats(const std::string& container, const std::optional<std::string>& folder, const std::string& format) {
    try {
        // Only ".MAT" entries are listed; their count and names feed request.count and
        // request.itemAt.
        const GobListing mats = listgobentries(container, gobMagicErrorFor(container), ".MAT");
        PrintingExportSink sink;
        GobExportRequest request;
        request.container = container;
        request.folder = folder ? *folder : exportFolder(container);
        // Any format other than "png" gives BMP; the --format check allows only bmp or png.
        request.png = format == "png";
        request.gameColourMaps = detectedGameColourMaps(container);
        request.count = static_cast<int>(mats.entries.size());
        // The lambda holds mats by reference, so it is valid only while exportgobmats runs inside
        // this try block; i ranges from 0 to count - 1.
        request.itemAt = [&](int i) { return std::optional<std::string>(mats.entries[static_cast<std::size_t>(i)].name); };
        const GobExportSummary summary = exportgobmats(sink, request);
        // Any skipped entry makes the status a failure, reported as, for example, "2 of 10 MAT
        // entries skipped, 8 saved".
        if (summary.skipped == 0) return 0;
        reportFailure(container, std::to_string(summary.skipped) + " of " + std::to_string(request.count) +
                                     " MAT entries skipped, " + std::to_string(summary.saved) + " saved");
    } catch (const OutputError& e) {
        reportFailure(e.output(), std::string(e.what()) + " (entry " + e.entry() + ")");
    } catch (const Error& e) {
        reportFailure(container, e.what());
    }
    return ExitFailure;
}

// The subcommands share this one struct; each fills only the fields its own options name.
struct GobArgs {
    std::string container;
    std::optional<std::string> extension;
    std::string name;
    std::string output;
    std::optional<std::string> folder;
    std::string format = "bmp";
};

}  // namespace

Run gobCommand(CLI::App& command) {
    auto args = std::make_shared<GobArgs>();
    command.require_subcommand(1);
    CLI::App* list = command.add_subcommand("list", "One line per entry: data offset, data size, stored name");
    list->add_option("CONTAINER", args->container, "The GOB or GOO file")->required();
    list->add_option("--ext", args->extension, "Only entries with this extension (any letter case), e.g. .MAT");
    CLI::App* extract = command.add_subcommand("extract", "Write the raw bytes of one entry");
    extract->add_option("CONTAINER", args->container, "The GOB or GOO file")->required();
    extract->add_option("NAME", args->name, "The entry's stored name, exactly")->required();
    extract->add_option("-o,--output", args->output, "The file to write")->required();
    CLI::App* exportAll = command.add_subcommand("export", "Write every MAT entry as a BMP or PNG file");
    exportAll->add_option("CONTAINER", args->container, "The GOB or GOO file")->required();
    exportAll->add_option("-o,--output", args->folder,
                          "The folder to write into (default: beside the container, named after it)");
    exportAll->add_option("--format", args->format, "bmp (default) or png")->check(CLI::IsMember({"bmp", "png"}));
    // The returned runner handles pack, add and remove, and gives nullopt when none of them was
    // parsed.
    auto writing = addGobWriteCommands(command);
    return [args, list, exportAll, writing] {
        if (const auto status = writing()) return *status;
        if (list->parsed()) return listEntries(args->container, args->extension);
        if (exportAll->parsed()) return exportMats(args->container, args->folder, args->format);
        // require_subcommand(1) guarantees one subcommand, so extract is what is left once the
        // others are ruled out.
        return extractEntry(args->container, args->name, args->output);
    };
}

}  // namespace celforge::cli
