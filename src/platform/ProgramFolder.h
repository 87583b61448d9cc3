#pragma once

#include <QString>

namespace ProgramFolder {

// The folder that holds Presets.fil, HVR.chm and Firmware/: the executable's
// own folder, or ../share/vantelo beside it when installed. No trailing "/".
QString Path();

// Tests point the program at the build's data folder; an empty path goes back
// to the rule above.
void SetOverride(const QString& Folder);

}
