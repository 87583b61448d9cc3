#include "FocusValidator.h"

#include "TextBoxFunctions.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <utility>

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
    // A closed message box need not give its owner the activation back, and the
    // focus of a window that is not active is only remembered: the next click
    // in it would move the focus without leaving the box.
    if (QWidget* window = Box->window(); !window->isActiveWindow())
        window->activateWindow();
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

void FocusValidator::FocusIn(QLineEdit* Box, Qt::FocusReason Reason)
{
    const bool fromMenuBar = std::exchange(InMenuBar, nullptr) == Box;
    if (Reason == Qt::MenuBarFocusReason || Reason == Qt::PopupFocusReason) {
        if (fromMenuBar && KeptSelection.Length > 0) {
            // With the cursor at the end of the selection where it stood.
            const bool cursorFirst = KeptSelection.Cursor == KeptSelection.Start;
            Box->setSelection(cursorFirst ? KeptSelection.Start + KeptSelection.Length : KeptSelection.Start,
                              cursorFirst ? -KeptSelection.Length : KeptSelection.Length);
        } else if (fromMenuBar) {
            Box->setCursorPosition(KeptSelection.Cursor);
        }
        return;
    }
    // Now, so keys that are already on their way replace the text; and once
    // more after the event that brought the focus, since a mouse click goes
    // on to place the cursor.
    TextBoxFunctions::SelectAllText(Box);
    SelectPending = Box;
    QPointer<QLineEdit> box = Box;
    QTimer::singleShot(0, this, [this, box] {
        if (box && box == SelectPending && box->hasFocus())
            TextBoxFunctions::SelectAllText(box);
        if (box == SelectPending)
            SelectPending = nullptr;
    });
}

void FocusValidator::FocusOut(QLineEdit* Box, Qt::FocusReason Reason)
{
    if (Reason == Qt::MenuBarFocusReason) {
        InMenuBar = Box;
        KeptSelection = {Box->selectionStart(), static_cast<int>(Box->selectedText().size()), Box->cursorPosition()};
    }
    // Switching to another window or opening a menu or popup is not leaving the box.
    if (Refused || Reason == Qt::ActiveWindowFocusReason || Reason == Qt::PopupFocusReason ||
        Reason == Qt::MenuBarFocusReason || !Box->isVisible())
        return;
    QPointer<QLineEdit> guard(Box);
    if (!RunCheck(Box) && guard) {
        // Qt is still delivering this focus change; the focus goes back once it is done.
        Refused = Box;
        // The widget that lost the focus meanwhile is not validated on the way back.
        QTimer::singleShot(0, this, [this] {
            if (Refused)
                PutFocusBack(Refused);
            Refused = nullptr;
        });
    }
}

bool FocusValidator::eventFilter(QObject* Watched, QEvent* Event)
{
    // qobject_cast: a box half way through its destruction is no longer a QLineEdit
    // and is not validated.
    auto* box = qobject_cast<QLineEdit*>(Watched);
    if (!box)
        return QObject::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusIn:
        FocusIn(box, static_cast<QFocusEvent*>(Event)->reason());
        break;
    case QEvent::FocusOut:
        FocusOut(box, static_cast<QFocusEvent*>(Event)->reason());
        break;
    case QEvent::KeyPress:
        // A key typed before the second select-all meets the text as a slow one would.
        if (box == SelectPending) {
            SelectPending = nullptr;
            TextBoxFunctions::SelectAllText(box);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}
