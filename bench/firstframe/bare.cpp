// The yardstick of bench_firstframe: an empty maximised main window and nothing else.
#include <QApplication>
#include <QMainWindow>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.setCentralWidget(new QWidget(&w));
    w.showMaximized();
    return qt.exec();
}
