#pragma once

#include <QString>

namespace PathFunctions {
// The text after the last path separator ("/" or "\").
QString FileNameFromPath(const QString& Path);
}
