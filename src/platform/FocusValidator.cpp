#include "FocusValidator.h"

#include "TextBoxFunctions.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

FocusValidator::FocusValidator(QWidget* Window)
    : QObject(Window)
    , Owner(Window)
{
}

void FocusValidator::Watch(QLineEdit* Box, Check Validate)
{
    Q_ASSERT(Box && Validate);
    Checks[Box] = std::move(Validate);
    Box->installEventFilter(this);
    connect(Box, &QObject::destroyed, this, [this, Box] { Checks.erase(Box); });
}

bool FocusValidator::RunCheck(QLineEdit* Box)
{
    const auto it = Checks.find(Box);
    if (it == Checks.end() || Validating)
        return true;
    Validating = true;
    const bool accepted = it->second(Box);
    Validating = false;
    return accepted;
}

void FocusValidator::PutFocusBack(QLineEdit* Box)
{
    Box->setFocus(Qt::OtherFocusReason);
    TextBoxFunctions::SelectAllText(Box);
}

bool FocusValidator::Validate(QLineEdit* Box)
{
    // A refusal whose focus has not been put back yet still stands.
    if (Refused)
        return false;
    QPointer<QLineEdit> guard(Box);
    if (RunCheck(Box))
        return true;
    if (guard)
        PutFocusBack(guard);
    return false;
}

bool FocusValidator::ValidateFocused()
{
    if (Refused)
        return false;
    auto* box = qobject_cast<QLineEdit*>(Owner->focusWidget());
    return box ? Validate(box) : true;
}

bool FocusValidator::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() == QEvent::FocusIn) {
        // After the event that brought the focus, so a mouse click does not undo it.
        // qobject_cast: a box half way through its destruction is no longer a QLineEdit.
        QPointer<QLineEdit> box = qobject_cast<QLineEdit*>(Watched);
        QTimer::singleShot(0, this, [box] {
            if (box && box->hasFocus())
                TextBoxFunctions::SelectAllText(box);
        });
    }
    if (Event->type() != QEvent::FocusOut || Refused)
        return QObject::eventFilter(Watched, Event);
    // A box that loses the focus because it is being destroyed is not validated.
    auto* box = qobject_cast<QLineEdit*>(Watched);
    if (!box)
        return QObject::eventFilter(Watched, Event);
    const auto reason = static_cast<QFocusEvent*>(Event)->reason();
    // Switching to another window or opening a popup is not leaving the box.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || !box->isVisible())
        return QObject::eventFilter(Watched, Event);
    QPointer<QLineEdit> guard(box);
    if (!RunCheck(box) && guard) {
        // Qt is still delivering this focus change; the focus goes back once it is done.
        Refused = box;
        // The widget that lost the focus meanwhile is not validated on the way back.
        QTimer::singleShot(0, this, [this] {
            if (Refused)
                PutFocusBack(Refused);
            Refused = nullptr;
        });
    }
    return QObject::eventFilter(Watched, Event);
}
