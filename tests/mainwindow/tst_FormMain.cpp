/*
 * Drives the main window through start-up, stored settings, tabs and closing, using fake message
 * boxes, fake dialogs and a fake program starter. It checks what the window shows and what it
 * writes to the user's native settings store. Each test starts from an empty store, cleared in
 * init, and most call Form_Load first, because the checks read the session, model and widgets it
 * sets up. Stored placement values are the pixel values times 15, so a stored width of 10500 gives
 * a 700-pixel frame. The close tests rely on close() returning whether the window closed, and on
 * options being written only by a close that goes through.
 */
#include "BasicTabWidget.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "CommandLine.h"
#include "ConnectionSession.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FileAssociation.h"
#include "FileCommands.h"
#include "FormMain.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "PortResolver.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// Opens the same native user-scope store that the window reads, so a test can seed values before
// Form_Load or read them after close.
QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo");
}

// Returns a section's keys sorted, so comparisons do not depend on the store's order; a section
// that is absent gives an empty list.
QStringList Keys(const QString& Section)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo");
    store.beginGroup(Section);
    QStringList keys = store.childKeys();
    keys.sort();
    return keys;
}

// This is the question close asks when the model holds unsaved changes; the close tests compare it
// in full.
const QString ChangedPrompt = "The currently open file has been changed. Do you want to save the changes?";

} // namespace

class TestFormMain : public QObject
{
    Q_OBJECT

    // Registration is tested on its own; here it must not start programs.
    FakeProgramStarter Starter;
    // initTestCase reports update-mime-database as present, so the registration finds the tool and
    // hands it to Starter instead of running it.
    FakeProgramLookup Lookup;

private Q_SLOTS:
    void initTestCase()
    {
        // Points the program folder at the build's binaries, where Form_Load finds its presets;
        // MissingPresetsEndTheStartUp swaps this for an empty folder.
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
        Lookup.Present = {QStringLiteral("update-mime-database")};
    }

    void init()
    {
        // Each test starts from an empty store, so the defaults and the keys written at close are
        // seen on their own.
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo");
        store.clear();
    }

    void FirstStartUsesDefaults()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        // With no stored settings and no options, the start asks nothing and falls back to the
        // defaults checked below.
        QVERIFY(w.Form_Load({}));
        QVERIFY(boxes->Boxes.isEmpty());
        QCOMPARE(w.Session().State().CommPort, 1);
        QCOMPARE(w.Session().State().BaudRate, 4);
        QCOMPARE(w.Session().State().ParityStop, 1);
        QCOMPARE(w.Session().State().ModbusAddress, 1);
        QCOMPARE(w.windowTitle(), QString("Vantelo"));
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
        // CurrentTab counts from 1 while the tab bar counts from 0, so tab 1 is index 0.
        QCOMPARE(w.CurrentTab(), 1);
        QVERIFY(w.Files().CurrentFile().isEmpty());
        QVERIFY(w.Session().Model().ParamCount() > 0);
        QVERIFY(!w.Session().Control().IsOpen());
        // The response timeout follows the baud rate: 100 here for the default rate 4, and 1200
        // for rate 0 in StoredSettingsAreClampedOrDefaulted.
        QCOMPARE(w.Session().Control().ResponseTimeout(), 100);
        QVERIFY(Child<QTimer>(&w, "Timer1")->isActive());

        QStringList tabs;
        const auto* strip = Child<QTabBar>(&w, "TabStrip1");
        for (int i = 0; i < strip->count(); ++i)
            tabs << strip->tabText(i);
        QCOMPARE(tabs, QStringList({"&Basic", "&Advanced", "&Wizard", "&Distance"}));
        QCOMPARE(strip->currentIndex(), 0);
        // Only the current tab's frame is shown; the frames of the other tabs stay hidden.
        for (int k = 1; k <= FormMain::TabCount; ++k)
            QCOMPARE(Child<QFrame>(&w, "TabFrame", k)->isVisibleTo(&w), k == 1);

