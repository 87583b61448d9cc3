// The floor of the start-up benchmark: an empty main window of the program's
// default size, started and shown as the program is.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication App(argc, argv);
    QMainWindow Window;
    Window.resize(680, 596);
    Window.show();
    return App.exec();
}
