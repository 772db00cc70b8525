#pragma once
// The main window: a view of the workspace. Its menus, tool bar and controls forward to the
// handlers; what it shows is set from outside (the workspace binding) through the setters below.
#include <QColor>
#include <QMainWindow>

#include "core/format/picture.h"
#include "ui/main_handlers.h"
#include "ui/tiled_view.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QToolButton;

namespace celforge::ui {

class PaletteGrid;
class PictureView;
class Swatch;

class MainWindow : public QMainWindow, public TiledSource {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void setHandlers(MainHandlers handlers) { handlers_ = std::move(handlers); }
    // Shows every uncaught error of a handler; the message box by default.
    std::function<void(const std::string&)> onError;

    // The displayed picture: the window keeps a pointer to it and draws it at refreshPicture().
    void setDisplayedPicture(const Picture* picture);
    void setTransparentDisplay(bool on);
    void refreshPicture();
    void setBackgroundColour(QColor colour);
    void setStatusText(int panel, const QString& text);
    QString statusText(int panel) const;
    // The colour-map entry chosen in ComboBox1; empty while none is, or after the user typed over it.
    QString selectedColourMap() const;

    // TiledSource: what the tiled view repeats.
    const Picture& displayedPicture() const override;
    bool transparentDisplay() const override { return transparent_; }
    QColor backgroundColour() const override { return background_; }

    // Sees every key meant for this window or its controls before they do; true when handled.
    bool FormShortCut(int key);
    void Image1MouseMove(int x, int y);

    // Controls, named as their objectName.
    PictureView* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label8 = nullptr, *Label17 = nullptr,
           *Label18 = nullptr;
    QLabel *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    Swatch* Shape1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    PaletteGrid* gridPalette = nullptr;
    QLabel* statusPanels[3] = {};
    QAction *AddCell1 = nullptr, *N5 = nullptr, *Paste1 = nullptr, *Paste2 = nullptr;
    QAction *SaveAlphaChannel1 = nullptr, *ViewasTransparent1 = nullptr;
    QMenu *PopupMenu = nullptr, *gridMenu = nullptr;

public slots:
    void FileOpen();
    void OpenGOBGOO1Click();
    void FileSaveAs();
    void LoadCMP1Click();
    void SaveCMPas1Click();
    void BatchConvertBMPs1Click();
    void CloseImage1Click();
    void FileExit();
    void Copy1Click();
    void Paste1Click();
    void ClearClipBoard1Click();
    void Options1Click();
    void N5Click();
    void ViewTiled1Click();
    void SaveAlphaChannel1Click();
    void ViewasTransparent1Click();
    void HelpAbout();
    void BackGroundColor1Click();
    void ComboBox1Change();
    void TrackBar1Change(int position);

private:
    QWidget* buildPictureArea();
    QWidget* buildImageInfo();
    QWidget* buildColourMapViewer();
    QWidget* buildReadout();
    void buildStatusBar();
    void buildMenus();
    void buildPopupMenus();
    void buildToolBar();
    void run(const MainHandlers::Command& command);
    void reportError(const std::string& text);

    MainHandlers handlers_;
    const Picture* picture_ = nullptr;
    bool transparent_ = true;
    QColor background_{128, 128, 128};
    class ShortcutFilter* shortcutFilter_ = nullptr;
};

}  // namespace celforge::ui
