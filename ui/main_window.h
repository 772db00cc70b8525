#pragma once
// The main window: a view of the workspace. Its menus, tool bar and controls forward to the
// handlers; what it shows is set from outside (the workspace binding) through the setters below.
#include <QColor>
#include <QMainWindow>
#include <string>
#include <vector>

#include "core/format/pixels/picture.h"
#include "core/forms/main_commands.h"
#include "ui/tiled_view.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QToolButton;

namespace celforge::ui {

class PaletteGrid;
class PictureArea;
class CelControls;
class LightControls;
class PictureView;
class Swatch;

class MainWindow : public QMainWindow, public TiledSource {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the window's controls run: the forms layer's commands in the program, a recorder in
    // tests. Every menu item, pop-up item, tool button and key is bound through the command table.
    struct Events {
        std::function<void(const MainCommand&)> command;
        std::function<void()> colourMapChosen;        // ComboBox1Change
        std::function<void(int)> sliderMoved;         // TrackBar1Change, at the new position
        std::function<void(int, int)> pointerMoved;   // Image1MouseMove, in picture pixels
        std::function<void(int, int)> pictureClicked; // Image1Click, in picture pixels
        std::function<void(int)> recentChosen;        // openRecent, by its place in the list
        std::function<bool(int virtualKey)> keyDown;  // FormShortCut: true when it took the key
        std::function<void(const std::vector<std::string>&)> filesDropped;  // local files, in drop order
        std::function<void(bool indexed)> outputDepthChosen;  // the compare view's 16-bit or 8-bit MAT
        std::function<bool()> closing;  // FormCloseQuery: false keeps the window open
    };
    void setEvents(Events events) { events_ = std::move(events); }
    // Shows every uncaught error of a handler; the message box by default.
    std::function<void(const std::string&)> onError;

    // The displayed picture: the window keeps a pointer to it and draws it at refreshPicture().
    void setDisplayedPicture(const Picture* picture);
    void setTransparentDisplay(bool on);
    // Both at once, drawn once.
    void showPicture(const Picture* picture, bool transparent);
    void refreshPicture();
    void setBackgroundColour(QColor colour);
    // The picture area's scale (shown in the status bar as "400%"); a fitted picture is centred,
    // any other change of scale keeps the pixel under the pointer where it is. fitScale is the
    // largest whole factor at which the whole picture fits the area (less than 1 when it is larger).
    void setZoom(double scale, bool fitted = false);
    double fitScale() const;
    // Told whenever the picture area changes size.
    std::function<void()> onAreaResized;
    // The compare view: the output beside the picture, one zoom and one scroll for both, with a
    // caption saying what it is (or why there is none); null hides it.
    void showOutput(const Picture* output, const QString& caption, bool indexed);
    void setStatusText(int panel, const QString& text);
    void fitStatusReport();
    // The File menu's "Recent Files", the latest first; disabled while there are none.
    void setRecentFiles(const std::vector<std::string>& paths);
    QString statusText(int panel) const;
    // The colour-map entry chosen in ComboBox1; empty while none is, or after the user typed over it.
    QString selectedColourMap() const;

    // TiledSource: what the tiled view repeats.
    const Picture& displayedPicture() const override;
    bool transparentDisplay() const override { return transparent_; }
    ColourKey transparentKey() const override { return keyColour ? keyColour() : ColourKey{}; }
    // The colour key of the moment, whose pixels the transparent display leaves out.
    std::function<ColourKey()> keyColour;
    // While the transparent colour is being picked the picture shows a cross cursor.
    void setPicking(bool picking);
    QColor backgroundColour() const override { return background_; }

    // Every key-down meant for this window or its controls, before they see it; true when taken.
    bool keyDown(int qtKey);
    // Runs the command bound to this control or item, as a click on it would.
    void runCommand(const MainCommand& command);

    // Controls, named as their objectName.
    PictureView* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    PictureArea* ScrollBox1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    CelControls* CelBar = nullptr;      // "Cel 3 / 10", Play/Pause, frames per second
    LightControls* LightBar = nullptr;  // "Light": the row of the light tables shown
    QLabel *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label8 = nullptr, *Label17 = nullptr,
           *Label18 = nullptr;
    QLabel *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    Swatch* Shape1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    PaletteGrid* gridPalette = nullptr;
    QLabel* statusPanels[3] = {};
    // The least width of the file operation's panel; a longer report widens it.
    static constexpr int StatusReportWidth = 280;
    int statusFitAsked_ = 0;  // the width last asked for to show a long report
    QLabel* ZoomPanel = nullptr;  // the zoom in force, "400%"
    QAction *AddCell1 = nullptr, *N5 = nullptr, *Paste1 = nullptr, *Paste2 = nullptr;
    QAction *SaveAlphaChannel1 = nullptr, *ViewasTransparent1 = nullptr, *PreviewinColourMap1 = nullptr;
    QAction* CompareWithOutput1 = nullptr;
    // The compare view's right half: the output as Save As would write it, with its caption and
    // the choice of the 16-bit or the 8-bit MAT.
    PictureView* OutputImage = nullptr;
    PictureArea* OutputArea = nullptr;
    QWidget* CompareBar = nullptr;
    QLabel* OutputCaption = nullptr;
    QComboBox* OutputDepthBox = nullptr;
    QMenu *PopupMenu = nullptr, *gridMenu = nullptr, *RecentFiles1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildPictureArea();
    QWidget* buildCompareBar(QWidget* parent);
    QWidget* buildImageInfo();
    QWidget* buildColourMapViewer();
    QWidget* buildReadout();
    void buildStatusBar();
    void buildMenus();
    void buildPopupMenus();
    void buildToolBar();
    void bindCommands();
    void showCheckerboard();
    void run(const std::function<void()>& handler);
    void reportError(const std::string& text);

    Events events_;
    const Picture* picture_ = nullptr;
    bool transparent_ = true;
    QColor background_{128, 128, 128};
    class ShortcutFilter* shortcutFilter_ = nullptr;
};

}  // namespace celforge::ui
