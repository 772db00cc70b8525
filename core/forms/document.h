#pragma once
// The document the main window shows, beside its pictures (the Workspace's displayed picture and
// CelList): where it came from, the facts of that file, the colour map its 8-bit textures are
// decoded with, and whether the user has changed it since. The Image Info labels, the title and
// the name Save As proposes are drawn from it alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"

namespace celforge {

struct DocumentOrigin {
    enum class Kind { None, File, ContainerEntry, Paste };
    Kind kind = Kind::None;
    std::string path;   // the file, or the container that holds the entry
    std::string entry;  // the entry's stored name inside the container
};

// What the file says of itself; a picture made in the window (a paste) states its own.
struct DocumentFacts {
    int width = 0, height = 0;  // of the picture shown (a fitted copy's when auto-resize fitted it)
    int bitsPerPixel = 0;       // 0 while nothing is open
    std::string pixelFormat;    // "565", "1555" or "4444" for a 16-bit MAT, else empty
    int textures = 0;
    int mipLevelsDeclared = 0;  // MAT files: the levels of the first texture, level 0 included
};

// The text a paste goes by in the title and the save proposal.
inline constexpr const char* PastedName = "(pasted)";

struct Document {
    DocumentOrigin origin;
    DocumentFacts facts;
    // The colour map 8-bit textures are decoded with, which the CMP viewer shows and the palette
    // export saves. A new document keeps the one the user chose.
    ColourMap colourMap{DefaultPalette()};
    // Its file name ("dflt.cmp"), which the palette export proposes; empty for the built-in one.
    std::string colourMapName;
    // An 8-bit MAT on display, parsed once, so another colour map decodes it again from memory.
    std::shared_ptr<const MatFile> indexedMat;
    // The colour-map entry of each cel of a colour MAT (its cels are swatches of them).
    std::vector<std::int32_t> colourIndices;
    // Cels added, removed or reordered, or a paste, since the document was opened or saved.
    bool modified = false;

    bool empty() const { return origin.kind == DocumentOrigin::Kind::None; }
    // What the title names: the file's full path, "CONTAINER>ENTRY", "(pasted)"; empty for none.
    std::string titleName() const;
    // What a question names: the file name alone, the entry's bare name, "(pasted)".
    std::string shortName() const;
    // What Save As proposes: the file without its extension; an entry's bare name without its
    // extension in the container's folder; empty for a paste or nothing.
    std::string saveName() const;
    // The file a MAT save may not replace: the file the document was read from.
    std::string protectedFile() const { return origin.kind == DocumentOrigin::Kind::File ? origin.path : ""; }
};

}  // namespace celforge
