/*
 * Qt Test cases that drive the main window's menu items and toolbar buttons and check their
 * captions, enabled states and the windows, viewers or messages they lead to. Each case builds a
 * fresh FormMain under faked message boxes, calls Form_Load, then finds actions by object name,
 * triggers them and inspects the session, status text and child widgets. Online state is reached
 * either through ShowConnectionPhase and GoOffline or through the online actions with a prompt
 * answer queued beforehand. Fakes for URLs and file dialogs record requests, so a case can check
 * that nothing was asked or opened.
 */
#include "Child.h"
#include "ClassHalvo.h"
#include "ClassMyHtmlHelp.h"
#include "CommandLine.h"
#include "ConnectionSession.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMainFixture.h"
#include "FormMain.h"
#include "FormReadWrite.h"
#include "HelpViewer.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// True for a toolbar button, whose object name is its key; other commands are menu items.
bool OnToolbar(FormMain& W, const QAction* Command)
{
    // Looks the command up among the actions of the child toolbar named Toolbar1;
    // CommandsOfflineAndOnline uses the result to choose between comparing the tooltip and
    // comparing the shortcut.
    return Child<QToolBar>(&W, "Toolbar1")->actions().contains(Command);
}

} // namespace

// The FakeProgramStarter member lives for the whole run, while each case makes its own window, so
// no window state carries from one case to the next.
class TestFormMainMenus : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;

