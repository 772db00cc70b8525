#pragma once
// The main window's handlers, one per menu item, button and control event. The window only
// forwards; the commands behind them run over the workspace and the host.
#include <functional>

namespace celforge::ui {

struct MainHandlers {
    using Command = std::function<void()>;
    Command FileOpen, OpenGOBGOO1Click, FileSaveAs, LoadCMP1Click, SaveCMPas1Click, BatchConvertBMPs1Click,
        CloseImage1Click, FileExit, Copy1Click, Paste1Click, ClearClipBoard1Click, Options1Click, N5Click,
        ViewTiled1Click, SaveAlphaChannel1Click, ViewasTransparent1Click, HelpAbout, BackGroundColor1Click,
        ComboBox1Change;
    // The cel slider moved to the position, by the user or by code.
    std::function<void(int)> TrackBar1Change;
    // The pointer moved over the displayed picture, at this pixel.
    std::function<void(int, int)> Image1MouseMove;
    // The T key: toggles the options window's transparency box.
    Command toggleTransparency;
};

// A handler's member and its name, for wiring and for tests that walk every handler.
struct NamedCommand {
    const char* name;
    MainHandlers::Command MainHandlers::*member;
};

inline constexpr NamedCommand MainCommandList[] = {
    {"FileOpen", &MainHandlers::FileOpen},
    {"OpenGOBGOO1Click", &MainHandlers::OpenGOBGOO1Click},
    {"FileSaveAs", &MainHandlers::FileSaveAs},
    {"LoadCMP1Click", &MainHandlers::LoadCMP1Click},
    {"SaveCMPas1Click", &MainHandlers::SaveCMPas1Click},
    {"BatchConvertBMPs1Click", &MainHandlers::BatchConvertBMPs1Click},
    {"CloseImage1Click", &MainHandlers::CloseImage1Click},
    {"FileExit", &MainHandlers::FileExit},
    {"Copy1Click", &MainHandlers::Copy1Click},
    {"Paste1Click", &MainHandlers::Paste1Click},
    {"ClearClipBoard1Click", &MainHandlers::ClearClipBoard1Click},
    {"Options1Click", &MainHandlers::Options1Click},
    {"N5Click", &MainHandlers::N5Click},
    {"ViewTiled1Click", &MainHandlers::ViewTiled1Click},
    {"SaveAlphaChannel1Click", &MainHandlers::SaveAlphaChannel1Click},
    {"ViewasTransparent1Click", &MainHandlers::ViewasTransparent1Click},
    {"HelpAbout", &MainHandlers::HelpAbout},
    {"BackGroundColor1Click", &MainHandlers::BackGroundColor1Click},
    {"ComboBox1Change", &MainHandlers::ComboBox1Change},
};

}  // namespace celforge::ui
