#include "InPlaceEditors.h"

#include "FocusValidator.h"
#include "Global.h"
#include "TextBoxFunctions.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <utility>

namespace {

constexpr int Text1MaxLength = 7;

bool IsEnter(int Key)
{
    return Key == Qt::Key_Return || Key == Qt::Key_Enter;
}

// Switching windows, opening the drop-down's list or a menu is not leaving the editor.
bool LeavesEditor(QEvent* Event)
{
    const auto reason = static_cast<QFocusEvent*>(Event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
           reason != Qt::MenuBarFocusReason;
}

bool IsMenu(const QWidget* Widget)
{
    return qobject_cast<const QMenuBar*>(Widget) || qobject_cast<const QMenu*>(Widget);
}

} // namespace

InPlaceEditors::InPlaceEditors(QWidget* Window) : QObject(Window)
{
    setObjectName(QStringLiteral("InPlaceEditors"));
    Text1 = new QLineEdit(Window);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(Text1MaxLength);
    Text1->hide();
    // Ours first: filters run last-installed first, so the validator decides
    // before the lost-focus step looks at where the focus ended up.
    Text1->installEventFilter(this);
    Validator = new FocusValidator(Window);
    Validator->Watch(Text1, [this](QLineEdit* Box) { return Text1_Validate(Box); });

    Combo1 = new QComboBox(Window);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->hide();
    Combo1->installEventFilter(this);

    Text1->raise();
    Combo1->raise();
    connect(qApp, &QApplication::focusChanged, this, &InPlaceEditors::FocusChanged);
}

// The editors go first and hidden, so no commit runs into a window being taken down.
InPlaceEditors::~InPlaceEditors()
{
    for (QWidget* editor : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Combo1)}) {
        editor->removeEventFilter(this);
        editor->hide();
        delete editor;
    }
}

void InPlaceEditors::OpenText1(int Tag, const QRect& Rect, const QString& Text, Text1Hooks Hooks,
                               const QString& Typed, QWidget* Origin)
{
    Q_ASSERT(Hooks.Commit);
    Text1Param = Tag;
    Text1Target = std::move(Hooks);
    Text1Origin = Origin;
    Text1Open = true;
    // A display text longer than the typing limit is shown whole.
    Text1->setMaxLength(std::max<int>(Text1MaxLength, Text.size()));
    Text1->setText(Text);
    // The box's own font, which it chose so its widest value fits.
    Text1->setFont(Origin ? Origin->font() : Text1->parentWidget()->font());
    Text1->setGeometry(Rect);
    Text1->show();
    Text1->raise();
    Text1->setFocus(Qt::OtherFocusReason);
    TextBoxFunctions::SelectAllText(Text1);
    // Typed now, as keys in the editor: keys that follow are already on their way to it.
    for (const QChar c : Typed) {
        QKeyEvent key(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Text1, &key);
    }
}

void InPlaceEditors::OpenCombo1(int Tag, const QRect& Rect, const QVector<Choice>& Choices, qint32 Current,
                                ChoiceCommit Commit, QWidget* Origin)
{
    Q_ASSERT(Commit);
    Combo1Param = Tag;
    Combo1Commit = std::move(Commit);
    Combo1Origin = Origin;
    // Made editable on first use: its line edit costs the first window time.
    if (!Combo1->isEditable())
        Combo1->setEditable(true);
    Combo1->clear();
    for (const Choice& choice : Choices)
        Combo1->addItem(choice.Text, choice.Value);
    // The entry of the parameter's own value, wherever it stands in the list.
    Combo1->setCurrentIndex(Combo1->findData(Current));
    Combo1->move(Rect.topLeft());
    Combo1->resize(Rect.width(), Combo1->sizeHint().height());
    Combo1->show();
    Combo1->raise();
    Combo1->setFocus(Qt::OtherFocusReason);
    // As in Text1: a typed entry replaces the text, and the list completes it.
    Combo1->lineEdit()->selectAll();
}

void InPlaceEditors::CloseEditors()
{
    if (Text1->isVisible())
        Text1->hide();
    if (Combo1->isVisible())
        Combo1->hide();
}

