#pragma once
// The picture-open dialog of Open Image and Add Cell: Qt's own (non-native) file dialog with a
// preview pane beside its controls. The pane draws the state of a PicturePreview, which decides
// what each selection shows.
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QWidget>

#include "core/forms/host.h"
#include "core/forms/picture_preview.h"

class QLabel;
class QToolButton;
class QFrame;

namespace celforge::ui {

// The preview area: the picture scaled to fit both ways, keeping its aspect, centred; or a text.
class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(PicturePreview& preview, QWidget* parent = nullptr);
    void pictureChanged();  // the preview holds another picture: convert it once

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    PicturePreview& preview_;
    QImage image_;
};

// The modal "Preview" window: the picture at its natural size with a 5-pixel border, shrunk to
// fit, the window at most three quarters of the screen.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    PreviewWindow(const QImage& image, QWidget* parent = nullptr);
    static constexpr int Border = 5;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage image_;
};

class OpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPictureDialog(QWidget* parent = nullptr);

    // Takes the title, file types, folder and file name of `dialog` and starts with an empty pane.
    void prepare(const FileDialog& dialog);
    // Runs modally with the settings and memory of `dialog`; on OK its fileName is the choice
    // and its folder, file type and name are kept for the next run.
    bool run(FileDialog& dialog);

    // Opening: no picture, no kept name, "(None)".
    void opening();
    void showPreviewWindow();
    const PicturePreview& preview() const { return preview_; }

private:
    void selectionChanged(const QString& path);
    void refreshPane();
    QWidget* makePane();

    PicturePreview preview_;
    QLabel* pictureLabel_ = nullptr;
    QToolButton* previewButton_ = nullptr;
    QFrame* paintPanel_ = nullptr;
    PaintBox* paintBox_ = nullptr;
};

}  // namespace celforge::ui
