#include "FormReadWrite.h"

#include <QApplication>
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
    // Runs Act on the prompt once it is showing, then returns what Ask gave.
    static int AskAnd(QWidget* Owner, const std::function<void(FormReadWrite*)>& Act)
    {
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<FormReadWrite*>(QApplication::activeModalWidget());
            if (!acted && prompt && prompt->isVisible()) {
                acted = true;
                Act(prompt);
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
        QCOMPARE(prompt.Toolbar1->objectName(), QStringLiteral("Toolbar1"));
        QToolButton* button = prompt.Button(Key);
        QVERIFY(button);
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
                prompt->Button(Way)->click();
        });
        QCOMPARE(choice, Expected);
    }

    void ClosingAfterAnEarlierWriteIsStillCancel()
    {
        QWidget owner;
        owner.show();
        QCOMPARE(AskAnd(&owner, [](FormReadWrite* prompt) { prompt->Button(QStringLiteral("Write"))->click(); }), 1);
        QCOMPARE(AskAnd(&owner, [](FormReadWrite* prompt) { prompt->close(); }), 2);
    }
};

QTEST_MAIN(tst_FormReadWrite)
#include "tst_FormReadWrite.moc"
