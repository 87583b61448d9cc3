#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>

class QLineEdit;
class QWidget;

// Numeric entry boxes: their whole text is selected when they get the focus,
// and they are validated when the focus leaves them. A refused value puts the
// focus back into the box with its whole text selected, its window activated
// again if it is no longer the active one. Opening a menu, a
// popup or another window is not leaving: the box is neither checked nor
// selected again when the focus comes back from there. Handlers of buttons
// that can be clicked without a focus change (mnemonics, buttons that take no
// click focus) call ValidateFocused() first and stop when it refuses.
class FocusValidator : public QObject
{
    Q_OBJECT
public:
    // Returns true when the box's text is accepted (it may rewrite the text);
    // a check that only warns returns true.
    using Check = std::function<bool(QLineEdit*)>;

    // Window: the window whose boxes are watched; it owns the validator.
    explicit FocusValidator(QWidget* Window);

    void Watch(QLineEdit* Box, Check Validate);
    // Runs the check of Box now, as if the focus were leaving it.
    bool Validate(QLineEdit* Box);
    // Runs the check of the watched box that holds the window's focus, if any.
    bool ValidateFocused();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    struct Selection
    {
        int Start = -1;
        int Length = 0;
        int Cursor = 0;
    };

    bool RunCheck(QLineEdit* Box);
    static void PutFocusBack(QLineEdit* Box);
    void FocusIn(QLineEdit* Box, Qt::FocusReason Reason);
    void FocusOut(QLineEdit* Box, Qt::FocusReason Reason);

    QWidget* Owner;
    std::map<QLineEdit*, Check> Checks;
    // The check's message box moves the focus itself; that must not validate again.
    bool Validating = false;
    // A box refused on focus-out, until the focus is back in it.
    QPointer<QLineEdit> Refused;
    // A box that got the focus and whose text is to be selected once more, after
    // the mouse click that may have brought the focus, or before the first key.
    QPointer<QLineEdit> SelectPending;
    // The menu bar clears a box's selection when it takes the focus; it comes back with it.
    QPointer<QLineEdit> InMenuBar;
    Selection KeptSelection;
};
