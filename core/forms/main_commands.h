#pragma once
// The main window's command table: each handler once, with every menu item, pop-up item, tool
// button and key that runs it. The window builds all its bindings from this table, so a handler
// is wired in one place only.
#include <array>

#include "core/forms/main_form.h"

namespace celforge {

struct MainCommand {
    const char* handler;      // the handler's name, as the design gives it
    void (MainForm::*run)();  // what it runs
    // objectNames of the menu items, pop-up items and tool buttons bound to it (unused slots null)
    std::array<const char*, 3> controls;
    // Keys in portable text ("Ctrl+O", "F1"); the first item of a menu shows them
    std::array<const char*, 2> keys;
};

inline constexpr MainCommand MainCommands[] = {
    {"FileOpen", &MainForm::FileOpen, {"FileOpenItem", "SpeedButton1"}, {"Ctrl+O"}},
    {"OpenGOBGOO1Click", &MainForm::OpenGOBGOO1Click, {"OpenGOBGOO1"}, {}},
    {"NewContainer1Click", &MainForm::NewContainer1Click, {"NewContainer1"}, {}},
    {"FileSaveAs", &MainForm::FileSaveAs, {"FileSaveItem", "SpeedButton2"}, {"Ctrl+S"}},
    {"LoadCMP1Click", &MainForm::LoadCMP1Click, {"LoadColorMapCMP1", "LoadCMP1"}, {}},
    {"SaveCMPas1Click", &MainForm::SaveCMPas1Click, {"SaveCMPas1"}, {}},
    {"ExportCelsasStrip1Click", &MainForm::ExportCelsasStrip1Click, {"ExportCelsasStrip1"}, {}},
    {"ImportStripasCels1Click", &MainForm::ImportStripasCels1Click, {"ImportStripasCels1"}, {}},
    {"BatchConvertBMPs1Click", &MainForm::BatchConvertBMPs1Click, {"BatchConvertBMPs1", "SpeedButton4"}, {}},
    {"CloseImage1Click", &MainForm::CloseImage1Click, {"CloseImage1"}, {}},
    {"FileExit", &MainForm::FileExit, {"FileExitItem"}, {"Ctrl+Q"}},
    {"Copy1Click", &MainForm::Copy1Click, {"Copy1", "Copy2"}, {"Ctrl+C"}},
    {"Paste1Click", &MainForm::Paste1Click, {"Paste1", "Paste2"}, {"Ctrl+V"}},
    {"ClearClipBoard1Click", &MainForm::ClearClipBoard1Click, {"ClearClipBoard1"}, {}},
    {"Options1Click", &MainForm::Options1Click, {"Options1"}, {}},
    {"N5Click", &MainForm::N5Click, {"AddCell1", "N5"}, {}},
    {"ViewTiled1Click", &MainForm::ViewTiled1Click, {"ViewTiled1", "ViewTiled2"}, {}},
    {"SaveAlphaChannel1Click", &MainForm::SaveAlphaChannel1Click, {"SaveAlphaChannel1"}, {}},
    {"ViewasTransparent1Click", &MainForm::ViewasTransparent1Click, {"ViewasTransparent1"}, {}},
    {"PreviewinColourMap1Click", &MainForm::PreviewinColourMap1Click, {"PreviewinColourMap1"}, {}},
    {"CompareWithOutput1Click", &MainForm::CompareWithOutput1Click, {"CompareWithOutput1"}, {}},
    {"HelpAbout", &MainForm::HelpAbout, {"HelpAboutItem", "SpeedButton3"}, {"F1"}},
    {"BackGroundColor1Click", &MainForm::BackGroundColor1Click, {"BackGroundColor1"}, {}},
    {"ZoomIn1Click", &MainForm::ZoomIn1Click, {"ZoomIn1"}, {"Ctrl++", "Ctrl+="}},
    {"ZoomOut1Click", &MainForm::ZoomOut1Click, {"ZoomOut1"}, {"Ctrl+-"}},
    {"ActualSize1Click", &MainForm::ActualSize1Click, {"ActualSize1"}, {"Ctrl+0"}},
    {"FitToWindow1Click", &MainForm::FitToWindow1Click, {"FitToWindow1"}, {"Ctrl+9"}},
};

}  // namespace celforge
