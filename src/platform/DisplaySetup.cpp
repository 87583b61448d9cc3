#include "DisplaySetup.h"

#include <QApplication>
#include <QtGlobal>

namespace DisplaySetup {

void Prepare()
{
    // The menus stay in the window; asking the desktop for a global menu bar
    // first goes through the session bus, which the first window can do without.
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    // The live display repaints small areas 20 to 25 times a second. Through a
    // shared-memory image each repaint waits twice for the X server; a plain
    // image request costs the program and the server less than half as much.
    // A user's own choice in the environment stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

}
