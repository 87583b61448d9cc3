#pragma once

#include "ValueCommitRules.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>

class FocusValidator;
class QComboBox;
class QLineEdit;
class QWidget;

// The main window's two in-place editors: the numeric box Text1 and the
// drop-down Combo1, shared by the tabs. Both are children of the window itself,
// placed in its coordinates over a list cell or a value box. The parameter
// being edited, and what the tab that opened the editor does with its value,
// are bound to the editor when it opens; no text the user can change carries them.
class InPlaceEditors : public QObject
{
    Q_OBJECT
public:
    // What the tab that opens Text1 does with it.
    struct Text1Hooks
    {
        // Commits Text for parameter Tag; a refusal's message is shown here.
        std::function<ValueCommitRules::CommitResult(int Tag, const QString& Text)> Commit;
        // Text1 has lost the focus after its commit.
        std::function<void()> LostFocus;
    };
    // Writes the value a drop-down entry stands for.
    using ChoiceCommit = std::function<void(int Tag, qint32 Value)>;

    // One entry of the drop-down: its text and the value it stands for.
    struct Choice
    {
        QString Text;
        qint32 Value = 0;
    };

    explicit InPlaceEditors(QWidget* Window);
    ~InPlaceEditors() override;

    int Text1Tag() const { return Text1Param; }
    int Combo1Tag() const { return Combo1Param; }

    // Opens Text1 over Rect (window coordinates) with Text selected; Typed, when
    // given, is typed into it as keys once it has the focus. Origin gets
    // the focus back after Enter or Esc.
    void OpenText1(int Tag, const QRect& Rect, const QString& Text, Text1Hooks Hooks,
                   const QString& Typed = QString(), QWidget* Origin = nullptr);
    // Opens Combo1 over Rect with Choices; the entry standing for Current is
    // selected (none when no entry does).
    void OpenCombo1(int Tag, const QRect& Rect, const QVector<Choice>& Choices, qint32 Current,
                    ChoiceCommit Commit, QWidget* Origin = nullptr);
    // Hides both editors; nothing is written.
    void CloseEditors();
    // Leaves the open editor as a focus change would: Text1 commits with its
    // checks, Combo1 its entry, and the editor closes. False when Text1 refuses
    // its value; it then stays open with the focus and its text selected.
    bool LeaveEditors();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool Text1_Validate(QLineEdit* Box);
    bool CommitText1();
    bool Text1_KeyDown(int Key);
    void Text1_FocusOut();
    void Text1_LostFocus();
    bool Combo1_KeyDown(int Key);
    void Combo1_Validate();
    void ReturnFocus(QWidget* Editor);
    void FocusChanged(QWidget* Old, QWidget* Now);

    QLineEdit* Text1 = nullptr;
    QComboBox* Combo1 = nullptr;
    Text1Hooks Text1Target;
    ChoiceCommit Combo1Commit;
    FocusValidator* Validator = nullptr;
    int Text1Param = 0;
    // Text1's lost-focus step runs once for each opening, however it is left.
    bool Text1Open = false;
    bool Leaving = false;
    int Combo1Param = 0;
    QPointer<QWidget> Text1Origin;
    QPointer<QWidget> Combo1Origin;
    // The editor that the menu bar took the focus from, until it has it back.
    QPointer<QWidget> InMenuBar;
};
