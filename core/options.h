#pragma once
// The settings model: one field per control of the options window, with its default. These
// fields are the only store of the settings while the program runs; every reader takes a
// field's value at the moment of use.
#include <cstdint>
#include <string>

namespace celforge {

// Limits of the colour key: (colour + tolerance) modulo 256 for each channel.
struct ColourKey {
    std::uint8_t red = 0, green = 0, blue = 0;
};

struct Options {
    bool CheckBox1 = true;   // "Auto Generate Mip Maps"
    bool CheckBox2 = true;   // "Auto Resize to nearest power of 2"
    bool CheckBox3 = false;  // "Mat Transparency  (ARGB 1555)"
    int TrackBar1 = 2;       // "Number of Mip-Maps:", 1 to 4
    int TrackBar2 = 6;       // "Resize Quality:", index into the filter table, 0 to 6
    int RadioGroup3 = 0;     // "Pixel Depth": 0 "24-bit", 1 "16-bit", 2 "15-bit"
    std::string Edit1 = "0";  // transparent colour, red
    std::string Edit2 = "0";  // green
    std::string Edit3 = "0";  // blue
    std::string Edit4 = "0";  // tolerance
    bool debugbox = false;   // "debug mode"

    // Parses the four boxes now (red, green, blue, tolerance, in that order); a text that is
    // not a signed decimal integer raises "'%s' is not a valid integer value".
    ColourKey colourKey() const;
};

}  // namespace celforge
