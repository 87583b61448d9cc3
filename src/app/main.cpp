#include "DisplaySetup.h"
#include "FormMain.h"
#include "PlatformServices.h"
#include "StandardPictureStyle.h"
#include "TerminationSignals.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    DisplaySetup::Prepare();
    QApplication app(argc, argv);
    DisplaySetup::Ready();
    QApplication::setStyle(new StandardPictureStyle);
    PlatformServices::Install();
    // From here a termination signal ends the program as a close does, but only
    // between two pieces of work, so a save under way finishes first.
    TerminationSignals termination;
    FormMain window;
    QObject::connect(&termination, &TerminationSignals::Received, &window, &FormMain::CloseWithoutQuestions);
    if (!window.Form_Load(QApplication::arguments().mid(1)))
        return EXIT_FAILURE;
    if (termination.Caught())
        return EXIT_SUCCESS;
    window.show();
    return app.exec();
}