        // The offline state of the commands.
        QVERIFY(Child<QAction>(&w, "Online")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "Offline")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "Save HVR")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "mnuReinit")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(Child<QAction>(&w, "mnuOptionsUpgradeFirmware")->isEnabled());
        QVERIFY(!Child<QPushButton>(&w, "cmdStartWizard")->isEnabled());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The default outer size is 10200 by 8940 stored units, which is 680 by 596 pixels at the
        // factor of 15, placed at the top left.
        const QRect outer = w.frameGeometry();
        QCOMPARE(outer.topLeft(), QPoint(0, 0));
        QCOMPARE(outer.size(), QSize(10200 / 15, 8940 / 15));
    }

    // Bad stored text is clamped into range or replaced by its default: CommPort 300 becomes 255,
    // BaudRate -2 becomes 0, ParityStop 2.5 becomes 2, and an address of nan falls back to 1.
    void StoredSettingsAreClampedOrDefaulted()
    {
        {
            QSettings store = Store();
            store.setValue("Options/CommPort", "300");
            store.setValue("Options/BaudRate", "-2");
            store.setValue("Options/ParityStop", "2.5");
            store.setValue("Options/NetworkAddress", "nan");
            store.setValue("Startup/Top", "1e30");
            store.setValue("Startup/Left", "1500");
            store.setValue("Startup/Height", "abc");
            store.setValue("Startup/Width", "10500");
            store.setValue("Startup/WindowState", "7");
        }
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QCOMPARE(w.Session().State().CommPort, 255);
        QCOMPARE(w.Session().State().BaudRate, 0);
        QCOMPARE(w.Session().State().ParityStop, 2);
        QCOMPARE(w.Session().State().ModbusAddress, 1);
        QCOMPARE(w.Session().Control().ResponseTimeout(), 1200);
        // A stored WindowState of 7 is not taken, so the window starts in its normal state.
        QVERIFY(w.windowState() == Qt::WindowNoState);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Left 1500 and Width 10500 give 100 and 700 pixels; Top 1e30 comes out as 0, and the
        // unreadable Height as the default 596.
        QCOMPARE(w.frameGeometry(), QRect(100, 0, 700, 596));
    }

    // A stored size no screen can take (a damaged or hand-edited settings file)
    // is brought onto the screen before the window is made, not after.
    void HugeStoredSizeIsBroughtOntoTheScreen()
    {
        {
            QSettings store = Store();
            store.setValue("Startup/Height", "491505");
            store.setValue("Startup/Width", "491505");
        }
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        // This is checked before show: the window's own geometry must already fit the available
        // screen.
        const QRect screen = w.screen()->availableGeometry();
        QVERIFY2(screen.contains(w.geometry()), qPrintable(QStringLiteral("%1x%2 on a %3x%4 screen")
                                                              .arg(w.width())
                                                              .arg(w.height())
                                                              .arg(screen.width())
                                                              .arg(screen.height())));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Once shown, the frame fills the available area exactly.
        QCOMPARE(w.frameGeometry(), screen);
    }

    void CheckoutOptionKeepsTheTab()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        // The /checkout option adds a fifth tab, which the window keeps and reaches by the key
        // Checkout.
        QVERIFY(w.Form_Load({"/checkout"}));
        QCOMPARE(Child<QTabBar>(&w, "TabStrip1")->count(), 5);
        QCOMPARE(w.TabIndexOfKey("Checkout"), 4);
        Child<QTabBar>(&w, "TabStrip1")->setCurrentIndex(4);
        // Selecting index 4 makes tab 5 current and swaps the visible frame.
        QCOMPARE(w.CurrentTab(), 5);
        QVERIFY(Child<QFrame>(&w, "TabFrame", 5)->isVisibleTo(&w));
        QVERIFY(!Child<QFrame>(&w, "TabFrame", 1)->isVisibleTo(&w));
        // The Timer1 refresh is stopped while the Checkout tab is shown.
        QVERIFY(!Child<QTimer>(&w, "Timer1")->isActive());

        // Its refresh also rewrites the Basic tab's Manual Output box.
        w.Session().Model().ParamUpdate(40, 2048);
        // The refresh reads parameter 40's raw value and writes it into the TextParam 8 box,
        // formatted by the model.
        w.UpdateStatusDisplay();
        QCOMPARE(Child<QLineEdit>(&w, "TextParam", 8)->text(), w.Session().Model().FormatRaw(2048, 40));
    }

    // Yes clears the stored options, so the port falls back to 1; No keeps the stored 9.
    void ClearSettingsQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("commPort");
        QTest::newRow("Yes") << int(MsgBox::Yes) << 1;
        QTest::newRow("No") << int(MsgBox::No) << 9;
    }

    void ClearSettingsQuestion()
    {
        QFETCH(int, answer);
        QFETCH(int, commPort);
        // Store() returns a fresh store for each call, and each value is written out when that
        // temporary object is destroyed.
        Store().setValue("Options/CommPort", "9");
        Store().setValue("Startup/Width", "15000");
        // The port map names this machine's devices; it is no setting of the program.
        Store().setValue("Ports/1", "/dev/ttyS7");
        Store().setValue("Ports/9", "/tmp/vantelo-link");
        ScopedFakeMessageBoxes boxes;
        boxes->Answers = {answer};
        FormMain w;
        // The /CLEARREG option asks one yes/no question before the settings are read.
        QVERIFY(w.Form_Load({"/CLEARREG"}));
        QCOMPARE(boxes->Boxes.size(), 1);
        QCOMPARE(boxes->Boxes[0].Prompt, QString("Clear all Vantelo Registry Settings?"));
        QCOMPARE(boxes->Boxes[0].Style, MsgBox::YesNo | MsgBox::Question);
        QCOMPARE(boxes->Boxes[0].Title, QString("Vantelo"));
        QCOMPARE(w.Session().State().CommPort, commPort);
        // Both program sections are emptied only on Yes, while the Ports section, and the path it
        // resolves to, survive either answer.
        QCOMPARE(Keys("Options").isEmpty(), answer == MsgBox::Yes);
        QCOMPARE(Keys("Startup").isEmpty(), answer == MsgBox::Yes);
        QCOMPARE(Keys("Ports"), QStringList({"1", "9"}));
        QCOMPARE(PortResolver::DevicePath(1), QString("/dev/ttyS7"));
        // Written again at close.
        QVERIFY(w.close());
        // Whatever was cleared, close writes the session's port back.
        QCOMPARE(Store().value("Options/CommPort").toString(), QString::number(commPort));
    }

    void CommandLineFileIsLoadedButNotNamed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("my settings.hvr");
        {
            ScopedFakeMessageBoxes boxes;
            FakeFileDialogs dialogs;
            dialogs.Answers = {path};
            FormMain w;
            QVERIFY(w.Form_Load({}));
            w.Session().Model().SetParamValue(40, 1234);
            // The first window writes the file, holding value 1234, through the fake save dialog.
            QVERIFY(w.mnuFileSave_Click(0));
        }
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs dialogs;
        FormMain w;
        // /CMDLINE followed by a path loads that file; the start then reports the options given,
        // one per line after a blank line.
        QVERIFY(w.Form_Load({"/CMDLINE", path}));
        QCOMPARE(boxes->Prompts(), QStringList({"Command Line Options Selected: \r\n\r\n/CMDLINE\r\n" + path + "\r\n"}));
        QCOMPARE(w.Session().Model().ParamValue(40), 1234);
        QCOMPARE(w.windowTitle(), QString("Vantelo"));
        // The loaded file is not taken as the current file, so the caption stays plain and the
        // next Save must ask for a name.
        QVERIFY(w.Files().CurrentFile().isEmpty());
        w.mnuFileSave_Click(0);
        // One dialog call proves that Save asked for a name instead of writing to the command-line
        // path.
        QCOMPARE(dialogs.Calls.size(), 1);
    }

    // The registration waits for the event loop, so the window is up first,
    // and it still happens on every start that has its presets.
    void FileTypeIsRegisteredOnceTheWindowIsUp()
    {
        Starter.Started.clear();
        // The package is removed first, so finding it below can only come from this start.
        QFile::remove(FileAssociation::MimePackagePath(QStringLiteral("Vantelo")));
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        // Nothing is started during Form_Load; the registration waits for the event loop.
        QVERIFY(Starter.Started.isEmpty());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // QTRY_COMPARE spins the event loop until the queued registration has called the fake
        // starter.
        QTRY_COMPARE(Starter.Started.size(), 1);
        QVERIFY(Starter.Started[0].first.endsWith(QLatin1String("update-mime-database")));
        QVERIFY(QFile::exists(FileAssociation::MimePackagePath(QStringLiteral("Vantelo"))));
    }

    void MissingPresetsEndTheStartUp()
    {
        QTemporaryDir empty;
        // An empty folder has no presets, so Form_Load must fail.
        ProgramFolder::SetOverride(empty.path());
        Starter.Started.clear();
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        const bool loaded = w.Form_Load({});
        // The override is restored before any check, because a failing QVERIFY returns at once and
        // would leave the empty folder in place for later tests.
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
        QVERIFY(!loaded);
        QCOMPARE(boxes->Boxes.size(), 1);
        QVERIFY(!boxes->Boxes[0].Prompt.isEmpty());
        QCOMPARE(boxes->Boxes[0].Style & 0x70, int(MsgBox::Exclamation));
        QVERIFY(!w.isVisible());
        // Without a model there is nothing to go online with.
        w.GoOnline();
        QVERIFY(!w.Session().IsOnline());
        // Going online shows no further box.
        QCOMPARE(boxes->Boxes.size(), 1);
        // Lets queued work run, so an empty Started list shows that no registration was queued at
        // all.
        QCoreApplication::processEvents();
        QVERIFY(Starter.Started.isEmpty());
        // A failed start writes no settings.
        QVERIFY(Store().allKeys().isEmpty());
    }

    // Which Startup keys close writes depends on the state: all five when normal, only WindowState
    // when maximized, and none when minimized.
    void CloseWritesPlacementByState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("startupKeys");
        QTest::newRow("normal") << int(Qt::WindowNoState) << QStringList({"Height", "Left", "Top", "Width", "WindowState"});
        QTest::newRow("maximized") << int(Qt::WindowMaximized) << QStringList({"WindowState"});
        QTest::newRow("minimized") << int(Qt::WindowMinimized) << QStringList();
    }

    void CloseWritesPlacementByState()
    {
        QFETCH(int, state);
        QFETCH(QStringList, startupKeys);
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.Session().State().CommPort = 7;
        w.Session().State().BaudRate = 2;
        w.Session().State().ParityStop = 3;
        w.Session().State().ModbusAddress = 200;
        // A known normal placement is set before showing; the stored values are later compared
        // with the frame actually given, times 15.
        w.setGeometry(45, 30, 700, 620);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setWindowState(Qt::WindowState(state));
        // State changes take effect asynchronously, so the test waits until the window reports the
        // new state.
        QTRY_VERIFY(w.windowState() == Qt::WindowState(state));
        QVERIFY(w.close());
        QVERIFY(boxes->Boxes.isEmpty());

        QSettings store = Store();
        // All four options are written on every close that goes through, holding the session's
        // values as text.
        QCOMPARE(Keys("Options"), QStringList({"BaudRate", "CommPort", "NetworkAddress", "ParityStop"}));
        QCOMPARE(store.value("Options/CommPort").toString(), QString("7"));
        QCOMPARE(store.value("Options/BaudRate").toString(), QString("2"));
        QCOMPARE(store.value("Options/ParityStop").toString(), QString("3"));
        QCOMPARE(store.value("Options/NetworkAddress").toString(), QString("200"));
        QCOMPARE(Keys("Startup"), startupKeys);
        if (state == Qt::WindowNoState) {
            const QRect outer = w.frameGeometry();
            // Each placement value is the frame's pixel value times 15; a 40-pixel top would be
            // stored as 600.
            QCOMPARE(store.value("Startup/Top").toString(), QString::number(outer.top() * 15));
            QCOMPARE(store.value("Startup/Left").toString(), QString::number(outer.left() * 15));
            QCOMPARE(store.value("Startup/Height").toString(), QString::number(outer.height() * 15));
            QCOMPARE(store.value("Startup/Width").toString(), QString::number(outer.width() * 15));
            QCOMPARE(store.value("Startup/WindowState").toString(), QString("0"));
        } else if (state == Qt::WindowMaximized) {
            // A maximized window stores only the state, 2, and no placement.
            QCOMPARE(store.value("Startup/WindowState").toString(), QString("2"));
        }
    }

    // A maximized start still sets the stored normal placement underneath: Top 450, Left 600,
    // Height 9000 and Width 10500 become 30, 40, 600 and 700 pixels, which showNormal brings back.
    void MaximizedStartKeepsTheNormalPlacement()
    {
        {
            QSettings store = Store();
            store.setValue("Startup/Top", "450");
            store.setValue("Startup/Left", "600");
            store.setValue("Startup/Height", "9000");
            store.setValue("Startup/Width", "10500");
            store.setValue("Startup/WindowState", "2");
        }
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.isMaximized());
        w.showNormal();
        QTRY_COMPARE(w.frameGeometry(), QRect(40, 30, 700, 600));
    }

    // Cancel keeps the window open and No closes without saving. Yes opens the save dialog, and
    // the window closes only if the file is written. An empty dialog answer is a cancelled dialog,
    // and a path in a missing folder is a failed save.
    void UnsavedChangesQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("dialogAnswer"); // null: no dialog expected
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("laterBoxes");
        QTest::newRow("Cancel") << int(MsgBox::Cancel) << QString() << false << QStringList();
        QTest::newRow("No") << int(MsgBox::No) << QString() << true << QStringList();
        QTest::newRow("Yes, saved") << int(MsgBox::Yes) << "saved.hvr" << true
                                    << QStringList({"File saved successfully."});
        QTest::newRow("Yes, dialog cancelled") << int(MsgBox::Yes) << "" << false << QStringList();
        QTest::newRow("Yes, save failed") << int(MsgBox::Yes) << "no such folder/saved.hvr" << false
                                          << QStringList({"Error. File not saved!"});
    }

    void UnsavedChangesQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QString, dialogAnswer);
        QFETCH(bool, closes);
        QFETCH(QStringList, laterBoxes);
        QTemporaryDir dir;
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs dialogs;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        // Changing parameter 40 marks the model as needing a save, which makes close ask the
        // question.
        w.Session().Model().SetParamValue(40, 100);
        QVERIFY(w.Session().Model().FileChangesNeedSaving());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        boxes->Answers = {answer};
        // Only rows that expect a dialog queue an answer; an empty answer is passed on as a null
        // path, the cancelled case.
        if (!dialogAnswer.isNull())
            dialogs.Answers = {dialogAnswer.isEmpty() ? QString() : dir.filePath(dialogAnswer)};

        // close returns false whenever the question or the save stops it, and the window then
        // stays visible.
        QCOMPARE(w.close(), closes);
        QCOMPARE(w.isVisible(), !closes);
        // value(0) gives an empty entry when no box was shown, so a missing question fails the
        // compare instead of reading past the list.
        QCOMPARE(boxes->Boxes.value(0).Prompt, ChangedPrompt);
        QCOMPARE(boxes->Boxes.value(0).Style, MsgBox::YesNoCancel | MsgBox::Question);
        QCOMPARE(boxes->Prompts().mid(1), laterBoxes);
        QCOMPARE(dialogs.Calls.size(), dialogAnswer.isNull() ? 0 : 1);
        // Options are written only by a close that goes through.
        QCOMPARE(Keys("Options").isEmpty(), !closes);
        // The changes stay marked unless the save succeeded.
        QCOMPARE(w.Session().Model().FileChangesNeedSaving(), laterBoxes != QStringList({"File saved successfully."}));
    }

    // A close that arrives while a parameter write waits for the request slot is
    // put off until the slot's request has ended, then runs normally.
    void CloseWhileAWriteWaitsForItsSlot()
    {
        // A pseudo-terminal whose far end never answers: every request times out.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        // Without pseudo-terminal support the master cannot be opened, and the test stops here.
        QVERIFY(master >= 0);
        // grantpt and unlockpt must both succeed before the slave's name can be opened.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(ptsname(master));
        // MapPort ties port 1, the default CommPort, to the slave end.
        MapPort(1, slave);
        // BaudRate 0 gives the 1200 ms response timeout, so each request waits long enough for the
        // close to arrive during one.
        Store().setValue("Options/BaudRate", "0");

        ScopedFakeMessageBoxes boxes;
        // Each failed write has its own message first; only the close question is answered No.
        boxes->OnShow = [&boxes](const FakeMessageBoxService::Shown& Box) {
            // The answer is queued only when the close question shows; the error boxes before it
            // get no queued answer.
            if (Box.Prompt == ChangedPrompt)
                boxes->Answers = {MsgBox::No};
        };
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Session().Control().OpenConnection());
        QSignalSpy errors(&w.Session().Control(), &Mbaxp1::RequestError);

        // This first write holds the request slot until it times out.
        w.Session().Model().SetParamValue(40, 1);
        QVERIFY(w.Session().IsWriteInFlight());
        bool secondSetReturned = false;
        // Starts as true, so only a close call that actually ran and returned false passes the
        // check below.
        bool closedInsideWait = true;
        // Runs from the event loop. The close is timed to fire 50 ms later, while the second
        // SetParamValue is still waiting for the slot.
        QTimer::singleShot(0, &w, [&] {
            QTimer::singleShot(50, &w, [&] { closedInsideWait = w.close(); });
            w.Session().Model().SetParamValue(40, 2);
            secondSetReturned = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(secondSetReturned, 10000);
        // The close made during the wait returned false because it was put off.
        QVERIFY(!closedInsideWait);
        // The put-off close runs once the slot frees, and it hides the window.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
        QVERIFY(errors.count() >= 1);
        QStringList prompts = boxes->Prompts();
        QCOMPARE(prompts.takeLast(), ChangedPrompt);
        QVERIFY(!prompts.isEmpty());
        // Every box before the close question is a write error, and there is at least one.
        QCOMPARE(prompts.count("Error writing parameter"), prompts.size());
        // The close that ran wrote the options, keeping BaudRate 0.
        QCOMPARE(Store().value("Options/BaudRate").toString(), QString("0"));
        w.Session().Control().CloseConnection();
        ::close(master);
    }

    void WindowLayout()
    {
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions())
            menus << menu->text();
        // Menus and toolbar buttons are compared by their texts, in order.
        QCOMPARE(menus, QStringList({"&File", "&Options", "&Tools", "&Help"}));
        QStringList buttons;
        for (QAction* button : Child<QToolBar>(&w, "Toolbar1")->actions())
            buttons << button->text();
        QCOMPARE(buttons, QStringList({"Online", "Offline", "Open File", "Save File", "Save HVR", "Help", "Exit"}));
        QCOMPARE(Child<QAction>(&w, "Exit")->toolTip(), QString("Exit program"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // If the screenshot environment variable names a file, an image of the shown window is
        // saved there.
        const QByteArray shot = qgetenv("VANTELO_SCREENSHOT");
        if (!shot.isEmpty())
            QVERIFY(w.grab().save(QString::fromLocal8Bit(shot)));
        // Exit closes through the close handling.
        Child<QAction>(&w, "Exit")->trigger();
        QVERIFY(!w.isVisible());
        // The Exit path wrote all four options, as a normal close does.
        QCOMPARE(Keys("Options").size(), 4);
    }
};

QTEST_MAIN(TestFormMain)
#include "tst_FormMain.moc"
