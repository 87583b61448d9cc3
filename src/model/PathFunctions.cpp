#include "PathFunctions.h"

#include <QFileInfo>

namespace PathFunctions {

QString FileNameFromPath(const QString& Path)
{
    const int slash = std::max(Path.lastIndexOf(QLatin1Char('/')), Path.lastIndexOf(QLatin1Char('\\')));
    return Path.mid(slash + 1);
}

QString LinkTarget(const QString& Path)
{
    // The system's own limit on links in a chain, so a loop ends.
    constexpr int MaxLinks = 40;
    QString path = Path;
    for (int i = 0; i < MaxLinks && QFileInfo(path).isSymLink(); ++i)
        path = QFileInfo(path).symLinkTarget();
    return path;
}

} // namespace PathFunctions
