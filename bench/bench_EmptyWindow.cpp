// The floors of the start-up benchmark: an empty main window of the program's
// default size, started and shown as the program is; with --button-and-label,
// the same window with one tool button and one label, the least a window with
// text does (it loads fonts, and Qt's accessibility asks the session bus at
// the first button text).
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QMainWindow Window;
    if (App.arguments().contains(QStringLiteral("--button-and-label"))) {
        Window.addToolBar(QStringLiteral("Toolbar"))->addAction(QStringLiteral("Online"));
        Window.setCentralWidget(new QLabel(QStringLiteral("Offline")));
    }
    Window.resize(680, 596);
    Window.show();
    return App.exec();
}
