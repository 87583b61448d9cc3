#pragma once

// Test doubles of the platform services in Services.h: each records its calls
// and answers from a queue the test fills. Installed for their lifetime.

#include "FakeFileAccess.h"
#include "Services.h"

#include <QPair>
#include <QString>
#include <QStringList>

struct FakeFileDialogs : FileDialogService
{
    struct Call
    {
        bool Save;
        QString Title;
        QString Filter;
        QString SelectedFilter;
        QString StartPath;
        Overwrite Existing; // Confirm for open dialogs
    };

    QStringList Answers; // an empty answer, or none queued, is a cancel
    QList<Call> Calls;
    FileDialogService* Previous;

    FakeFileDialogs() : Previous(Services::SetFileDialogs(this)) {}
    ~FakeFileDialogs() override { Services::SetFileDialogs(Previous); }

    QString GetOpenFileName(QWidget*, const QString& Title, const QString& Filter, const QString& Selected,
                            const QString& Start) override
    {
        // Open dialogs are logged with Save false and Overwrite::Confirm, so a test tells them
        // from save dialogs by Save alone.
        return Answer({false, Title, Filter, Selected, Start, Overwrite::Confirm});
    }
    QString GetSaveFileName(QWidget*, const QString& Title, const QString& Filter, const QString& Selected,
                            const QString& Start, Overwrite Existing) override
    {
        return Answer({true, Title, Filter, Selected, Start, Existing});
    }

private:
    QString Answer(const Call& Made)
    {
        Calls.append(Made);
        // Each call uses up one queued answer: with Answers {"a.fil", ""}, the first dialog
        // returns a.fil, the second is cancelled, and a third also cancels.
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
};

struct FakeUrlOpener : UrlOpenService
{
    QStringList Opened;
    // Every OpenUrl call returns this after logging the URL; set it false to exercise the failure
    // path.
    bool Result = true;
    UrlOpenService* Previous;

    FakeUrlOpener() : Previous(Services::SetUrlOpener(this)) {}
    ~FakeUrlOpener() override { Services::SetUrlOpener(Previous); }

    bool OpenUrl(const QString& Url) override
    {
        Opened.append(Url);
        return Result;
    }
};

struct FakeProgramStarter : ProgramStartService
{
    QList<QPair<QString, QStringList>> Started;
    bool Result = true;
    ProgramStartService* Previous;

    FakeProgramStarter() : Previous(Services::SetProgramStarter(this)) {}
    ~FakeProgramStarter() override { Services::SetProgramStarter(Previous); }

    bool StartDetached(const QString& Program, const QStringList& Arguments) override
    {
        Started.append({Program, Arguments});
        return Result;
    }
};

struct FakeProgramLookup : ProgramLookupService
{
    QStringList Present; // names found, mapped to "/usr/bin/<name>"
    QStringList Asked;
    ProgramLookupService* Previous;

    FakeProgramLookup() : Previous(Services::SetProgramLookup(this)) {}
    ~FakeProgramLookup() override { Services::SetProgramLookup(Previous); }

    QString FindProgram(const QString& Name) override
    {
        Asked.append(Name);
        // Every name is logged in Asked whether it is found or not; a name not in Present gets an
        // empty QString.
        return Present.contains(Name) ? QStringLiteral("/usr/bin/") + Name : QString();
    }
};
