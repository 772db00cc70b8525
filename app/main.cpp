#include <QApplication>

#include "ui/startup.h"

// Files named on the command line (as a desktop passes those the user opened) open as if dropped
// on the main window: a MAT or picture there, a container in the container view.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    celforge::ui::Program program;
    std::vector<std::string> files(argv + 1, argv + argc);  // Qt's own options already taken out
    if (!files.empty()) celforge::runEvent(program.host, [&] { program.commands->filesDropped(files); });
    return app.exec();
}
