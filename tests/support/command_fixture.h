#pragma once
// The main window's commands over a scripted host, a workspace, the options and an in-memory
// settings store, with small makers for the picture files the commands read.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/forms/main_form.h"
#include "core/forms/options.h"
#include "core/format/pixels/picture.h"
#include "core/forms/workspace.h"
#include "scripted_host.h"
#include "settings_map.h"
#include "testsupport.h"

namespace celforge::test {

// A 24-bit picture whose every pixel differs from its neighbours and from other seeds' pixels.
Picture patternPicture(int width, int height, int seed, PixelFormat format = PixelFormat::Bgr24);

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Options& options() { return optionsForm.options(); }
    // Saves the pattern of seed as a BMP in the picture's format and gives its path.
    std::string bitmap(const std::string& name, int width, int height, int seed,
                       PixelFormat format = PixelFormat::Bgr24);
    // Runs a command as the event loop does: an error ends it with a message.
    void run(void (MainForm::*command)());
    // Open Image and Add Cell with the path chosen in the dialog.
    void open(const std::string& path);
    void addCell(const std::string& path);

    TempDir dir;
    Workspace ws;
    SettingsMap store;
    OptionsForm optionsForm{store, {}};
    ScriptedHost host;
    MainForm form{ws, optionsForm, host};
    int openFilesBefore = 0;
};

}  // namespace celforge::test