private Q_SLOTS:
    // Runs once before all cases so that files looked up in the program folder come from the
    // build's binary directory; HelpOpensTheContentsOfTheProgramsHelpFile relies on HVR.chm being
    // found there.
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }

    // Called before every case so each window starts from the same startup state.
    void init() { ResetStartup(); }

    // Menu items are named mnu..., toolbar buttons by their caption. The last two columns give the
    // enabled state offline and online: for example, upgrade is enabled only offline, tb save hvr
    // only online, and help is enabled in both.
    void CommandsOfflineAndOnline_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("detail");  // shortcut of a menu item, tooltip of a button
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("online");

        QTest::newRow("open") << "mnuFileOpen" << "&Open..." << "" << true << true;
        QTest::newRow("save") << "mnuFileSave0" << "&Save" << "" << true << true;
        QTest::newRow("save as") << "mnuFileSave1" << "Save &As..." << "" << true << true;
        QTest::newRow("exit") << "mnuFileExit" << "E&xit" << "" << true << true;
        QTest::newRow("comms") << "mnuCommunications" << "&Communications..." << "" << true << true;
        QTest::newRow("upgrade") << "mnuOptionsUpgradeFirmware" << "&Upgrade Firmware..." << "" << true << false;
        QTest::newRow("online item") << "mnuOnline" << "&Online" << "" << true << true;
        QTest::newRow("reinit") << "mnuReinit" << "&Re-initialize" << "" << false << true;
        QTest::newRow("calculator") << "mnuTransmitDelayCalc" << "Transmit Delay &Calculator" << "" << true << true;
        QTest::newRow("help") << "mnuHvrHelp" << "Vantelo Help" << "F1" << true << true;
        QTest::newRow("web") << "mnuQuendralWeb" << "www.quendral.example" << "" << true << true;
        QTest::newRow("about") << "mnuHelpAbout" << "&About..." << "" << true << true;
        QTest::newRow("tb online") << "Online" << "Online" << "Open communications with HVR410-010" << true << false;
        QTest::newRow("tb offline") << "Offline" << "Offline" << "Close communications with HVR410-010" << false << true;
        QTest::newRow("tb open") << "Open File" << "Open File" << "Open a file" << true << true;
        QTest::newRow("tb save") << "Save File" << "Save File" << "Save current settings to a file" << true << true;
        QTest::newRow("tb save hvr") << "Save HVR" << "Save HVR" << "Save changes in the HVR410-010" << false << true;
        QTest::newRow("tb help") << "Help" << "Help" << "Display Help File" << true << true;
        QTest::newRow("tb exit") << "Exit" << "Exit" << "Exit program" << true << true;
    }

    // Walks each command through offline, online and offline again and checks its enabled state at
    // every step. The Online check mark and cmdStartWizard must follow the same cycle, and the
    // status must read Offline at the end.
    void CommandsOfflineAndOnline()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, detail);
        QFETCH(bool, offline);
        QFETCH(bool, online);

        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QAction* command = Child<QAction>(&w, name);
        QVERIFY(command);
        QCOMPARE(command->text(), caption);
        if (OnToolbar(w, command))
            QCOMPARE(command->toolTip(), detail);
        else
            QCOMPARE(command->shortcut().toString(), detail);

        QCOMPARE(command->isEnabled(), offline);
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(!Child<QPushButton>(&w, "cmdStartWizard")->isEnabled());
        // Showing the Polling phase is enough to put every command into its online state.
        w.ShowConnectionPhase(ConnectionWindow::Phase::Polling);
        QCOMPARE(command->isEnabled(), online);
        QVERIFY(Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(Child<QPushButton>(&w, "cmdStartWizard")->isEnabled());
        w.GoOffline();
        QCOMPARE(command->isEnabled(), offline);
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(!Child<QPushButton>(&w, "cmdStartWizard")->isEnabled());
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
    }

    // Both ways online ask first; Cancel (or the close box) opens nothing.
    void CancelInThePromptStaysOffline_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "mnuOnline";
        QTest::newRow("toolbar") << "Online";
    }

    // The answer is queued before the trigger because the prompt appears while the trigger runs.
    // After Cancel, the control must be closed, the Online button still usable, no message box
    // shown and the status Offline.
    void CancelInThePromptStaysOffline()
    {
        QFETCH(QString, way);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        AnswerPrompt("Cancel");
        Child<QAction>(&w, way)->trigger();
        QVERIFY(!w.Session().Control().IsOpen());
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(Child<QAction>(&w, "Online")->isEnabled());
        QVERIFY(boxes->Boxes.isEmpty());
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
    }

    // Port 1 points at a path that does not exist, so the open fails after Read is answered.
    // Exactly one box must appear, its text starting with Error 47., and all commands must return
    // to the offline state: Upgrade Firmware and Online enabled, Offline disabled.
    void PortThatCannotOpenGivesOneMessage()
    {
        MapPort(1, "/nonexistent/vantelo-port");
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        AnswerPrompt("Read");
        Child<QAction>(&w, "mnuOnline")->trigger();
        QCOMPARE(boxes->Boxes.size(), 1);
        QVERIFY(boxes->Boxes[0].Prompt.startsWith("Error 47. "));
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(Child<QAction>(&w, "Online")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "Offline")->isEnabled());
        QVERIFY(Child<QAction>(&w, "mnuOptionsUpgradeFirmware")->isEnabled());
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
    }

    // answer is the button the fake box returns; expected is parameter 3's value afterwards, where
    // -1 means it must keep the value it had before.
    void ReinitAsksFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("expected");
        QTest::newRow("yes") << int(MsgBox::Yes) << 1;
        QTest::newRow("no") << int(MsgBox::No) << -1;
    }

    void ReinitAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(int, expected);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        const qint32 before = w.Session().Model().ParamValue(3);
        // If parameter 3 already held 1, the yes row could pass without the reset doing anything.
        QVERIFY(before != 1);
        boxes->Answers << answer;
        w.mnuReinit_Click();
        // Exactly one question must be shown, as a Yes/No box with the question icon.
        QCOMPARE(boxes->Prompts(),
                 QStringList({"Are you sure? This will reset all parameters back to the factory default values."}));
        QCOMPARE(boxes->Boxes[0].Style, MsgBox::YesNo | MsgBox::Question);
        QCOMPARE(w.Session().Model().ParamValue(3), expected < 0 ? before : expected);
    }

    // Save HVR is clicked offline here. Parameter 1 must change from a value other than 1 to 1,
    // and no box may be shown.
    void SaveHvrWritesTheStoreCommandWithoutAsking()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QVERIFY(w.Session().Model().ParamValue(1) != 1);
        w.Toolbar1_ButtonClick(Child<QAction>(&w, "Save HVR"));
        QCOMPARE(w.Session().Model().ParamValue(1), 1);
        QVERIFY(boxes->Boxes.isEmpty());
    }

    // A button that is not one of the window's toolbar actions must be ignored: no message and no
    // file dialog.
    void UnknownButtonDoesNothing()
    {
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs dialogs;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QAction stray("Stray");
        stray.setData(QString("Stray"));
        w.Toolbar1_ButtonClick(&stray);
        QVERIFY(boxes->Boxes.isEmpty());
        QVERIFY(dialogs.Calls.isEmpty());
    }

    void WebItemOpensTheMakersSite()
    {
        ScopedFakeMessageBoxes boxes;
        FakeUrlOpener opener;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        Child<QAction>(&w, "mnuQuendralWeb")->trigger();
        QCOMPARE(opener.Opened, QStringList({"http://www.quendral.example"}));
    }

    void HelpOpensTheContentsOfTheProgramsHelpFile_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("menu") << "mnuHvrHelp";
        QTest::newRow("toolbar") << "Help";
    }

    // Help must first resolve to HVR.chm in the overridden program folder. Either way of asking
    // must then show a HelpViewer child with no message; QTRY_VERIFY keeps polling because the
    // viewer may become visible only after events are processed.
    void HelpOpensTheContentsOfTheProgramsHelpFile()
    {
        QFETCH(QString, way);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QCOMPARE(w.Help().CHMFile(), QString(VANTELO_BIN_DIR "/HVR.chm"));
        Child<QAction>(&w, way)->trigger();
        // On failure, the prompts of any boxes shown are printed, joined by |.
        QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join('|')));
        HelpViewer* viewer = w.findChild<HelpViewer*>();
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
    }

    // Each window is made on first use, shown modally, and made only once.
    void WindowsOpenModally_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("about") << "mnuHelpAbout" << "FormAbout";
        QTest::newRow("calculator") << "mnuTransmitDelayCalc" << "FormTransmitDelay";
        QTest::newRow("communications") << "mnuCommunications" << "FormComms";
        QTest::newRow("upgrade") << "mnuOptionsUpgradeFirmware" << "FormUpgradeFirmware";
    }

    // Each item is triggered twice. A zero-delay timer queued before each trigger fires inside the
    // dialog's modal event loop; it records the class of the active modal widget and rejects it,
    // which ends exec and returns control. Both runs must see the expected class, and only one
    // direct QDialog child may exist afterwards.
    void WindowsOpenModally()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QStringList shown;
        for (int run = 0; run < 2; ++run) {
            QTimer::singleShot(0, &w, [&shown] {
                QWidget* modal = QApplication::activeModalWidget();
                // An empty name is recorded if no modal widget was active, and the comparison
                // below then fails.
                shown << (modal ? modal->metaObject()->className() : "");
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            });
            Child<QAction>(&w, item)->trigger();
        }
        QCOMPARE(shown, QStringList({window, window}));
        QCOMPARE(w.findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    // Pointing Help at a missing file in the temp folder must yield exactly one message box.
    void HelpWithoutItsFileGivesAMessage()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.Help().SetCHMFile(QDir::tempPath() + "/vantelo-no-such-help.chm");
        Child<QAction>(&w, "mnuHvrHelp")->trigger();
        QCOMPARE(boxes->Boxes.size(), 1);
    }
};

// Creates the QApplication the widgets need and runs every private slot of the class.
QTEST_MAIN(TestFormMainMenus)
#include "tst_FormMainMenus.moc"
