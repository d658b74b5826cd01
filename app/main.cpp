// Orbelline Pro: the main program.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orbelline Pro");
    QWidget window;
    window.setWindowTitle("Orbelline Pro");
    window.resize(800, 600);
    window.show();
    return app.exec();
}
