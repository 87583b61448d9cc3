/*
 * Holds the process-wide message-box service. An installed service, set with its owner window,
 * wins over the platform one. With neither, a built-in service answers as if the box were closed
 * at once.
 */
#include "MessageBoxService.h"

#include "Global.h"

#include <QObject>
#include <QPointer>

namespace Global {

namespace {

MessageBoxService* InstalledService = nullptr;
MessageBoxService* PlatformService = nullptr;
// A QPointer turns null when the owner is destroyed, so MessageBoxOwner then returns nullptr
// instead of a dangling pointer.
QPointer<QObject> InstalledOwner;

// The box closed at once: the answer of Esc or the close box.
class ClosedMessageBoxService : public MessageBoxService
{
public:
    int Show(QObject*, const QString&, int Style, const QString&) override
    {
        // The low four bits hold the button set and the icon codes sit above them.
        // Exclamation|YesNo is 52, and 52 & 0x0F is 4, so the answer is No.
        switch (Style & 0x0F) {
        case MsgBox::YesNoCancel: return MsgBox::Cancel;
        case MsgBox::YesNo: return MsgBox::No;
        default: return MsgBox::Ok;
        }
    }
};

} // namespace

int ShowMessageBox(const QString& Prompt, int Style, const QString& Title)
{
    const QString caption = Title.isEmpty() ? QString::fromLatin1(AppTitle) : Title;
    return MessageBoxes().Show(MessageBoxOwner(), Prompt, Style, caption);
}

int ShowMessageBox(const RuleMessage& Message)
{
    Q_ASSERT(!Message.IsEmpty());
    return ShowMessageBox(Message.Prompt, Message.Style, Message.Title);
}

MessageBoxService* SetMessageBoxService(MessageBoxService* Service, QObject* Owner)
{
    MessageBoxService* previous = InstalledService;
    InstalledService = Service;
    // The owner is replaced together with the service, even when it is null.
    InstalledOwner = Owner;
    return previous;
}

MessageBoxService& MessageBoxes()
{
    static ClosedMessageBoxService closed;
    if (InstalledService)
        return *InstalledService;
    return PlatformService ? *PlatformService : closed;
}

void SetPlatformMessageBoxService(MessageBoxService* Service)
{
    PlatformService = Service;
}

QObject* MessageBoxOwner()
{
    return InstalledOwner.data();
}

} // namespace Global
