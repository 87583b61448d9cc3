#pragma once

#include <QString>

namespace PathFunctions {
// The text after the last path separator ("/" or "\").
QString FileNameFromPath(const QString& Path);

// The path that writing to Path reaches: symbolic links followed, also a last
// one whose target does not exist yet. Path itself when it is no link.
QString LinkTarget(const QString& Path);
}
