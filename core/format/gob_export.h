#pragma once
// Exporting the MAT entries of a container as BMP files into one folder: each texture with its
// level colour map, one log line per file. The directory is read once, and each colour map once
// per run, so the work grows linearly with the number of entries.
#include <functional>
#include <optional>
#include <string>

namespace celforge {

class Host;

// The output file's name for a stored entry name: its bare file name ("\", "/", ":" and the
// first ">" separate folders) with its extension replaced by ".BMP". Empty when no safe name
// inside the output folder remains: an empty bare name, "." or "..", control characters, or a
// name Windows reserves for a device (CON, NUL, COM1, ...).
std::optional<std::string> exportFileName(const std::string& storedName);

// The folder beside the container named after it: C:\Games\Resource\res2.gob gives
// C:\Games\Resource\res2. A name that would leave only dots and blanks (".gob", "..gob",
// "...gob": the container's own folder or its parent) gives the folder "export" beside it.
std::string exportFolder(const std::string& containerPath);
// The folder's name for a container's name without its extension.
std::string exportFolderName(const std::string& stem);

struct GobExportRequest {
    std::string container;
    std::string folder;  // created when missing
    // The number of items when the run starts (the progress bar's maximum).
    int count = 0;
    // The stored name of item i, read at each step, so a list changed meanwhile changes the run.
    std::function<std::optional<std::string>(int index)> itemAt;
    // Told each time the ActivePalette was set for the next texture.
    std::function<void()> paletteChanged;
};

struct GobExportSummary {
    int saved = 0;
    int skipped = 0;  // no safe file name, or not in the container
};

// Writes one BMP per item into the folder, in the texture's own pixel format, logging
// "Saved <path> cmp:<colour map>" for each and "-Done-" at the end through the host's batch
// output window, and letting the host process events once per item. Two entries whose file
// names meet keep both: the later is numbered ("wall~2.BMP") with a "Renamed" line. New files
// are flushed together before "-Done-". An error ends the run (the files written so far remain,
// no "-Done-"); a failed write raises OutputError naming the file and the entry.
GobExportSummary exportgobmats(Host& host, const GobExportRequest& request);

}  // namespace celforge
