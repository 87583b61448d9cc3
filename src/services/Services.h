#pragma once

#include "FileAccessService.h"

#include <QString>
#include <QStringList>

class QWidget;

// The platform stand-ins besides message boxes: each a small interface with one
// real implementation and a test double in tests/common/FakeServices.h. The
// real dialogs, URL opener and program starter live in the platform library,
// which installs them with SetPlatformServices; the file access check is the
// model's own (FileAccessService.h).
// Install a double with the matching Set function; nullptr puts the real one back.

// Open and save dialogs. Filter uses Qt's ";;" form; an empty result is a cancel.
// An entry matches the patterns of its last bracketed group; when its caption
// ends in a group of its own, that caption is what the dialog shows:
// "All Files (*.*) (*)" reads "All Files (*.*)" and matches every name.
// An empty Title leaves the platform's own title.
class FileDialogService
{
public:
    enum class Overwrite { Confirm, Replace };

    virtual ~FileDialogService() = default;
    virtual QString GetOpenFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                                    const QString& SelectedFilter, const QString& StartPath) = 0;
    virtual QString GetSaveFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                                    const QString& SelectedFilter, const QString& StartPath,
                                    Overwrite Existing) = 0;
};

// The shell's "Open" verb for an address. Its result is for callers that care.
class UrlOpenService
{
public:
    virtual ~UrlOpenService() = default;
    virtual bool OpenUrl(const QString& Url) = 0;
};

// Starts a program with an argument list (never through a shell) and leaves it
// running on its own. False when it could not be started.
class ProgramStartService
{
public:
    virtual ~ProgramStartService() = default;
    virtual bool StartDetached(const QString& Program, const QStringList& Arguments) = 0;
};

// Finds a program on PATH; empty when there is none.
class ProgramLookupService
{
public:
    virtual ~ProgramLookupService() = default;
    virtual QString FindProgram(const QString& Name) = 0;
};

namespace Services {

FileDialogService& FileDialogs();
UrlOpenService& UrlOpener();
ProgramStartService& ProgramStarter();
ProgramLookupService& ProgramLookup();

// Each returns the previously installed service (nullptr for the real one).
FileDialogService* SetFileDialogs(FileDialogService* Service);
UrlOpenService* SetUrlOpener(UrlOpenService* Service);
ProgramStartService* SetProgramStarter(ProgramStartService* Service);
ProgramLookupService* SetProgramLookup(ProgramLookupService* Service);

// The windowed program's real dialogs, URL opener and program starter, installed
// once at start. Without them a dialog is cancelled, an address is not opened
// and no program is found or started.
void SetPlatformServices(FileDialogService* Dialogs, UrlOpenService* Urls, ProgramStartService* Starter,
                         ProgramLookupService* Lookup);

// The open or save dialog for a file the program writes back: a file that the
// user may not write cannot be chosen; the dialog says so and comes again.
// Empty on a cancel.
QString GetWritableFileName(bool Save, QWidget* Owner, const QString& Filter, const QString& SelectedFilter,
                            const QString& StartPath);

} // namespace Services
