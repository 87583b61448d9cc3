#include "FakeMessageBoxService.h"
#include "FocusValidator.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

namespace {

// Two watched boxes that accept only "ok" or nothing (the check shows a
// message otherwise) and one plain box.
class Form
{
public:
    Form()
    {
        auto* layout = new QVBoxLayout(&Window);
        for (QLineEdit*& box : Boxes) {
            box = new QLineEdit;
            layout->addWidget(box);
        }
        for (int i = 0; i < 2; ++i)
            Validator->Watch(Boxes[i], [this, i](QLineEdit* Box) {
                ++Checks[i];
                if (Box->text().isEmpty() || Box->text() == QLatin1String("ok"))
                    return true;
                Messages->Show(nullptr, Box->text(), 0, QString());
                return false;
            });
        Window.show();
        Window.activateWindow();
        Active = QTest::qWaitForWindowActive(&Window);
    }

    QWidget Window;
    FocusValidator* Validator = new FocusValidator(&Window);
    std::array<QLineEdit*, 3> Boxes{};
    std::array<int, 2> Checks{};
    ScopedFakeMessageBoxes Messages;
    bool Active = false;
};

} // namespace

class tst_FocusValidator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void RefusedBoxKeepsTheFocus();
    void MessageMovingTheFocusDoesNotCheckAgain();
    void ButtonHandlersCheckTheFocusedBox();
    void KeysBeforeTheSecondSelectAreKept();
    void MenuBarIsNotLeaving();
    void RefusalActivatesTheWindowAgain();
};

void tst_FocusValidator::RefusedBoxKeepsTheFocus()
{
    Form f;
    QVERIFY(f.Active);
    f.Boxes[0]->setFocus();
    QTest::keyClicks(f.Boxes[0], "bad");
    // Into the other watched box: only the box left is checked.
    f.Boxes[1]->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(f.Boxes[0]->hasFocus());
    QCOMPARE(f.Boxes[0]->selectedText(), QStringLiteral("bad"));
    QCOMPARE(f.Checks, (std::array<int, 2>{1, 0}));
    QCOMPARE(f.Messages->Prompts(), QStringList{"bad"});

    f.Boxes[0]->setText(QStringLiteral("ok"));
    QTest::keyClick(f.Boxes[0], Qt::Key_Tab);
    QTRY_VERIFY(f.Boxes[1]->hasFocus());
    QCOMPARE(f.Checks, (std::array<int, 2>{2, 0}));
    // Focus in selects the whole text.
    f.Boxes[1]->setText(QStringLiteral("ok"));
    f.Boxes[0]->setFocus();
    QTRY_COMPARE(f.Boxes[0]->selectedText(), QStringLiteral("ok"));
}

void tst_FocusValidator::MessageMovingTheFocusDoesNotCheckAgain()
{
    Form f;
    QVERIFY(f.Active);
    // A real message box takes the focus while it is open.
    f.Messages->OnShow = [&](const FakeMessageBoxService::Shown&) { f.Boxes[1]->setFocus(Qt::OtherFocusReason); };
    f.Boxes[1]->setText(QStringLiteral("also bad"));
    f.Boxes[0]->setFocus();
    f.Boxes[0]->setText(QStringLiteral("bad"));
    f.Boxes[2]->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f.Boxes[0]->hasFocus());
    QTest::qWait(20);
    QCOMPARE(f.Checks, (std::array<int, 2>{1, 0}));
    QCOMPARE(f.Messages->Prompts(), QStringList{"bad"});
}

