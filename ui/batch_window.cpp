/*
 * Builds a top-level window with a read-only, unwrapped log that always shows its vertical scroll
 * bar, above a thin progress bar without text. Each method only passes its value on to one of
 * those two controls. QProgressBar ignores values outside its range, so callers set the maximum
 * before positions above 100.
 */
#include "ui/batch_window.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace celforge::ui {

BatchWindow::BatchWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("BatchForm");
    setWindowTitle("Batch Conversion Output Window");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // The range is 0 to 100 until setProgressMax changes the maximum.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);

    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, so the log and the bar fill the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(ProgressBar1);
    resize(493, 276);
}

void BatchWindow::clearLog() { Memo1->clear(); }

void BatchWindow::appendLine(const QString& line) { Memo1->appendPlainText(line); }

void BatchWindow::setProgressMax(int max) { ProgressBar1->setMaximum(max); }

void BatchWindow::setProgressPosition(int position) { ProgressBar1->setValue(position); }

}  // namespace celforge::ui
