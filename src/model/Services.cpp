/*
 * Provides file dialogs, URL opening, detached program starts and executable lookup through
 * replaceable services. Each accessor returns the substitute installed in its slot, else a
 * function-local Qt-backed instance built on first use. The Set functions swap the substitute in,
 * so a test can install a fake and later restore what was there.
 */
#include "Services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

class QtFileDialogService : public FileDialogService
{
public:
    QString GetOpenFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                            const QString& SelectedFilter, const QString& StartPath) override
    {
        // The copy is the dialog's initially selected filter, which the dialog may overwrite; the
        // change never reaches the caller.
        QString selected = SelectedFilter;
        return QFileDialog::getOpenFileName(Owner, Title, StartPath, Filter, &selected);
    }

    QString GetSaveFileName(QWidget* Owner, const QString& Title, const QString& Filter,
                            const QString& SelectedFilter, const QString& StartPath, Overwrite Existing) override
    {
        QString selected = SelectedFilter;
        // With Replace the dialog asks no overwrite confirmation; any other value keeps Qt's
        // default question.
        const QFileDialog::Options options =
            Existing == Overwrite::Replace ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
        return QFileDialog::getSaveFileName(Owner, Title, StartPath, Filter, &selected, options);
    }
};

class DesktopUrlOpenService : public UrlOpenService
{
public:
    bool OpenUrl(const QString& Url) override { return QDesktopServices::openUrl(QUrl(Url)); }
};

class ProcessStartService : public ProgramStartService
{
public:
    bool StartDetached(const QString& Program, const QStringList& Arguments) override
    {
        return QProcess::startDetached(Program, Arguments);
    }
};

class PathLookupService : public ProgramLookupService
{
public:
    QString FindProgram(const QString& Name) override { return QStandardPaths::findExecutable(Name); }
};

template <typename Service>
struct Slot
{
    Service* Installed = nullptr;

    // Real is used only while the slot holds null, so setting null returns to the Qt-backed
    // service.
    Service& Get(Service& Real) const { return Installed ? *Installed : Real; }
    // Hands back the previous service so the caller can reinstall it; the slot neither owns nor
    // deletes either pointer.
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
    static QtFileDialogService real;
    return FileDialogSlot.Get(real);
}

UrlOpenService& UrlOpener()
{
    static DesktopUrlOpenService real;
    return UrlOpenSlot.Get(real);
}

ProgramStartService& ProgramStarter()
{
    static ProcessStartService real;
    return ProgramStartSlot.Get(real);
}

ProgramLookupService& ProgramLookup()
{
    static PathLookupService real;
    return ProgramLookupSlot.Get(real);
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

} // namespace Services
