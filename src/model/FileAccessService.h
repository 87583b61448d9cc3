#pragma once

#include <QString>

// Whether the user may write the file at Path (links followed): an existing
// file must be writable, and so must an existing folder, since a save writes
// a new file there and renames it over the old one.
// The one platform stand-in the model asks, so it lives with the model; the
// others are in the services library (Services.h), which adds to this namespace.
class FileAccessService
{
public:
    virtual ~FileAccessService() = default;
    virtual bool MayWrite(const QString& Path) = 0;
};

namespace Services {

// The real check of the user's rights unless a double is installed.
FileAccessService& FileAccess();
// Returns the previously installed service (nullptr for the real one); nullptr puts the real one back.
FileAccessService* SetFileAccess(FileAccessService* Service);

} // namespace Services
