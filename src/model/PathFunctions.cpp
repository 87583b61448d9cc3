#include "PathFunctions.h"

namespace PathFunctions {

QString FileNameFromPath(const QString& Path)
{
    const int slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(slash + 1);
}

} // namespace PathFunctions
