#pragma once
// Exporting the MAT entries of a container as BMP files into one folder: each texture with its
// level colour map, one log line per file. The directory is read once, and each colour map once
// per run, so the work grows linearly with the number of entries.
#include <functional>
#include <optional>
#include <string>

#include "core/format/formats/colour_map.h"
#include "core/format/jobs/level_colour_map.h"

namespace celforge {

// The output file's name for a stored entry name: its bare file name ("\", "/", ":" and the
// first ">" separate folders) with its extension replaced by `extension`. Empty when no safe name
// inside the output folder remains: an empty bare name, "." or "..", control characters, or a
// name Windows reserves for a device (CON, NUL, COM1, ...).
std::optional<std::string> exportFileName(const std::string& storedName, const std::string& extension = ".BMP");

// The folder beside the container named after it: C:\Games\Resource\res2.gob gives
// C:\Games\Resource\res2. A name that would leave only dots and blanks (".gob", "..gob",
// "...gob": the container's own folder or its parent) gives the folder "export" beside it.
std::string exportFolder(const std::string& containerPath);
// The folder's name for a container's name without its extension.
std::string exportFolderName(const std::string& stem);

struct GobExportRequest {
    std::string container;
    std::string folder;  // created when missing
    bool png = false;    // PNG files (8-bit textures as palette PNGs) instead of BMP
    // The number of items when the run starts (the progress bar's maximum).
    int count = 0;
    // The stored name of item i, read at each step, so a list changed meanwhile changes the run.
    std::function<std::optional<std::string>(int index)> itemAt;
    // The game's resource container (see gameColourMapSource) whose colour maps stand in for
    // those the container lacks; empty when no game is installed. Each texture's colours follow
    // from its own name alone, so the window and the command line give the same files.
    std::string gameColourMaps;
};

// What an export run tells whoever follows it, in this order: starting, then for each item
// exporting, colourMapChosen, its log line and itemDone, then the line "-Done-" and finished.
class GobExportSink {
public:
    virtual ~GobExportSink() = default;
    virtual void starting(int count) = 0;
    virtual void exporting(int index) = 0;
    // The colours the item's texture is decoded with, chosen before it is read, and the name
    // of the map they come from as the log gives it.
    virtual void colourMapChosen(const LevelColourMap& colours) = 0;
    virtual void logLine(const std::string& line) = 0;
    // Between items: the windows let their events run here.
    virtual void itemDone() = 0;
    virtual void finished() = 0;
};

// Writes one BMP per item into the folder, in the texture's own pixel format, logging
// "Saved <path> cmp:<colour map>" for each (the map really used, as LevelColourMap labels it) and "-Done-" at the end. Two entries whose file names
// meet keep both: the later is numbered ("wall~2.BMP") with a "Renamed" line. New files are
// flushed together before "-Done-". An entry that cannot be read (damaged, not a MAT) or written
// (its name taken by a folder) gets the line "Skipped <entry>: <reason>" and the run goes on;
// only an error of the run itself (the list changed under it, the flush) ends it, without
// "-Done-" and finished.
struct GobExportSummary {
    int saved = 0;
    int skipped = 0;  // no safe file name, not in the container, or failed to read or write
};
GobExportSummary exportgobmats(GobExportSink& sink, const GobExportRequest& request);

}  // namespace celforge
