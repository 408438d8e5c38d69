// Entry point of the player.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "core/version.h"

// Shows an empty titled main window and runs the Qt event loop until the application quits.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(sr::kProgramName);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
