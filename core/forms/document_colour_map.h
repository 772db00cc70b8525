#pragma once
// The colour map the picture on display is coloured with, for the views that show it (light
// levels, the 8-bit output preview). One accessor, so the views follow wherever the program
// keeps that map.
#include "core/forms/active_palette.h"

namespace celforge {

class Workspace;

inline const ColourMap& documentColourMap(const Workspace&) { return ActiveColourMap(); }

}  // namespace celforge