void tst_FocusValidator::ButtonHandlersCheckTheFocusedBox()
{
    Form f;
    QVERIFY(f.Active);
    f.Boxes[2]->setFocus();
    QTRY_VERIFY(f.Boxes[2]->hasFocus());
    QVERIFY(f.Validator->ValidateFocused()); // not watched
    f.Boxes[0]->setFocus();
    f.Boxes[0]->setText(QStringLiteral("bad"));
    QVERIFY(!f.Validator->ValidateFocused());
    QVERIFY(f.Boxes[0]->hasFocus());
    QCOMPARE(f.Boxes[0]->selectedText(), QStringLiteral("bad"));
    f.Boxes[0]->setText(QStringLiteral("ok"));
    QVERIFY(f.Validator->ValidateFocused());
    QCOMPARE(f.Checks, (std::array<int, 2>{3, 0}));
}

// Keys that arrive before the select-all posted for a mouse click replace the
// old text, and the select-all no longer undoes them.
void tst_FocusValidator::KeysBeforeTheSecondSelectAreKept()
{
    Form f;
    QVERIFY(f.Active);
    f.Boxes[1]->setText(QStringLiteral("old"));
    f.Boxes[1]->setFocus(Qt::MouseFocusReason);
    // What the click goes on to do: the cursor placed, the selection gone.
    f.Boxes[1]->setCursorPosition(1);
    QTest::keyClicks(f.Boxes[1], "ok");
    QTest::qWait(20);
    QTest::keyClick(f.Boxes[1], Qt::Key_Backspace);
    QCOMPARE(f.Boxes[1]->text(), QStringLiteral("o"));
}

// The menu bar takes the focus while its menus are used from the keyboard;
// the box comes back as it was, not checked and not selected again.
void tst_FocusValidator::MenuBarIsNotLeaving()
{
    Form f;
    QVERIFY(f.Active);
    f.Boxes[0]->setFocus();
    QTest::keyClicks(f.Boxes[0], "bad");
    f.Boxes[0]->setSelection(3, -2);
    f.Boxes[2]->setFocus(Qt::MenuBarFocusReason);
    QVERIFY(f.Boxes[2]->hasFocus());
    f.Boxes[0]->setFocus(Qt::MenuBarFocusReason);
    QTest::qWait(20);
    QCOMPARE(f.Checks, (std::array<int, 2>{0, 0}));
    QVERIFY(f.Messages->Boxes.isEmpty());
    QCOMPARE(f.Boxes[0]->selectedText(), QStringLiteral("ad"));
    QCOMPARE(f.Boxes[0]->cursorPosition(), 1);
}

// A message box can leave no window active when it closes; the focus of an
// inactive window is only remembered, and a click there would move it without
// leaving the box. The refused box's window is activated again.
void tst_FocusValidator::RefusalActivatesTheWindowAgain()
{
    Form f;
    QVERIFY(f.Active);
    f.Messages->OnShow = [](const FakeMessageBoxService::Shown&) {
        QWidget box;
        box.show();
        box.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&box));
    };
    f.Boxes[0]->setFocus();
    QTest::keyClicks(f.Boxes[0], "bad");
    QTest::keyClick(f.Boxes[0], Qt::Key_Tab);
    QCOMPARE(f.Messages->Prompts(), QStringList{"bad"});
    QTRY_VERIFY(f.Window.isActiveWindow());
    QTRY_VERIFY(f.Boxes[0]->hasFocus());
    QCOMPARE(f.Boxes[0]->selectedText(), QStringLiteral("bad"));

    // The same for a check that a button handler runs.
    f.Messages->Boxes.clear();
    f.Boxes[0]->setText(QStringLiteral("ok"));
    f.Boxes[2]->setFocus();
    QTRY_VERIFY(f.Boxes[2]->hasFocus());
    f.Boxes[1]->setText(QStringLiteral("worse"));
    QVERIFY(!f.Validator->Validate(f.Boxes[1]));
    QCOMPARE(f.Messages->Prompts(), QStringList{"worse"});
    QTRY_VERIFY(f.Window.isActiveWindow());
    QTRY_VERIFY(f.Boxes[1]->hasFocus());
    QCOMPARE(f.Boxes[1]->selectedText(), QStringLiteral("worse"));
}

QTEST_MAIN(tst_FocusValidator)
#include "tst_FocusValidator.moc"
