#pragma once
// The main window's MAT reader: a MatFile taken into the Workspace, its facts shown in the
// information labels.
#include <string>

namespace celforge {

class Host;
class Workspace;

// Loads a MAT file into the workspace: one picture, the cels of a multi-texture file, or the
// swatches of a colour MAT's cels (64 x 64, in the colour map in force, Label18 naming the cel's
// entry and colour). A reading failure abandons the file and keeps what changed before it; its
// reason is given back (the file error, MatNotValid for a wrong magic, MatFlatColour for a colour
// MAT met by Add Cell or holding no record), empty when the file was read. Add Cell's two refusals show their own messages.
std::string loadmat(Workspace& workspace, Host& host, const std::string& FileName);
// loadmat, then a failure's reason in a message box.
void matopen(Workspace& workspace, Host& host, const std::string& FileName);
// The 8-bit texture on display read again from its file, so every cel takes the colours of the
// colour map now in force; the cel shown stays. Nothing happens when the picture on display is
// not an 8-bit MAT opened from CurrentFile.
void redecodeIndexedTexture(Workspace& workspace, Host& host);

}  // namespace celforge
