#pragma once
// The main window's MAT reader: a MatFile read whole and decoded into a document, which then
// replaces the workspace's in one step.
#include <string>

#include "core/format/formats/colour_map.h"
#include "core/format/formats/mat.h"
#include "core/forms/workspace.h"

namespace celforge {

class Host;

// A MAT file read and decoded: one picture, the cels of a multi-texture file, or the swatches of
// a colour MAT's cels (64 x 64, in `map`). 8-bit textures take the colours of `map`; ARGB1555
// words keep bit 15 as alpha. Raises the reader's errors (the file error, MatNotValid for a wrong
// magic or no texture, MatFlatColour for a colour MAT holding no record, MatTooLarge).
OpenedDocument readMatDocument(const std::string& path, const ColourMap& map);
// The cels of a texture MAT: level 0 of each texture, 8-bit ones in the palette's colours.
std::vector<Picture> matCels(const MatFile& mat, const Palette768& palette);
// Reads the file and, once it is read whole, makes it the document with status panel 1 as it is.
// A file that cannot be read changes nothing; its reason is given back, empty when it was read.
std::string loadmat(Workspace& workspace, const std::string& FileName);
// loadmat, then a failure's reason, naming the file, in a message box.
void matopen(Workspace& workspace, Host& host, const std::string& FileName);
// The 8-bit texture (or colour MAT) on display decoded again, from the file held in memory, with
// the document's colour map now; the cel shown stays. Nothing happens for any other picture.
void redecodeIndexedTexture(Workspace& workspace);

}  // namespace celforge
