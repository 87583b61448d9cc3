#include "FormMain.h"
#include "PlatformServices.h"
#include "StandardPictureStyle.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    // The menus stay in the window; asking the desktop for a global menu bar
    // first goes through the session bus, which the first window can do without.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication app(argc, argv);
    QApplication::setStyle(new StandardPictureStyle);
    PlatformServices::Install();
    FormMain window;
    if (!window.Form_Load(QApplication::arguments().mid(1)))
        return EXIT_FAILURE;
    window.show();
    return app.exec();
}