bool InPlaceEditors::LeaveEditors()
{
    // A commit may wait for the line with events running; a command meanwhile is refused.
    if (Leaving)
        return false;
    Leaving = true;
    bool accepted = true;
    if (Text1->isVisible()) {
        accepted = Validator->Validate(Text1);
        // Hidden before the focus moves, so the validator does not commit a second time.
        if (accepted) {
            Text1->hide();
            ReturnFocus(Text1);
            Text1_LostFocus();
        }
    }
    if (accepted && Combo1->isVisible()) {
        Combo1_Validate();
        Combo1->hide();
        ReturnFocus(Combo1);
    }
    Leaving = false;
    return accepted;
}

bool InPlaceEditors::Text1_Validate(QLineEdit* Box)
{
    // A hidden editor has been dropped; leaving an empty one drops the edit too.
    if (!Box->isVisible() || Box->text().isEmpty())
        return true;
    return CommitText1();
}

bool InPlaceEditors::CommitText1()
{
    const ValueCommitRules::CommitResult result = Text1Target.Commit(Text1Param, Text1->text());
    if (!result.Written)
        Global::ShowMessageBox(result.Message);
    return result.Written;
}

bool InPlaceEditors::Text1_KeyDown(int Key)
{
    if (Key == Qt::Key_Escape) {
        Text1->hide();
        ReturnFocus(Text1);
        return true;
    }
    if (!IsEnter(Key))
        return false;
    // Hidden before the focus moves, so leaving does not commit a second time.
    if (CommitText1()) {
        Text1->hide();
        ReturnFocus(Text1);
    } else {
        TextBoxFunctions::SelectAllText(Text1);
    }
    return true;
}

void InPlaceEditors::Text1_FocusOut()
{
    // Once the validator has had its say: a refused value has the focus back by then.
    QPointer<QLineEdit> box = Text1;
    QTimer::singleShot(0, this, [this, box] {
        if (box && !box->hasFocus())
            Text1_LostFocus();
    });
}

void InPlaceEditors::Text1_LostFocus()
{
    Text1->hide();
    if (std::exchange(Text1Open, false) && Text1Target.LostFocus)
        Text1Target.LostFocus();
}

bool InPlaceEditors::Combo1_KeyDown(int Key)
{
    if (Key == Qt::Key_Escape) {
        Combo1->hide();
        ReturnFocus(Combo1);
        return true;
    }
    if (IsEnter(Key)) {
        // Leaving the drop-down commits it.
        ReturnFocus(Combo1);
        return true;
    }
    return false;
}

void InPlaceEditors::Combo1_Validate()
{
    if (!Combo1->isVisible())
        return;
    // Typed text that names no entry changes nothing.
    const int index = Combo1->findText(Combo1->currentText(), Qt::MatchFixedString);
    if (index >= 0)
        Combo1Commit(Combo1Param, Combo1->itemData(index).toInt());
}

void InPlaceEditors::FocusChanged(QWidget* /*Old*/, QWidget* Now)
{
    if (!InMenuBar || !Now || IsMenu(Now) || Now->window() != InMenuBar->window())
        return;
    QPointer<QWidget> editor = std::exchange(InMenuBar, nullptr);
    // From the menu bar to another control: the editor is left now.
    if (editor != Now && editor->isVisible()) {
        QFocusEvent leave(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(editor, &leave);
    }
}

void InPlaceEditors::ReturnFocus(QWidget* Editor)
{
    QPointer<QWidget> origin = Editor == Text1 ? Text1Origin : Combo1Origin;
    if (origin && origin->isVisible() && origin->isEnabled())
        origin->setFocus(Qt::OtherFocusReason);
    else if (Editor->hasFocus())
        Editor->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

bool InPlaceEditors::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type type = Event->type();
    if (type == QEvent::FocusOut && (Watched == Text1 || Watched == Combo1)) {
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        InMenuBar = reason == Qt::MenuBarFocusReason ? static_cast<QWidget*>(Watched) : nullptr;
    }
    if (Watched == Text1) {
        if (type == QEvent::KeyPress && Text1_KeyDown(static_cast<QKeyEvent*>(Event)->key()))
            return true;
        if (type == QEvent::FocusOut && LeavesEditor(Event))
            Text1_FocusOut();
    } else if (Watched == Combo1) {
        if (type == QEvent::KeyPress && Combo1_KeyDown(static_cast<QKeyEvent*>(Event)->key()))
            return true;
        if (type == QEvent::FocusOut && LeavesEditor(Event)) {
            Combo1_Validate();
            Combo1->hide();
        }
    }
    return QObject::eventFilter(Watched, Event);
}
