#pragma once

#include <QString>

// Serial port numbers 1..255 to device paths: the settings key "Ports/<n>" when
// present, else the n-th port the system lists (ttyUSB, then ttyACM, then ttyS).
namespace PortResolver {
// The settings section of the map; it belongs to the machine, not to the program's options.
inline const QString PortsSection = QStringLiteral("Ports");
// Empty when the number maps to no device.
QString DevicePath(int CommPort);
}
