#pragma once

#include "Global.h"
#include "MessageBoxService.h"

#include <QList>
#include <QString>

#include <functional>

class QObject;

// Answers message boxes from a queue and records what was shown. With the queue
// empty it answers Cancel when the box has one, No on Yes/No, else OK.
class FakeMessageBoxService : public MessageBoxService
{
public:
    struct Shown
    {
        QString Prompt;
        int Style = 0;
        QString Title;
        QObject* Owner = nullptr;
    };

    QList<int> Answers;
    QList<Shown> Boxes;
    // Called while the box is "open", before it answers.
    std::function<void(const Shown&)> OnShow;

    int Show(QObject* Owner, const QString& Prompt, int Style, const QString& Title) override
    {
        Boxes.append(Shown{Prompt, Style, Title, Owner});
        if (OnShow)
            OnShow(Boxes.last());
        if (!Answers.isEmpty())
            return Answers.takeFirst();
        switch (Style & 0x0F) {
        case MsgBox::YesNoCancel: return MsgBox::Cancel;
        case MsgBox::YesNo: return MsgBox::No;
        default: return MsgBox::Ok;
        }
    }

    QStringList Prompts() const
    {
        QStringList out;
        for (const Shown& box : Boxes)
            out << box.Prompt;
        return out;
    }
};

// Installs a FakeMessageBoxService for ShowMessageBox and the entry checks for
// the lifetime of this object, then puts the previous service back.
class ScopedFakeMessageBoxes
{
public:
    explicit ScopedFakeMessageBoxes(QObject* Owner = nullptr)
        : PreviousOwner(Global::MessageBoxOwner()), Previous(Global::SetMessageBoxService(&Fake, Owner))
    {
    }
    ~ScopedFakeMessageBoxes() { Global::SetMessageBoxService(Previous, PreviousOwner); }
    ScopedFakeMessageBoxes(const ScopedFakeMessageBoxes&) = delete;
    ScopedFakeMessageBoxes& operator=(const ScopedFakeMessageBoxes&) = delete;

    FakeMessageBoxService* operator->() { return &Fake; }
    FakeMessageBoxService& Service() { return Fake; }

private:
    FakeMessageBoxService Fake;
    QObject* PreviousOwner;
    MessageBoxService* Previous;
};
