#pragma once
// The colour map the picture on display is coloured with, for the views that show it (light
// levels, the 8-bit output preview): the document's own.
#include "core/forms/workspace.h"

namespace celforge {

inline const ColourMap& documentColourMap(const Workspace& ws) { return ws.doc.colourMap; }

}  // namespace celforge
