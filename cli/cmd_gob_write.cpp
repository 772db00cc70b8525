// celforge-cli gob pack DIR -o OUT, gob add CONTAINER FILE... [--as NAME], gob remove CONTAINER
// NAME...: every write goes through the container writer, whole or not at all.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/gob_write.h"
#include "core/format/formats/gob_write.h"
#include "core/system/errors.h"
#include "core/system/fileio.h"

namespace celforge::cli {

namespace {

namespace fs = std::filesystem;

struct GobWriteArgs {
    std::string folder;
    std::string output;
    std::string container;
    std::vector<std::string> files;
    std::optional<std::string> as;
    std::vector<std::string> names;
};

// The games name folders in an entry with "\"; a name typed with "/" means the same.
std::string storedName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// A file given by a path inside the current folder keeps that path as its name ("mat/wall.mat"
// is stored as mat\wall.mat); any other (absolute, or leading out with "..") is stored under its
// file name alone.
std::string entryNameFor(const std::string& file) {
    const fs::path path = fs::path(file).lexically_normal();
    const bool inside = path.is_relative() && !path.empty() && *path.begin() != "..";
    return storedName(inside ? path.generic_string() : path.filename().string());
}

int pack(const GobWriteArgs& args) {
    std::vector<GobSource> sources;
    try {
        sources = gobSourcesInFolder(args.folder, args.output);
    } catch (const Error& e) {
        reportFailure(args.folder, e.what());
        return ExitFailure;
    }
    try {
        writegob(args.output, sources);
    } catch (const Error& e) {
        reportFailure(args.output, e.what());
        return ExitFailure;
    }
    std::cout << "Packed " << sources.size() << " files into " << printable(args.output) << '\n';
    return 0;
}

GobSource sourceFor(const std::string& file, const std::optional<std::string>& as) {
    const InputFile opened(file);  // refuses what is missing, unreadable or no regular file
    return {as ? storedName(*as) : entryNameFor(file), file, 0, opened.size()};
}

void printChanges(const std::vector<GobChange>& changes) {
    for (const GobChange& change : changes) {
        switch (change.kind) {
        case GobChange::Kind::Added: std::cout << "Added " << printable(change.name) << '\n'; break;
        case GobChange::Kind::Replaced:
            std::cout << "Replaced " << printable(change.previous) << " with " << printable(change.name) << '\n';
            break;
        case GobChange::Kind::Removed: std::cout << "Removed " << printable(change.name) << '\n'; break;
        }
    }
}

// Reads the container's entries, changes them and writes the container again; what changed is
// printed only once it is written.
int edit(const std::string& container, const std::function<std::vector<GobChange>(std::vector<GobSource>&)>& change) {
    try {
        std::vector<GobSource> entries = gobSourcesInContainer(container);
        const std::vector<GobChange> changes = change(entries);
        writegob(container, std::move(entries));
        printChanges(changes);
    } catch (const Error& e) {
        reportFailure(container, e.what());
        return ExitFailure;
    }
    return 0;
}

int add(const GobWriteArgs& args) {
    if (args.as && args.files.size() > 1) {
        std::cerr << "--as names one file; " << args.files.size() << " were given\n";
        return ExitUsage;
    }
    std::vector<GobSource> added;
    for (const std::string& file : args.files) {
        try {
            added.push_back(sourceFor(file, args.as));
        } catch (const Error& e) {
            reportFailure(file, e.what());
            return ExitFailure;
        }
    }
    return edit(args.container, [&](std::vector<GobSource>& entries) { return addGobEntries(entries, added); });
}

int remove(const GobWriteArgs& args) {
    std::vector<std::string> names;
    for (const std::string& name : args.names) names.push_back(storedName(name));
    return edit(args.container, [&](std::vector<GobSource>& entries) { return removeGobEntries(entries, names); });
}

}  // namespace

std::function<std::optional<int>()> addGobWriteCommands(CLI::App& gob) {
    auto args = std::make_shared<GobWriteArgs>();
    CLI::App* packing = gob.add_subcommand("pack", "Write a container holding every file under a folder");
    packing->add_option("DIR", args->folder, "The folder; entries are named by their paths in it, e.g. mat\\wall.mat")
        ->required();
    packing->add_option("-o,--output", args->output, "The GOB or GOO file to write")->required();
    CLI::App* adding = gob.add_subcommand("add", "Add files to a container, replacing entries of the same name");
    adding->add_option("CONTAINER", args->container, "The GOB or GOO file")->required();
    adding->add_option("FILE", args->files, "The files to add")->required();
    adding->add_option("--as", args->as, "The entry name for a single file (default: its path, e.g. mat\\wall.mat)");
    CLI::App* removing = gob.add_subcommand("remove", "Remove entries from a container");
    removing->add_option("CONTAINER", args->container, "The GOB or GOO file")->required();
    removing->add_option("NAME", args->names, "The entries' stored names (any letter case)")->required();
    return [args, packing, adding, removing]() -> std::optional<int> {
        if (packing->parsed()) return pack(*args);
        if (adding->parsed()) return add(*args);
        if (removing->parsed()) return remove(*args);
        return std::nullopt;
    };
}

}  // namespace celforge::cli
