#pragma once
// The batch output window: a log and a progress bar that the batch conversion and the container
// view's conversion write to. It has no behaviour of its own.
#include <QWidget>

class QPlainTextEdit;
class QProgressBar;

namespace celforge::ui {

class BatchWindow : public QWidget {
    Q_OBJECT
public:
    explicit BatchWindow(QWidget* parent = nullptr);

    void clearLog();
    void appendLine(const QString& line);
    void setProgressMax(int max);
    void setProgressPosition(int position);

    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};

}  // namespace celforge::ui
