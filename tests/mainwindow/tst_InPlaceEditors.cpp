#include "AdvancedRows.h"
#include "AdvancedTab.h"
#include "Child.h"
#include "ConnectionSession.h"
#include "UnitParams.h"
#include "BasicTabWidget.h"
#include "ClassHalvo.h"
#include "ConnectionController.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMain.h"
#include "FormMainFixture.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

constexpr int Wait = 10000; // sanitizer builds on a busy machine
constexpr int TemperatureCompensation = 15; // Off 0, On 1
constexpr int ReadHoldingRegisters = 3;
constexpr int WriteSingleRegister = 6;
constexpr int OutputOnEchoLoss = 41;
constexpr int MinRangeBox = 2;
constexpr int FarDistanceBox = 4;
constexpr int MaxRangeBox = 5;
constexpr int SamplesAveraged = 17;
const QString ReinitQuestion = "Are you sure? This will reset all parameters back to the factory default values.";
const QString FarBelowNear = "The Far Distance must be greater than the Near Distance.";

} // namespace

// The main window's in-place editors against the simulated unit: every way of
// leaving an open editor commits it first, and a refused value keeps it.
class TestInPlaceEditors : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;
    std::unique_ptr<SimUnitThread> Sim;

    static void ClickTabStrip(FormMain& W, int Tab)
    {
        auto* strip = Child<QTabBar>(&W, "TabStrip1");
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(Tab - 1).center());
    }

    static void ClickTab(FormMain& W, int Tab)
    {
        ClickTabStrip(W, Tab);
        QCOMPARE(W.CurrentTab(), Tab);
    }

    static void DoubleClickValue(FormMain& W, int Tag)
    {
        QTreeWidget* list = Child<QTreeWidget>(&W, "ListView1");
        QTreeWidgetItem* row = RowOfTag(&W, Tag);
        QVERIFY(row);
        list->scrollToItem(row);
        const QPoint point(list->header()->sectionViewportPosition(AdvancedTab::ColumnValue) + 5,
                           list->visualItemRect(row).center().y());
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, point);
    }

    // Opens the editor as a user does and changes its value to Typed.
    static void OpenEditor(FormMain& W, const QString& Origin, const QString& Typed)
    {
        if (Origin == "box") {
            QLineEdit* box = Child<QLineEdit>(&W, "TextParam", FarDistanceBox);
            box->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(box, Typed.at(0).toLatin1());
            QTRY_COMPARE_WITH_TIMEOUT(Child<QLineEdit>(&W, "Text1")->text(), Typed.left(1), Wait);
            QTest::keyClicks(Child<QLineEdit>(&W, "Text1"), Typed.mid(1));
            return;
        }
        ClickTab(W, FormMain::TabAdvanced);
        if (Origin == "list") {
            DoubleClickValue(W, UnitParams::ParamFarDistance);
            QTRY_VERIFY_WITH_TIMEOUT(Child<QLineEdit>(&W, "Text1")->hasFocus(), Wait);
            QTest::keyClicks(Child<QLineEdit>(&W, "Text1"), Typed);
        } else {
            DoubleClickValue(W, OutputOnEchoLoss);
            auto* combo = Child<QComboBox>(&W, "Combo1");
            QTRY_VERIFY_WITH_TIMEOUT(combo->hasFocus(), Wait);
            combo->setCurrentIndex(combo->findText(Typed));
        }
    }

    // Offline, shown and active on the Basic tab, its boxes filled.
    static bool ShowOffline(FormMain& W)
    {
        if (!W.Form_Load({}))
            return false;
        W.show();
        W.activateWindow();
        if (!QTest::qWaitForWindowActive(&W))
            return false;
        W.UpdateStatusDisplay();
        return true;
    }

    // Shown, active and online with the unit's values read, the continuous read running.
    static bool ShowOnline(FormMain& W)
    {
        if (!W.Form_Load({}))
            return false;
        W.show();
        if (!QTest::qWaitForWindowActive(&W))
            return false;
        AnswerPrompt("Read");
        Child<QAction>(&W, "Online")->trigger();
        if (!W.Session().Control().IsOpen() ||
            !QTest::qWaitFor([&W] { return W.Session().Controller().ConnectionPhase() == ConnectionController::Phase::Polling; },
                             Wait))
            return false;
        // The read-or-write prompt took the activation.
        W.activateWindow();
        return QTest::qWaitForWindowActive(&W);
    }

    // A closed popup leaves no window active here; a window manager activates
    // the main window again.
    static bool ActivateAgain(FormMain& W)
    {
        W.activateWindow();
        return QTest::qWaitForWindowActive(&W);
    }

    // Keys as the platform hands them over, each to the widget that has the
    // focus then, with no event run in between.
    static void TypeBackToBack(const QString& Keys)
    {
        for (const QChar c : Keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Puts the focus where the editor opens from: a Basic box by a click, or a
    // list row's Value cell by a double-click, which opens the editor at once.
    static void FocusOrigin(FormMain& W, const QString& Origin)
    {
        if (Origin == "list") {
            ClickTab(W, FormMain::TabAdvanced);
            DoubleClickValue(W, SamplesAveraged);
            return;
        }
        QLineEdit* box = Child<QLineEdit>(&W, "TextParam", Origin == "Far Distance" ? FarDistanceBox : MinRangeBox);
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->hasFocus());
    }

    // Leaves the editor by a tab click, a command or closing the window.
    static void Leave(FormMain& W, const QString& Way)
    {
        if (Way == "tab Basic")
            ClickTabStrip(W, FormMain::TabBasic);
        else if (Way == "tab Advanced")
            ClickTabStrip(W, FormMain::TabAdvanced);
        else if (Way == "tab Wizard")
            ClickTabStrip(W, FormMain::TabWizard);
        else if (Way == "menu")
            Child<QAction>(&W, "mnuReinit")->trigger();
        else if (Way == "offline")
            QTest::mouseClick(Child<QToolBar>(&W, "Toolbar1")->widgetForAction(Child<QAction>(&W, "Offline")),
                              Qt::LeftButton);
        else if (Way == "close")
            W.close();
        else
            QFAIL("unknown way");
    }

private Q_SLOTS:
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }
    void init() { ResetStartup(); }
    void cleanup() { Sim.reset(); }

    void EveryKeyReachesTheEditor_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::newRow("Min Range box") << "Min Range";
        QTest::newRow("Far Distance box") << "Far Distance";
        QTest::newRow("list") << "list";
    }

    // However fast the keys come, each lands after the one before, the first
    // (which opens the editor over a box) included.
    void EveryKeyReachesTheEditor()
    {
        QFETCH(QString, origin);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(ShowOffline(w));
        FocusOrigin(w, origin);
        TypeBackToBack("1234");
        auto* text1 = Child<QLineEdit>(&w, "Text1");
        QVERIFY(text1->hasFocus());
        // Once what the focus change left behind has run, typing goes on.
        QTest::qWait(50);
        TypeBackToBack("5");
        QCOMPARE(text1->text(), QString("12345"));
        QVERIFY(boxes->Boxes.isEmpty());
    }

    void OpeningAMenuKeepsTheEditor_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("open");  // how the menu is opened
        QTest::addColumn<QString>("after"); // about: Help > About chosen; click: a click elsewhere
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("written"); // -1: refused, the editor stays

        QTest::newRow("box, Alt+F, About") << "Min Range" << "8" << "Alt+F" << "about" << 24 << 800;
        QTest::newRow("box, Alt+F, refused About") << "Min Range" << "12" << "Alt+F" << "about" << 24 << -1;
        QTest::newRow("box, mouse, About") << "Min Range" << "8" << "mouse" << "about" << 24 << 800;
        QTest::newRow("box, Alt+F, click") << "Min Range" << "8" << "Alt+F" << "click" << 24 << 800;
        QTest::newRow("box, Alt+F, refused click") << "Min Range" << "12" << "Alt+F" << "click" << 24 << -1;
        QTest::newRow("list, Alt+F, About") << "list" << "20" << "Alt+F" << "about" << SamplesAveraged << 20;
        QTest::newRow("list, Alt+F, refused About") << "list" << "999" << "Alt+F" << "about" << SamplesAveraged << -1;
        QTest::newRow("list, Alt+F, refused click") << "list" << "999" << "Alt+F" << "click" << SamplesAveraged << -1;
    }

    // A menu opened and closed again leaves the editor as it was: nothing is
    // checked or written. A command chosen then, or a click elsewhere while the
    // menu bar has the focus, leaves the editor as it always does.
    void OpeningAMenuKeepsTheEditor()
    {
        QFETCH(QString, origin);
        QFETCH(QString, typed);
        QFETCH(QString, open);
        QFETCH(QString, after);
        QFETCH(int, param);
        QFETCH(int, written);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(ShowOffline(w));
        const qint32 before = w.Session().Model().ParamValue(param);
        FocusOrigin(w, origin);
        // Slowly: keys that come fast are another case.
        for (const QChar c : typed) {
            QTest::qWait(20);
            TypeBackToBack(c);
        }
        auto* text1 = Child<QLineEdit>(&w, "Text1");
        QTRY_COMPARE(text1->text(), typed);

        QMenu* file = w.findChild<QMenu*>("mnuFile"); // a window of its own
        QVERIFY(file);
        if (open == "Alt+F") {
            QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        } else {
            QMenuBar* bar = w.menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
        }
        QTRY_VERIFY(file->isVisible());
        QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join('|')));
        // Esc closes the menu and leaves the menu bar with the focus; a second
        // Esc gives it back. Both before the window here loses its activation
        // to the closed menu.
        QTest::keyClick(file, Qt::Key_Escape);
        QVERIFY(!file->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.menuBar());
        if (after == "about") {
            QTest::keyClick(w.menuBar(), Qt::Key_Escape);
            QVERIFY(text1->hasFocus());
        }
        QVERIFY(ActivateAgain(w));
        QTest::qWait(50);
        QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join('|')));
        QVERIFY(text1->isVisible());
        QCOMPARE(text1->text(), typed);
        QCOMPARE(w.Session().Model().ParamValue(param), before);
        QString modal;
        if (after == "about") {
            QTimer::singleShot(0, &w, [&modal] {
                QWidget* shown = QApplication::activeModalWidget();
                modal = shown ? shown->metaObject()->className() : "";
                if (auto* dialog = qobject_cast<QDialog*>(shown))
                    dialog->reject();
            });
            QTest::keyClick(&w, Qt::Key_H, Qt::AltModifier);
            QMenu* help = w.findChild<QMenu*>("mnuHelp");
            QTRY_VERIFY(help->isVisible());
            QTest::keyClick(help, Qt::Key_A);
            QVERIFY(ActivateAgain(w));
        } else {
            QWidget* target = origin == "list" ? Child<QTreeWidget>(&w, "ListView1")->viewport()
                                               : static_cast<QWidget*>(Child<QLineEdit>(&w, "TextParam", MaxRangeBox));
            QTest::mouseClick(target, Qt::LeftButton);
        }
        QTest::qWait(50);
        if (written < 0) {
            QCOMPARE(boxes->Boxes.size(), 1);
            QVERIFY(text1->isVisible());
            QTRY_VERIFY(text1->hasFocus());
            QCOMPARE(text1->selectedText(), typed);
            QCOMPARE(w.Session().Model().ParamValue(param), before);
            QVERIFY(modal.isEmpty());
            return;
        }
        QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join('|')));
        QTRY_VERIFY(!text1->isVisible());
        QCOMPARE(w.Session().Model().ParamValue(param), written);
        if (after == "about")
            QCOMPARE(modal, QString("FormAbout"));
    }

    // The same for the drop-down: its entry is written only once the focus
    // moves on from the menu bar.
    void OpeningAMenuKeepsTheDropDown()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(ShowOffline(w));
        const qint32 before = w.Session().Model().ParamValue(OutputOnEchoLoss);
        ClickTab(w, FormMain::TabAdvanced);
        DoubleClickValue(w, OutputOnEchoLoss);
        auto* combo = Child<QComboBox>(&w, "Combo1");
        QTRY_VERIFY(combo->hasFocus());
        combo->setCurrentIndex(combo->findText("Go to Max"));
        QMenu* file = w.findChild<QMenu*>("mnuFile");
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
        QVERIFY(ActivateAgain(w));
        QTest::qWait(50);
        QVERIFY(combo->isVisible());
        QCOMPARE(w.Session().Model().ParamValue(OutputOnEchoLoss), before);
        QTest::mouseClick(Child<QTreeWidget>(&w, "ListView1")->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!combo->isVisible());
        QCOMPARE(w.Session().Model().ParamValue(OutputOnEchoLoss), 2);
        QVERIFY(boxes->Boxes.isEmpty());
    }

    // The drop-down opens with its text selected, so typing replaces it; a
    // typed text that names an entry commits that entry, the list completing
    // it as it is typed. One that names none writes nothing and, like Esc,
    // closes the drop-down without a word.
    void TypingIntoTheDropDown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("written"); // -1: nothing
        QTest::newRow("Off") << "Off" << "Off" << 0;
        QTest::newRow("Of completed") << "Of" << "Off" << 0;
        QTest::newRow("names no entry") << "Onn" << "Onn" << -1;
    }

    void TypingIntoTheDropDown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, written);
        Sim = StartSimulatedUnit(1);
        QVERIFY(Sim);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(ShowOnline(w));
        QCOMPARE(w.Session().Model().ParamValue(TemperatureCompensation), 1);
        QSignalSpy frames(Sim.get(), &SimUnitThread::FrameHandled);

        ClickTab(w, FormMain::TabAdvanced);
        DoubleClickValue(w, TemperatureCompensation);
        auto* combo = Child<QComboBox>(&w, "Combo1");
        QTRY_VERIFY_WITH_TIMEOUT(combo->hasFocus(), Wait);
        QCOMPARE(combo->currentText(), QString("On"));
        for (const QChar c : typed)
            QTest::keyClick(combo, c.toLatin1());
        QCOMPARE(combo->currentText(), shown);
        QTest::keyClick(combo, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!combo->isVisible(), Wait);

        const QString cell =
            RowOfTag(&w, TemperatureCompensation)->text(AdvancedTab::ColumnValue);
        QCOMPARE(cell, written < 0 ? QString("On") : shown);
        QCOMPARE(w.Session().Model().ParamValue(TemperatureCompensation), written < 0 ? 1 : written);
        // Two reads of the whole block after the Return: any write has gone by then.
        const auto framesOf = [&frames](int FunctionCode) {
            return int(std::count_if(frames.cbegin(), frames.cend(),
                                     [FunctionCode](const QList<QVariant>& f) { return f.at(1).toInt() == FunctionCode; }));
        };
        const auto readsBefore = framesOf(ReadHoldingRegisters);
        QTRY_VERIFY_WITH_TIMEOUT(framesOf(ReadHoldingRegisters) >= readsBefore + 2, Wait);
        QCOMPARE(framesOf(WriteSingleRegister), written < 0 ? 0 : 1);
        QCOMPARE(qint32(Sim->Value(TemperatureCompensation)), written < 0 ? 1 : written);
        QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join('|')));
        w.GoOffline();
    }

    void LeavingTheEditor_data()
    {
        QTest::addColumn<QString>("origin"); // box: Text1 over Far Distance; list: Text1; combo: Combo1
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("written"); // -1: refused, nothing written

        QTest::newRow("box to Advanced") << "box" << "30" << "tab Advanced" << UnitParams::ParamFarDistance << 3000;
        QTest::newRow("box to Wizard") << "box" << "30" << "tab Wizard" << UnitParams::ParamFarDistance << 3000;
        QTest::newRow("list to Basic") << "list" << "30" << "tab Basic" << UnitParams::ParamFarDistance << 3000;
        QTest::newRow("combo to Wizard") << "combo" << "Go to Max" << "tab Wizard" << OutputOnEchoLoss << 2;
        QTest::newRow("combo to Basic") << "combo" << "Go to Max" << "tab Basic" << OutputOnEchoLoss << 2;
        QTest::newRow("list, menu command") << "list" << "30" << "menu" << UnitParams::ParamFarDistance << 3000;
        QTest::newRow("box, toolbar Offline") << "box" << "30" << "offline" << UnitParams::ParamFarDistance << 3000;
        QTest::newRow("combo, toolbar Offline") << "combo" << "Go to Max" << "offline" << OutputOnEchoLoss << 2;
        QTest::newRow("list, closing") << "list" << "30" << "close" << UnitParams::ParamFarDistance << 3000;

        // 9.00" lies below Near Distance outside diameter mode.
        QTest::newRow("refused: box to Advanced") << "box" << "9" << "tab Advanced" << UnitParams::ParamFarDistance << -1;
        QTest::newRow("refused: list to Basic") << "list" << "9" << "tab Basic" << UnitParams::ParamFarDistance << -1;
        QTest::newRow("refused: menu command") << "list" << "9" << "menu" << UnitParams::ParamFarDistance << -1;
        QTest::newRow("refused: toolbar Offline") << "box" << "9" << "offline" << UnitParams::ParamFarDistance << -1;
        QTest::newRow("refused: closing") << "box" << "9" << "close" << UnitParams::ParamFarDistance << -1;
    }

    void LeavingTheEditor()
    {
        QFETCH(QString, origin);
        QFETCH(QString, typed);
        QFETCH(QString, way);
        QFETCH(int, param);
        QFETCH(int, written);
        Sim = StartSimulatedUnit(1);
        QVERIFY(Sim);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(ShowOnline(w));
        const qint32 before = w.Session().Model().ParamValue(param);

        OpenEditor(w, origin, typed);
        const int tabBefore = w.CurrentTab();
        // Closing asks about the changed model: keep nothing.
        boxes->Answers = {MsgBox::No};
        int stripWhileAsking = -1;
        boxes->OnShow = [&](const FakeMessageBoxService::Shown&) {
            stripWhileAsking = Child<QTabBar>(&w, "TabStrip1")->currentIndex();
        };
        Leave(w, way);

        if (written < 0) {
            QCOMPARE(boxes->Prompts(), QStringList({FarBelowNear}));
            QVERIFY(Child<QLineEdit>(&w, "Text1")->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(Child<QLineEdit>(&w, "Text1")->hasFocus(), Wait);
            QCOMPARE(Child<QLineEdit>(&w, "Text1")->selectedText(), typed);
            QCOMPARE(w.CurrentTab(), tabBefore);
            QCOMPARE(Child<QTabBar>(&w, "TabStrip1")->currentIndex(), tabBefore - 1);
            QCOMPARE(stripWhileAsking, tabBefore - 1);
            QVERIFY(Child<QFrame>(&w, "TabFrame", tabBefore)->isVisible());
            QVERIFY(w.Session().Control().IsOpen());
            QVERIFY(w.isVisible());
            QCOMPARE(w.Session().Model().ParamValue(param), before);
            QCOMPARE(qint32(Sim->Value(param)), before);
            QTest::keyClick(Child<QLineEdit>(&w, "Text1"), Qt::Key_Escape);
            QVERIFY(!Child<QLineEdit>(&w, "Text1")->isVisible());
            w.GoOffline();
            return;
        }
        QVERIFY(!Child<QLineEdit>(&w, "Text1")->isVisible());
        QVERIFY(!Child<QComboBox>(&w, "Combo1")->isVisible());
        QCOMPARE(w.Session().Model().ParamValue(param), written);
        // The unit has the value even when the command closed the line.
        QTRY_COMPARE_WITH_TIMEOUT(qint32(Sim->Value(param)), written, Wait);
        if (way == "menu")
            QCOMPARE(boxes->Prompts(), QStringList({ReinitQuestion}));
        else if (way == "offline")
            QVERIFY(!w.Session().Control().IsOpen());
        else if (way == "close")
            QVERIFY(!w.isVisible());
        if (!way.startsWith("tab"))
            return;
        QVERIFY(boxes->Boxes.isEmpty());
        // Keys typed on the new tab reach no editor of the old one.
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
        QVERIFY(focus != Child<QLineEdit>(&w, "Text1") && focus != Child<QComboBox>(&w, "Combo1"));
        QTest::keyClick(focus, Qt::Key_0);
        QTest::keyClick(focus, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(w.Session().Model().ParamValue(param), written);
        QCOMPARE(qint32(Sim->Value(param)), written);
        w.GoOffline();
    }
};

QTEST_MAIN(TestInPlaceEditors)
#include "tst_InPlaceEditors.moc"
