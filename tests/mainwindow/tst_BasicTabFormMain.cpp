/*
 * Tests the Basic tab inside the full main window: keys in the value boxes opening the Text1
 * editor, the display timer running only while Basic is the current tab, and the box layout after
 * going online to a simulated unit in each mode. Each test builds a window, loads it with
 * Form_Load, shows it and waits until it is exposed before touching any child. Message boxes are
 * faked for the length of each test, and the tests that open Text1 or go online end by checking
 * that none was raised.
 */
#include "BasicTabWidget.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "CommandLine.h"
#include "ConnectionSession.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMain.h"
#include "InPlaceEditors.h"
#include "OnlineRig.h"
#include "ProgramFolder.h"
#include "SimUnit.h"


#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

// The main window, counting the connection's first-read notices.
class NoticedFormMain : public FormMain
{
public:
    // OnlineInEachMode waits for this to be exactly 1, so a second first-read notice fails that
    // test.
    int FirstReads = 0;
    void FirstReadDone() override
    {
        // The base handler runs first, so the count rises only after FormMain has finished its own
        // first-read work.
        FormMain::FirstReadDone();
        ++FirstReads;
    }
};

// The Basic tab inside the main window: the value boxes open Text1, the display
// timer animates the tab.
class TestBasicTabFormMain : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;

private Q_SLOTS:
    // initTestCase runs before every other slot, so each window below loads from the build's
    // binary folder.
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }

    void ValueBoxOpensText1_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("typed"); // empty: the box's own text

        // The index picks both the box, TextParam index, and the tag that Text1 must carry,
        // TextParamTags[index].
        QTest::newRow("keypad 5 in Far Distance") << 1 << 4 << int(Qt::Key_5) << int(Qt::KeypadModifier) << true << "5";
        QTest::newRow("digit 7 in Min Range") << 1 << 2 << int(Qt::Key_7) << 0 << true << "7";
        QTest::newRow("Right in Max Range") << 1 << 5 << int(Qt::Key_Right) << 0 << true << "";
        // A key that opens nothing is checked by waiting 50 ms and finding Text1 still hidden.
        QTest::newRow("letter A opens nothing") << 1 << 4 << int(Qt::Key_A) << 0 << false << "";
        // Box 8 is shown only in mode 0, so this row sets that mode.
        QTest::newRow("digit in Manual Output") << 0 << 8 << int(Qt::Key_3) << 0 << true << "3";
    }

    void ValueBoxOpensText1()
    {
        QFETCH(int, mode);
        QFETCH(int, index);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QFETCH(QString, typed);

        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        // The model is written directly before the layout is applied, so the row's mode decides
        // which boxes are visible.
        w.Session().Model().ParamUpdate(39, mode);
        w.Session().Model().ParamUpdate(40, 1234);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        // Without an active window the key click would not reach the focused box.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Child<BasicTabWidget>(&w, "BasicTab")->ApplyModeLayout();
        // The frames stand where the model puts them, so later ticks move nothing.
        Child<BasicTabWidget>(&w, "BasicTab")->UpdateBasicDisplay();
        w.UpdateStatusDisplay();
        QVERIFY(Child<QTimer>(&w, "Timer1")->isActive());

        QLineEdit* box = Child<QLineEdit>(&w, "TextParam", index);
        QVERIFY(box->isVisible() && box->isEnabled());
        const QString boxText = box->text();
        box->setFocus();
        // Text1 opens through the window's key handler and may not be visible at once, hence the
        // QTRY waits below.
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        if (!opens) {
            QTest::qWait(50);
            QVERIFY(!Child<QLineEdit>(&w, "Text1")->isVisible());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(Child<QLineEdit>(&w, "Text1")->hasFocus(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLineEdit>(&w, "Text1")->text(), typed.isEmpty() ? boxText : typed, 5000);
        QCOMPARE(Child<InPlaceEditors>(&w, "InPlaceEditors")->Text1Tag(), BasicGraphGeometry::TextParamTags[index]);
        // Over the box, wherever its frame stands now.
        QCOMPARE(Child<QLineEdit>(&w, "Text1")->geometry(), QRect(box->mapTo(&w, QPoint(0, 0)), box->size()));
        // Escape must close Text1 without raising any message box.
        QTest::keyClick(Child<QLineEdit>(&w, "Text1"), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!Child<QLineEdit>(&w, "Text1")->isVisible(), 5000);
        QVERIFY(boxes->Boxes.isEmpty());
    }

    void TimerAnimatesOnlyOnBasic()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // At least three animation steps prove the timer is running before the tab is switched
        // away.
        QTRY_VERIFY_WITH_TIMEOUT(Child<BasicTabWidget>(&w, "BasicTab")->Graph().Step() >= 3, 5000);
        // The -1 turns FormMain's tab number into the QTabBar index.
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(FormMain::TabAdvanced - 1);
        QVERIFY(!Child<QTimer>(&w, "Timer1")->isActive());
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(FormMain::TabBasic - 1);
        QVERIFY(Child<QTimer>(&w, "Timer1")->isActive());
    }

    void OnlineInEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown"); // value boxes shown, by index
        // Mode 0 hides boxes 0 and 1, and mode 2 hides only box 1.
        QTest::newRow("manual output") << 0 << "2345678";
        QTest::newRow("distance") << 1 << "01234567";
        QTest::newRow("diameter") << 2 << "0234567";
    }

    // Online to the simulated unit: the layout follows the unit's mode once the
    // first read is in. With VANTELO_SCREENSHOT_DIR set the window goes to a PNG.
    void OnlineInEachMode()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        SimUnit sim;
        QString error;
        QVERIFY2(StartWithPresets(sim, -1, &error), qPrintable(error));
        // The mode is set in the unit, not in the model, so the layout can only come from the
        // first read.
        sim.Unit().SetValue(SimModbusUnit::ParamOperatingMode, quint16(mode));

        ScopedFakeMessageBoxes boxes;
        NoticedFormMain w;
        QVERIFY(w.Form_Load({}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.GoOnline(true);
        // Both conditions are required: the model must hold the mode and the first-read notice
        // must have come exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(w.Session().Model().ParamValue(39) == mode && w.FirstReads == 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&w, "LabelMode")->text(), "Mode: " + w.Session().Model().FormatRaw(mode, 39),
                                  10000);
        QString visible;
        for (int i = 0; i < 9; ++i) {
            if (Child<QLineEdit>(&w, "TextParam", i)->isVisible())
                visible += QString::number(i);
        }
        QCOMPARE(visible, shown);
        // Box 3 is disabled only in mode 2.
        QCOMPARE(Child<QLineEdit>(&w, "TextParam", 3)->isEnabled(), mode != 2);
        QCOMPARE(Child<QLineEdit>(&w, "TextParam", 4)->text(), w.Session().Model().FormatRaw(w.Session().Model().ParamValue(29), 29));
        QTest::qWait(500); // the pulse on its way
        const QString dir = qEnvironmentVariable("VANTELO_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(dir + QStringLiteral("/online-mode%1.png").arg(mode)));
        // The window goes offline before the check, so a box raised while disconnecting also fails
        // the test.
        w.GoOffline();
        QVERIFY(boxes->Boxes.isEmpty());
    }
};

QTEST_MAIN(TestBasicTabFormMain)
#include "tst_BasicTabFormMain.moc"
