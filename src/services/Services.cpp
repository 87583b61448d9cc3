/*
 * Keeps, for each of four services, an installed one, a platform one and a built-in closed one.
 * Each call picks them in that order. GetWritableFileName builds on the file dialog a loop that
 * does not return a path the user may not write.
 */
#include "Services.h"

#include "MessageBoxService.h"

namespace {

// Without the platform's dialogs every dialog is cancelled and no address opens.
class ClosedFileDialogService : public FileDialogService
{
public:
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return QString();
    }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&,
                            Overwrite) override
    {
        return QString();
    }
};

class ClosedUrlOpenService : public UrlOpenService
{
public:
    bool OpenUrl(const QString&) override { return false; }
};

// Without the platform no program is started or looked up.
class ClosedProgramStartService : public ProgramStartService
{
public:
    bool StartDetached(const QString&, const QStringList&) override { return false; }
};

class ClosedProgramLookupService : public ProgramLookupService
{
public:
    QString FindProgram(const QString&) override { return QString(); }
};

// Installed outranks Platform, so a service set through the Set functions overrides the platform's
// until it is set back to nullptr.
template <typename Service>
struct Slot
{
    Service* Installed = nullptr;
    Service* Platform = nullptr;

    Service& Get(Service& Real) const { return Installed ? *Installed : Platform ? *Platform : Real; }
    // Only Installed changes, and the old value is returned so a caller can put it back
    // afterwards. Platform is left untouched.
    Service* Set(Service* New)
    {
        Service* previous = Installed;
        Installed = New;
        return previous;
    }
};

Slot<FileDialogService> FileDialogSlot;
Slot<UrlOpenService> UrlOpenSlot;
Slot<ProgramStartService> ProgramStartSlot;
Slot<ProgramLookupService> ProgramLookupSlot;

} // namespace

namespace Services {

FileDialogService& FileDialogs()
{
    // A function-local static gives one closed fallback per service, built on first use.
    static ClosedFileDialogService closed;
    return FileDialogSlot.Get(closed);
}

UrlOpenService& UrlOpener()
{
    static ClosedUrlOpenService closed;
    return UrlOpenSlot.Get(closed);
}

ProgramStartService& ProgramStarter()
{
    static ClosedProgramStartService closed;
    return ProgramStartSlot.Get(closed);
}

ProgramLookupService& ProgramLookup()
{
    static ClosedProgramLookupService closed;
    return ProgramLookupSlot.Get(closed);
}

FileDialogService* SetFileDialogs(FileDialogService* Service)
{
    return FileDialogSlot.Set(Service);
}

UrlOpenService* SetUrlOpener(UrlOpenService* Service)
{
    return UrlOpenSlot.Set(Service);
}

ProgramStartService* SetProgramStarter(ProgramStartService* Service)
{
    return ProgramStartSlot.Set(Service);
}

ProgramLookupService* SetProgramLookup(ProgramLookupService* Service)
{
    return ProgramLookupSlot.Set(Service);
}

void SetPlatformServices(FileDialogService* Dialogs, UrlOpenService* Urls, ProgramStartService* Starter,
                         ProgramLookupService* Lookup)
{
    // Each platform pointer may be null, which leaves that service to its closed fallback unless
    // one is installed.
    FileDialogSlot.Platform = Dialogs;
    UrlOpenSlot.Platform = Urls;
    ProgramStartSlot.Platform = Starter;
    ProgramLookupSlot.Platform = Lookup;
}

QString GetWritableFileName(bool Save, QWidget* Owner, const QString& Filter, const QString& SelectedFilter,
                            const QString& StartPath)
{
    QString start = StartPath;
    for (;;) {
        // The save dialog is asked to confirm overwriting an existing file. The open dialog is
        // held to the same writability check, since both pick files the program writes back.
        const QString path =
            Save ? FileDialogs().GetSaveFileName(Owner, QString(), Filter, SelectedFilter, start,
                                                 FileDialogService::Overwrite::Confirm)
                 : FileDialogs().GetOpenFileName(Owner, QString(), Filter, SelectedFilter, start);
        // An empty path is a cancel and ends the loop at once. Only a path that passes the file
        // access check is returned.
        if (path.isEmpty() || FileAccess().MayWrite(path))
            return path;
        Global::ShowMessageBox(path + QStringLiteral("\nThis file is read-only or lies in a write-protected folder.\n"
                                                     "Choose another file."),
                               MsgBox::Exclamation);
        // The dialog reopens at the rejected path so the user starts from where they were.
        start = path;
    }
}

} // namespace Services
