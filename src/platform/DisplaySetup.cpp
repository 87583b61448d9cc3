#include "DisplaySetup.h"

#include <QApplication>
#include <QtGlobal>

#include <fontconfig/fontconfig.h>

#include <future>

namespace DisplaySetup {

namespace {

// Whether the plain-image choice in the environment is this program's own.
bool SetPlainImages = false;

// Parsing the system's font configuration takes several milliseconds that
// nothing needs until the first text is measured, while connecting to the
// display is mostly waiting; the two overlap. Qt finds the configuration
// already loaded (or, if asked first, loads its own: the library allows both).
std::future<void> FontConfiguration;

}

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
        SetPlainImages = qputenv("QT_XCB_NO_MITSHM", "1");
    if (!FontConfiguration.valid())
        FontConfiguration = std::async(std::launch::async, [] { FcInit(); });
}

void Ready()
{
    // The X connection has made its choice; programs started from here (a
    // browser for a help link, say) keep their own.
    if (SetPlainImages)
        SetPlainImages = !qunsetenv("QT_XCB_NO_MITSHM");
    if (FontConfiguration.valid())
        FontConfiguration.wait();
}

}
