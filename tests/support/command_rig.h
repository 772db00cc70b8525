#pragma once
// CommandRig: the main window's model as the program wires it (workspace, options, main window
// commands, container view) over a scripted host, with what the commands told the view, plus
// small builders for colour maps and game folders that the command tests share.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/format/formats/colour_map.h"
#include "core/forms/gobview.h"
#include "core/forms/main_form.h"
#include "core/forms/options.h"
#include "core/forms/workspace.h"
#include "mat_builder.h"
#include "scripted_host.h"
#include "settings_map.h"
#include "testsupport.h"

namespace celforge::test {

struct CommandRig {
    ScriptedHost host;
    SettingsMap settings;
    Workspace ws;
    int pictureRepaints = 0;
    OptionsForm options{settings, OptionsForm::Hooks{[this](const std::string& text) { ws.StatusBar1[2] = text; },
                                                     [this] { ++pictureRepaints; }, {}, {}}};
    MainForm form{ws, options, host};
    GobView gobview{ws, host};
    std::vector<Change> changes;  // every notification of the workspace, in order

    CommandRig() {
        form.attach(gobview);
        ws.subscribe([this](Change what) { changes.push_back(what); });
    }
    // Runs a handler as the event loop does: an error ends it and its message is shown.
    void run(void (MainForm::*handler)()) {
        runEvent(host, [&] { (form.*handler)(); });
    }
    void runView(void (GobView::*handler)()) {
        runEvent(host, [&] { (gobview.*handler)(); });
    }
    bool told(Change part) const {
        for (Change c : changes)
            if (touches(c, part)) return true;
        return false;
    }
};

// A palette whose every entry depends on the seed.
inline Palette768 seededPalette(int seed) {
    Palette768 p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 31);
    return p;
}

// A CMP file (or container entry): the 64-byte header with the magic, the palette, then the
// game's light tables, which readers skip.
inline std::vector<std::uint8_t> cmpBytes(const Palette768& palette, const std::string& magic = "CMP ") {
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.resize(CmpHeaderSize, 0);
    out.insert(out.end(), palette.begin(), palette.end());
    out.resize(out.size() + 256, 0x11);
    return out;
}

// Single-texture MATs of one level: 8-bit indices and 16-bit 5-6-5 words in the seed's pattern.
inline std::vector<std::uint8_t> mat8(int w, int h, int seed) { return MatBuilder::indexed8().texture(w, h, seed).bytes(); }
inline std::vector<std::uint8_t> mat16(int w, int h, int seed) { return MatBuilder::rgb565().texture(w, h, seed).bytes(); }

inline Rgb paletteColour(const Palette768& p, int index) {
    const auto i = static_cast<std::size_t>(index) * 3;
    return {p[i], p[i + 1], p[i + 2]};
}

}  // namespace celforge::test
