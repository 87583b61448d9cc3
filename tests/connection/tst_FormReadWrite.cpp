/*
 * Tests the read/write prompt: its three toolbar buttons' captions, tooltips and icons, that the
 * window lacks minimize and maximize boxes, and the number Ask returns for each way the prompt can
 * be left. Ask blocks while the prompt is open, so every test that needs to act on the prompt goes
 * through AskAnd. AskAnd starts a polling timer before calling Ask, and the timer does the test's
 * action from inside Ask's wait.
 */
#include "Child.h"
#include "FormReadWrite.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <functional>

class tst_FormReadWrite : public QObject
{
    Q_OBJECT

private:
    // Runs Act on the prompt once it is showing and active (shortcuts need an
    // active window), then returns what Ask gave. A prompt that never gets
    // there is cancelled after a while, so the test fails instead of hanging.
    static int AskAnd(QWidget* Owner, const std::function<void(FormReadWrite*)>& Act, bool* Acted)
    {
        // Fires every 10 ms for as long as AskAnd runs. It is destroyed when AskAnd returns, so
        // its connection ends with it.
        QTimer poll;
        QElapsedTimer clock;
        clock.start();
        *Acted = false;
        // Everything is captured by reference. This is fine because the lambda can only run while
        // AskAnd's locals are alive.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<FormReadWrite*>(QApplication::activeModalWidget());
            // Acted makes Act run once, even though the timer keeps firing until Ask returns. If
            // the active modal widget is not a FormReadWrite, nothing is done, not even the
            // timeout cancel.
            if (*Acted || !prompt)
                return;
            if (prompt->isVisible() && prompt->isActiveWindow()) {
                *Acted = true;
                Act(prompt);
            } else if (clock.elapsed() > 10000) {
                prompt->reject();
            }
        });
        poll.start(10);
        return FormReadWrite::Ask(Owner);
    }

private Q_SLOTS:
    void ButtonsHaveTheirCaptionsAndTooltips_data()
    {
        QTest::addColumn<QString>("Key");
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<QString>("ToolTip");
        // The padded Read caption is expected exactly, spaces included. The ampersands give the
        // Alt+R, Alt+W and Alt+C mnemonics.
        QTest::newRow("Read") << "Read" << "      &Read     " << "Read parameters from HVR-4100";
        QTest::newRow("Write") << "Write" << "&Write" << "Write parameters to HVR-4100";
        QTest::newRow("Cancel") << "Cancel" << "&Cancel" << "Cancel and stay offline";
    }

    void ButtonsHaveTheirCaptionsAndTooltips()
    {
        QFETCH(QString, Key);
        QFETCH(QString, Caption);
        QFETCH(QString, ToolTip);
        FormReadWrite prompt;
        QCOMPARE(prompt.windowTitle(), QStringLiteral("Vantelo"));
        // Each button is found by its object name, which is the Key column, inside the toolbar
        // named Toolbar1.
        auto* button = Child<QToolButton>(Child<QToolBar>(&prompt, "Toolbar1"), Key);
        QCOMPARE(button->text(), Caption);
        QCOMPARE(button->toolTip(), ToolTip);
        QVERIFY(!button->icon().isNull());
        QVERIFY(!(prompt.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(prompt.windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void EachWayOfLeavingGivesItsChoice_data()
    {
        QTest::addColumn<QString>("Way");
        QTest::addColumn<int>("Expected");
        // Read gives 0, Write 1 and Cancel 2. Esc and the close box give the same 2 as Cancel.
        QTest::newRow("Read clicked") << "Read" << 0;
        QTest::newRow("Write clicked") << "Write" << 1;
        QTest::newRow("Cancel clicked") << "Cancel" << 2;
        QTest::newRow("Read by Alt+R") << "Alt+R" << 0;
        QTest::newRow("Write by Alt+W") << "Alt+W" << 1;
        QTest::newRow("Esc") << "Esc" << 2;
        QTest::newRow("close box") << "Close" << 2;
    }

    void EachWayOfLeavingGivesItsChoice()
    {
        QFETCH(QString, Way);
        QFETCH(int, Expected);
        QWidget owner;
        owner.show();
        bool acted = false;
        const int choice = AskAnd(&owner, [&](FormReadWrite* prompt) {
            if (Way == QLatin1String("Esc"))
                QTest::keyClick(prompt, Qt::Key_Escape);
            else if (Way == QLatin1String("Close"))
                prompt->close();
            else if (Way == QLatin1String("Alt+R"))
                QTest::keyClick(prompt, Qt::Key_R, Qt::AltModifier);
            else if (Way == QLatin1String("Alt+W"))
                QTest::keyClick(prompt, Qt::Key_W, Qt::AltModifier);
            else
                Child<QToolButton>(prompt, Way)->click();
        }, &acted);
        // Checked before the choice, so a prompt cancelled by AskAnd's timeout fails here rather
        // than passing as Cancel's 2.
        QVERIFY(acted);
        QCOMPARE(choice, Expected);
    }

    void ClosingAfterAnEarlierWriteIsStillCancel()
    {
        QWidget owner;
        owner.show();
        bool acted = false;
        QCOMPARE(AskAnd(&owner, [](FormReadWrite* prompt) { Child<QToolButton>(prompt, "Write")->click(); }, &acted), 1);
        QVERIFY(acted);
        // A second Ask on a fresh prompt. Closing it must give 2, not the 1 from the earlier Write
        // click. AskAnd resets acted itself.
        QCOMPARE(AskAnd(&owner, [](FormReadWrite* prompt) { prompt->close(); }, &acted), 2);
        QVERIFY(acted);
    }
};

QTEST_MAIN(tst_FormReadWrite)
#include "tst_FormReadWrite.moc"
