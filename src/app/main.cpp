#include "FormMain.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FormMain window;
    if (!window.Form_Load(QApplication::arguments().mid(1)))
        return EXIT_FAILURE;
    window.show();
    return app.exec();
}
