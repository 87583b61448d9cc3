/*
 * Finds the program's data folder by looking for Presets.fil, first beside the executable, then in
 * the installed share folder; a non-empty override replaces the search.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramFolder {

namespace {
QString Override;
}

QString Path()
{
    if (!Override.isEmpty())
        return Override;
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(own + QStringLiteral("/Presets.fil")))
        return own;
    const QString installed = QDir::cleanPath(own + QStringLiteral("/../share/vantelo"));
    // When neither folder holds the file, the executable's own folder is returned.
    return QFileInfo::exists(installed + QStringLiteral("/Presets.fil")) ? installed : own;
}

void SetOverride(const QString& Folder)
{
    Override = Folder;
}

}
