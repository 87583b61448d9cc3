#include "DisplaySetup.h"
#include "FormMain.h"
#include "PlatformServices.h"
#include "StandardPictureStyle.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    DisplaySetup::Prepare();
    QApplication app(argc, argv);
    DisplaySetup::Ready();
    QApplication::setStyle(new StandardPictureStyle);
    PlatformServices::Install();
    FormMain window;
    if (!window.Form_Load(QApplication::arguments().mid(1)))
        return EXIT_FAILURE;
    window.show();
    return app.exec();
}
