/*
 * Supplies the default write-permission check, based on faccessat with the effective IDs, and a
 * process-wide slot in which another FileAccessService can be installed. FileAccess returns the
 * installed service, or the built-in one.
 */
#include "FileAccessService.h"

#include "PathFunctions.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace {

class PermissionFileAccessService : public FileAccessService
{
public:
    bool MayWrite(const QString& Path) override
    {
        // Links are resolved first, so the rights checked are those of the real file and its
        // folder.
        const QFileInfo target(PathFunctions::LinkTarget(Path));
        const auto allowed = [](const QString& Where, int Access) {
            // AT_EACCESS checks against the effective user and group IDs.
            return ::faccessat(AT_FDCWD, QFile::encodeName(Where).constData(), Access, AT_EACCESS) == 0;
        };
        // A folder that does not exist protects nothing; writing there fails by itself.
        const QFileInfo folder(target.absolutePath());
        return (!target.exists() || allowed(target.absoluteFilePath(), W_OK))
            && (!folder.exists() || allowed(folder.absoluteFilePath(), W_OK | X_OK));
    }
};

// Not owned here; the caller keeps it alive for as long as it stays installed.
FileAccessService* Installed = nullptr;

} // namespace

namespace Services {

FileAccessService& FileAccess()
{
    static PermissionFileAccessService real;
    return Installed ? *Installed : real;
}

FileAccessService* SetFileAccess(FileAccessService* Service)
{
    FileAccessService* previous = Installed;
    Installed = Service;
    return previous;
}

} // namespace Services
