/*
 * Tests the communications setup dialog and its search window through the real session, control
 * and model, against a simulated Modbus unit on a pty, and checks what reaches the state, the
 * control and the line. Each test builds a Rig. The Rig loads the presets, starts the unit at
 * slave 5, 38400 N2, maps port 1 to the unit's device, applies the state's settings and creates
 * the dialog; accepting the dialog applies its settings to the session. Tests make windows active
 * so that leaving a field runs its check. They then act on child widgets found by object name, and
 * read back the fake message box prompts, the frames the unit handled and the settings-change
 * strings the session emitted.
 */
#include "Child.h"
#include "ClassHalvo.h"
#include "CommSettings.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "ConnectionState.h"
#include "ConnectionWindow.h"
#include "QuietConnectionWindow.h"
#include "FakeMessageBoxService.h"
#include "FormComms.h"
#include "FormSearch.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "SimUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

namespace {

constexpr int Wait = 10000;         // generous: sanitizer builds and busy machines
// Bound for runs that probe every address from 1 to 247, or that vary the line settings over an
// address, which take far longer than one probe.
constexpr int WholeRangeWait = 120000;

// The controls that change the line settings, disabled while online.
const char* const CommSettingControls[] = {"TextPort",          "ComboBaudRate", "ComboParityStopBits",
                                           "TextModbusAddress", "CommandOK",     "CommandSearch"};

// The dialog over the real control and controller, with a simulated unit on
// the pty that port 1 maps to. The unit runs at the state's settings: slave 5,
// 38400 N2.
struct Rig
{
    // Started in the constructor before MapPort, so its DevicePath exists when port 1 is linked to
    // it.
    SimUnit Sim;
    // One entry per frame the unit handled; ProbedSlaves reads the first argument of each, so
    // tests count probes and check their order from this spy.
    QSignalSpy Frames{&Sim, &SimUnit::FrameHandled};
    // Declared before Session because members are built in declaration order, so the window exists
    // when the session is given it.
    QuietConnectionWindow Window;
    ConnectionSession Session{Window};
    // These references are bound after Session is built, since they follow it in declaration
    // order.
    ConnectionState& State = Session.State();
    Mbaxp1& Control = Session.Control();
    ClassHalvo& Halvo = Session.Model();
    // Holds the fake message boxes for the Rig's lifetime; tests read Prompts, Boxes and the
    // OnShow hook from it.
    ScopedFakeMessageBoxes Boxes;
    QStringList Applied;  // "port,baud,parity,timeout" per settings change after the start
    // Created last in the constructor, after the settings are applied. It is destroyed first,
    // before the session and window it refers to, because members are destroyed in reverse order.
    std::unique_ptr<FormComms> Comms;
    // Stays false when a QVERIFY2 in the constructor fails, because the failed check returns
    // early; every test checks it before going on.
    bool Ready = false;

    explicit Rig(const QString& Presets = PresetsPath())
    {
        QString error;
        // Fails with a reason in error when the presets file cannot be loaded, which ends
        // construction with Ready false.
        QVERIFY2(Halvo.Class_Initialize(Presets, &error), qPrintable(error));
        // The unit runs at slave 5, baud index 4 and parity-stop index 1, the same indices the
        // state gets below; the dialog's lists show them as 38400 and N2.
        Sim.Unit().SetAddress(5);
        Sim.Unit().SetBaudIndex(4);
        Sim.Unit().SetParityStopIndex(1);
        QVERIFY2(Sim.Start(QString(), &error), qPrintable(error));
        MapPort(1, Sim.DevicePath());
        State.CommPort = 1;
        State.BaudRate = 4;
        State.ParityStop = 1;
        // Address 1 while the unit answers at 5, so a search has to find the unit on its own, and
        // the dialog shows 1 unless Use Selected fills it in.
        State.ModbusAddress = 1;
        // Applied before the connect below, so this first application is not recorded in Applied;
        // each test's Applied holds only later changes.
        Session.ApplyStateCommProperties();
        QObject::connect(&Session, &ConnectionSession::CommPropertiesSet, [this](int Port, int Baud, int Parity, int Timeout) {
            Applied << QStringLiteral("%1,%2,%3,%4").arg(Port).arg(Baud).arg(Parity).arg(Timeout);
        });
        // No parent, so the dialog is a top-level window that can be shown and activated by
        // itself.
        Comms = std::make_unique<FormComms>(Session, Halvo, nullptr);
        // As the main window does with what OK hands back.
        QObject::connect(Comms.get(), &QDialog::accepted, [this] { Session.ApplyLineSettings(*Comms->AcceptedSettings()); });
        Ready = true;
    }

    // Returns false if the window is not active within the wait, and callers QVERIFY the result.
    // The second wait is needed because the window system can report the window active before Qt's
    // own notion of the active window follows.
    static bool ShowActive(QWidget* Window)
    {
        Window->show();
        Window->activateWindow();
        // Focus goes only to a widget of the application's active window.
        return QTest::qWaitForWindowActive(Window) && QTest::qWaitFor([Window] { return QApplication::activeWindow() == Window; }, Wait);
    }

    // The dialog, and its search window over it as its Search button prepares it but not modal.
    FormSearch* OpenSearch()
    {
        // Shows the dialog only if it is hidden; if it cannot be made active, there is no search
        // window to return.
        if (!Comms->isVisible() && !ShowActive(Comms.get()))
            return nullptr;
        // Built as the Search button builds it, but shown with show rather than run modally, so
        // the test keeps control and can drive the window.
        FormSearch* search = &Comms->PrepareSearch();
        if (!ShowActive(search))
            return nullptr;
        return search;
    }

    // Reads the slave of each handled frame, in order, e.g. {1, 2, …, 247} for a whole-range
    // search.
    QList<int> ProbedSlaves() const
    {
        QList<int> slaves;
        for (const QList<QVariant>& frame : Frames)
            slaves << frame.at(0).toInt();
        return slaves;
    }
};

// Returns every entry of a combo box in list order, so whole lists can be compared.
QStringList ListTexts(const QComboBox* List)
{
    QStringList texts;
    for (int i = 0; i < List->count(); ++i)
        texts << List->itemText(i);
    return texts;
}

// Joins the first three columns of each result row with spaces, which gives rows such as "5 38400
// N2".
QStringList RowTexts(const QTreeWidget* List)
{
    QStringList rows;
    for (int i = 0; i < List->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = List->topLevelItem(i);
        rows << QStringLiteral("%1 %2 %3").arg(row->text(0), row->text(1), row->text(2));
    }
    return rows;
}

// What a message box does to the window under it on a display without a
// window manager: it takes the activation, and once it has closed no window
// is active.
void TakeTheActivation()
{
    // Shown, activated and then destroyed on return, which is the "once it has closed" step:
    // afterwards no window is active.
    QWidget box;
    box.setObjectName(QStringLiteral("StandInMessageBox"));
    // Modal, as the box is: a window under a modal dialog is never activated.
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
}

// Types Text into Box and leaves it with Tab.
void TypeAndLeave(QLineEdit* Box, const QString& Text)
{
    // Tab as the reason, as a user tabbing in would give. Selecting all first makes the typed text
    // replace what the box held.
    Box->setFocus(Qt::TabFocusReason);
    Box->selectAll();
    QTest::keyClicks(Box, Text);
    // Tab moves the focus on, and that leaving is what runs the field's check.
    QTest::keyClick(Box, Qt::Key_Tab);
}

} // namespace

// Test slots for the dialog and its search window; each slot builds its own Rig, so no state
// carries from one test to the next.
class tst_FormComms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void LoadShowsTheStateAndTheCountsFollow()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // Set after the Rig is built but before showing, so the assertions below prove the dialog
        // reads the state when it is shown.
        rig.State.ModbusAddress = 17;
        // Index 2 of the baud list is "9600" and index 3 of the parity-stop list is "O1", as the
        // current-text checks below confirm.
        rig.State.BaudRate = 2;
        rig.State.ParityStop = 3;
        rig.State.TimeoutCount = 7;
        rig.State.CrcErrorCount = 3;
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        QCOMPARE(comms.windowTitle(), QStringLiteral("Communications Setup"));
        QCOMPARE(Child<QLineEdit>(&comms, "TextPort")->text(), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(&comms, "TextModbusAddress")->text(), QStringLiteral("17"));
        QCOMPARE(Child<QLabel>(&comms, "LabelPortPath")->text(), rig.Sim.DevicePath());
        QCOMPARE(ListTexts(Child<QComboBox>(&comms, "ComboBaudRate")),
                 (QStringList{"2400", "4800", "9600", "19200", "38400"}));
        QCOMPARE(ListTexts(Child<QComboBox>(&comms, "ComboParityStopBits")), (QStringList{"N1", "N2", "E1", "O1"}));
        QCOMPARE(Child<QComboBox>(&comms, "ComboBaudRate")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Child<QComboBox>(&comms, "ComboParityStopBits")->currentText(), QStringLiteral("O1"));
        for (const char* name : CommSettingControls)
            QVERIFY2(Child<QWidget>(&comms, name)->isEnabled(), name);
        // "0" until the first refresh, whatever the counters hold.
        QCOMPARE(Child<QLabel>(&comms, "LabelTimeouts", 1)->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLabel>(&comms, "LabelCrcErrors", 1)->text(), QStringLiteral("0"));
        // The counters appear only after the dialog's periodic refresh, which may take up to the
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&comms, "LabelTimeouts", 1)->text(), QStringLiteral("7"), Wait);
        QCOMPARE(Child<QLabel>(&comms, "LabelCrcErrors", 1)->text(), QStringLiteral("3"));

        // Reset clears the state's counters at once, but the labels change only at the next
        // refresh, hence the retried comparison after the direct ones.
        Child<QPushButton>(&comms, "CommandReset")->click();
        QCOMPARE(rig.State.TimeoutCount, 0);
        QCOMPARE(rig.State.CrcErrorCount, 0);
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&comms, "LabelTimeouts", 1)->text(), QStringLiteral("0"), Wait);
        QCOMPARE(Child<QLabel>(&comms, "LabelCrcErrors", 1)->text(), QStringLiteral("0"));

        // A port number that maps to nothing says so.
        Child<QLineEdit>(&comms, "TextPort")->setText(QStringLiteral("200"));
        QCOMPARE(Child<QLabel>(&comms, "LabelPortPath")->text(), QStringLiteral("(no device)"));
    }

    // The dialog keeps its size and its buttons stay under the pointer
    // whatever path the typed port number reaches; a long path is shortened
    // in its middle and shown whole in the tooltip.
    void TypingAPortKeepsTheDialogsSize_data()
    {
        // One row per kind of path the dialog opens on, so a size fixed at opening is checked
        // against every other kind.
        QTest::addColumn<QString>("Opened");  // the port the dialog opens on
        QTest::newRow("opened on a long path") << "2";
        QTest::newRow("opened on a short path") << "3";
        QTest::newRow("opened on no device") << "200";
    }

    void TypingAPortKeepsTheDialogsSize()
    {
        QFETCH(QString, Opened);
        const QString longPath = QStringLiteral("/dev/serial/by-path/pci-0000:00:14.0-usb-0:2.4.1:1.0-port0-very-long-name");
        const QString shortPath = QStringLiteral("/dev/ttyUSB0");
        Rig rig;
        QVERIFY(rig.Ready);
        // Mapped after the Rig exists but before showing, so the label is filled from these paths
        // when the dialog opens.
        MapPort(2, longPath);
        MapPort(3, shortPath);
        rig.State.CommPort = Opened.toInt();
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        // Records the dialog's size and each button's position in dialog coordinates, so a layout
        // change from a new path shows up as a differing list.
        const auto placement = [&comms] {
            QStringList where{QStringLiteral("dialog %1x%2").arg(comms.width()).arg(comms.height())};
            for (const char* name : {"CommandOK", "CommandSearch", "CommandCancel", "CommandHelp", "CommandReset"}) {
                const QPoint at = Child<QPushButton>(&comms, name)->mapTo(&comms, QPoint());
                where << QStringLiteral("%1 at %2,%3").arg(name).arg(at.x()).arg(at.y());
            }
            return where;
        };
        const QStringList opened = placement();
        QLineEdit* port = Child<QLineEdit>(&comms, "TextPort");
        QLabel* path = Child<QLabel>(&comms, "LabelPortPath");
        // Pairs of the typed number and the whole path its tooltip should hold; an empty path
        // means the port maps to nothing.
        const QList<QPair<QString, QString>> typed{{"200", QString()}, {"2", longPath}, {"3", shortPath}};
        for (const auto& [number, whole] : typed) {
            port->selectAll();
            QTest::keyClicks(port, number);
            // Posted layout and resize events are delivered before measuring, or the positions
            // would still be those from before the typing.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            QCOMPARE(placement(), opened);
            QCOMPARE(path->toolTip(), whole);
            // Nothing of the shown text is cut by the label's edge.
            QVERIFY2(path->sizeHint().width() <= path->width(), qPrintable(path->text()));
            if (whole.isEmpty()) {
                QCOMPARE(path->text(), QStringLiteral("(no device)"));
            } else if (whole == shortPath) {
                QCOMPARE(path->text(), whole);
            } else {
                // A long path must hold the mark checked for, and keep the first eight and last
                // eight characters of the whole path.
                QVERIFY2(path->text().contains(QChar(0x2026)), qPrintable(path->text()));
                QVERIFY(path->text().startsWith(whole.left(8)));
                QVERIFY(path->text().endsWith(whole.right(8)));
            }
        }
    }

    void OnlineOnlyCancelResetAndHelpWork()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // Opened before showing, so the dialog loads in its online state with the line-setting
        // controls disabled.
        QVERIFY(rig.Control.OpenConnection());
        rig.State.TimeoutCount = 4;
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        for (const char* name : CommSettingControls)
            QVERIFY2(!Child<QWidget>(&comms, name)->isEnabled(), name);
        QVERIFY(Child<QPushButton>(&comms, "CommandCancel")->isEnabled());
        QVERIFY(Child<QPushButton>(&comms, "CommandReset")->isEnabled());
        QVERIFY(Child<QPushButton>(&comms, "CommandHelp")->isEnabled());
        // Refresh still runs while online, so the counter shows 4 without any other action.
        QTRY_COMPARE_WITH_TIMEOUT(Child<QLabel>(&comms, "LabelTimeouts", 1)->text(), QStringLiteral("4"), Wait);
        Child<QPushButton>(&comms, "CommandCancel")->click();
        QVERIFY(!comms.isVisible());
        // Cancel touches only settings, never the open connection.
        QVERIFY(rig.Control.IsOpen());
    }

    void FieldsAreCheckedOnLeaving_data()
    {
        QTest::addColumn<bool>("Port");
        QTest::addColumn<QString>("Typed");
        // An empty Kept means the field refuses the typed text, keeps the focus and shows one
        // prompt.
        QTest::addColumn<QString>("Kept");  // empty: refused
        QTest::newRow("port 0") << true << "0" << "";
        QTest::newRow("port 256") << true << "256" << "";
        QTest::newRow("port x") << true << "x" << "";
        QTest::newRow("port 1") << true << "1" << "1";
        QTest::newRow("port 255") << true << "255" << "255";
        // 2.5 is kept as "2": a half rounds to the even neighbour, not up.
        QTest::newRow("port 2.5 to even") << true << "2.5" << "2";
        QTest::newRow("address 0") << false << "0" << "";
        QTest::newRow("address 248") << false << "248" << "";
        QTest::newRow("address 1") << false << "1" << "1";
        QTest::newRow("address 247") << false << "247" << "247";
    }

    void FieldsAreCheckedOnLeaving()
    {
        QFETCH(bool, Port);
        QFETCH(QString, Typed);
        QFETCH(QString, Kept);
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        QLineEdit* box = Child<QLineEdit>(rig.Comms.get(), Port ? "TextPort" : "TextModbusAddress");
        TypeAndLeave(box, Typed);
        if (Kept.isEmpty()) {
            // A refused field takes the focus back and selects all of its text, so that what the
            // user typed is selected in full.
            QTRY_VERIFY(box->hasFocus());
            QCOMPARE(box->selectedText(), Typed);
            QCOMPARE(rig.Boxes->Prompts(),
                     QStringList{Port ? QStringLiteral("Please enter a numeric value between\r\n1 and 255 for Port Number.")
                                      : QStringLiteral("Please enter a numeric value between\r\n1 and 247 for Modbus Address.")});
        } else {
            QTRY_VERIFY(!box->hasFocus());
            QCOMPARE(box->text(), Kept);
            QVERIFY(rig.Boxes->Boxes.isEmpty());
        }
    }

    void AccessKeyChecksTheFieldAgain()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        Child<QLineEdit>(&comms, "TextPort")->setFocus();
        // setText while the field holds the focus, so no leaving check runs before OK is clicked.
        Child<QLineEdit>(&comms, "TextPort")->setText(QStringLiteral("0"));
        rig.Applied.clear();
        // As an access key does: a click without the focus leaving the field.
        Child<QPushButton>(&comms, "CommandOK")->click();
        // The click runs the port check itself: one prompt, the dialog stays open, the focus is
        // back in the field, and the state and the line are left as they were.
        QCOMPARE(rig.Boxes->Boxes.size(), 1);
        QVERIFY(comms.isVisible());
        QVERIFY(Child<QLineEdit>(&comms, "TextPort")->hasFocus());
        QCOMPARE(rig.State.CommPort, 1);
        QVERIFY(rig.Applied.isEmpty());
        // The search reads the port box: it does not open over a bad one.
        Child<QPushButton>(&comms, "CommandSearch")->click();
        QCOMPARE(rig.Boxes->Boxes.size(), 2);
        QVERIFY(!comms.findChild<FormSearch*>());
    }

    // OK checks both fields whatever holds the focus, and however it is pressed.
    void OkNeverTakesARefusedField_data()
    {
        QTest::addColumn<bool>("Port");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Focus");
        // field: typed in the field, OK clicked, which leaves it;
        // access key: typed in the field, Alt+O, which does not;
        // button: the focus on OK, pressed with Space;
        // inactive: typed, another window activated and closed, OK clicked on the inactive dialog;
        // again: OK clicked once more after the message box of the first click.
        const QStringList situations{"field", "access key", "button", "inactive", "again"};
        // Two fields times three refused texts times five situations gives 30 rows, named like
        // "address 248, inactive".
        for (const bool port : {false, true}) {
            for (const QString& typed : {QStringLiteral("0"), QString(port ? "256" : "248"), QStringLiteral("x")}) {
                for (const QString& focus : situations) {
                    const QString name = QStringLiteral("%1 %2, %3").arg(port ? "port" : "address", typed, focus);
                    QTest::newRow(qPrintable(name)) << port << typed << focus;
                }
            }
        }
    }

    void OkNeverTakesARefusedField()
    {
        QFETCH(bool, Port);
        QFETCH(QString, Typed);
        QFETCH(QString, Focus);
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        QLineEdit* box = Child<QLineEdit>(&comms, Port ? "TextPort" : "TextModbusAddress");
        auto* ok = Child<QPushButton>(&comms, "CommandOK");
        const QString prompt = Port ? QStringLiteral("Please enter a numeric value between\r\n1 and 255 for Port Number.")
                                    : QStringLiteral("Please enter a numeric value between\r\n1 and 247 for Modbus Address.");
        rig.Applied.clear();

        // One prompt per OK click; only the "again" row clicks twice and expects two.
        int messages = 1;
        if (Focus == "button") {
            // The focus is put on OK before the text is set, so only OK's own check can see the
            // refused value.
            ok->setFocus(Qt::TabFocusReason);
            // A text that never had the focus, so no leaving checked it.
            box->setText(Typed);
            QTest::keyClick(ok, Qt::Key_Space);
        } else {
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QTest::keyClicks(box, Typed);
            if (Focus == "field") {
                QTest::mouseClick(ok, Qt::LeftButton);
            } else if (Focus == "access key") {
                // Alt+O clicks OK through its access key while the focus stays in the field.
                QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
            } else if (Focus == "inactive") {
                // Switching windows is not leaving the field.
                TakeTheActivation();
                // The dialog has lost activation with no leaving check run, so any prompt seen
                // later must come from OK's own check.
                QVERIFY(!comms.isActiveWindow());
                QVERIFY(rig.Boxes->Boxes.isEmpty());
                QTest::mouseClick(ok, Qt::LeftButton);
            } else {
                // Each prompt shown takes the activation, so when it closes no window is active,
                // as with a real message box on a display with no window manager.
                rig.Boxes->OnShow = [](const FakeMessageBoxService::Shown&) { TakeTheActivation(); };
                QTest::mouseClick(ok, Qt::LeftButton);
                QCOMPARE(rig.Boxes->Boxes.size(), 1);
                // The hook is cleared so the second click's prompt leaves the activation alone.
                rig.Boxes->OnShow = nullptr;
                // What the box's closing left behind runs before the user clicks again.
                QTest::qWait(50);
                QTest::mouseClick(ok, Qt::LeftButton);
                messages = 2;
            }
        }

        // An access key clicks a moment later.
        QTRY_COMPARE(rig.Boxes->Prompts(), QStringList(messages, prompt));
        // Whatever the situation, the refused value never reaches AcceptedSettings, the state or
        // the line.
        QVERIFY(comms.isVisible());
        QVERIFY(!comms.AcceptedSettings());
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(box->selectedText(), Typed);
        QCOMPARE(rig.State.CommPort, 1);
        QCOMPARE(rig.State.ModbusAddress, 1);
        QVERIFY(rig.Applied.isEmpty());
    }

    void OkAppliesTheSettingsAtOnce()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        // Address 9, baud index 2 and parity-stop index 3 are set directly, so none of the fields
        // is left.
        Child<QLineEdit>(&comms, "TextModbusAddress")->setText(QStringLiteral("9"));
        Child<QComboBox>(&comms, "ComboBaudRate")->setCurrentIndex(2);
        Child<QComboBox>(&comms, "ComboParityStopBits")->setCurrentIndex(3);
        Child<QPushButton>(&comms, "CommandOK")->click();
        QVERIFY(!comms.isVisible());
        QCOMPARE(rig.State.ModbusAddress, 9);
        QCOMPARE(rig.State.BaudRate, 2);
        QCOMPARE(rig.State.ParityStop, 3);
        // One settings change is recorded in the "port,baud,parity,timeout" form: port 1, baud 2,
        // parity 3 and time-out 0.
        QCOMPARE(rig.Applied, QStringList{"1,2,3,0"});
        // The control gets, at once, the codes and response time-out these settings map to, with
        // no reconnect step needed.
        QCOMPARE(rig.Control.BaudCode(), 5);
        QCOMPARE(rig.Control.ParityCode(), 1);
        QCOMPARE(rig.Control.ResponseTimeout(), 350);
    }

    void ListEntriesKeepTheirIndexWhenTheMinimumIsAboveZero()
    {
        QTemporaryDir dir;
        // Works on a copy, so the shared presets file is never changed. The copy is made
        // owner-writable so that sqlite3 can update it.
        const QString presets = dir.filePath(QStringLiteral("Presets.fil"));
        QVERIFY(QFile::copy(PresetsPath(), presets));
        QFile::setPermissions(presets, QFile::ReadOwner | QFile::WriteOwner);
        QProcess shell;
        // Raises the minimum of two parameters to 1, and needs the sqlite3 program on the PATH; a
        // nonzero exit fails the test.
        shell.start(QStringLiteral("sqlite3"), {presets, "UPDATE Parameters SET Min = 1 WHERE rowid IN (67, 68);"});
        QVERIFY(shell.waitForFinished(Wait));
        QCOMPARE(shell.exitCode(), 0);

        Rig rig(presets);
        QVERIFY(rig.Ready);
        // Checks that the raised minimum reached the model before the dialog reads it.
        QCOMPARE(rig.Halvo.ParamMin(66), 1);
        rig.State.BaudRate = 3;
        rig.State.ParityStop = 0;
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        // With minimum 1 the baud list starts at the second entry, so combo index = state − 1:
        // state 3 shows at combo index 2, "19200".
        QCOMPARE(ListTexts(Child<QComboBox>(&comms, "ComboBaudRate")), (QStringList{"4800", "9600", "19200", "38400"}));
        QCOMPARE(Child<QComboBox>(&comms, "ComboBaudRate")->currentText(), QStringLiteral("19200"));
        // N1 has no entry: nothing is shown and OK keeps the index.
        QCOMPARE(Child<QComboBox>(&comms, "ComboParityStopBits")->currentIndex(), -1);
        Child<QComboBox>(&comms, "ComboBaudRate")->setCurrentIndex(1);
        Child<QPushButton>(&comms, "CommandOK")->click();
        // Combo index 1 is stored as 1 + 1 = 2. The untouched parity combo leaves state 0 as it
        // was, rather than writing −1 into it.
        QCOMPARE(rig.State.BaudRate, 2);
        QCOMPARE(rig.State.ParityStop, 0);
    }

    // Both ways out that are not OK put the main window's settings back into
    // the control, which the search changed.
    void CancelAndTheCloseBoxRestoreTheControl_data()
    {
        QTest::addColumn<bool>("CloseBox");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close box") << true;
    }

    void CancelAndTheCloseBoxRestoreTheControl()
    {
        QFETCH(bool, CloseBox);
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        FormComms& comms = *rig.Comms;
        Child<QComboBox>(&comms, "ComboBaudRate")->setCurrentIndex(2);  // not accepted
        int searchTimeout = 0;
        int searchBaud = 0;
        bool searchModal = false;
        // Search runs the window modally and the click below does not return until it closes, so
        // this timer fires inside that modal loop, records what it sees, then closes the search.
        QTimer::singleShot(0, this, [&] {
            auto* search = comms.findChild<FormSearch*>();
            QVERIFY(search);
            QTRY_VERIFY(search->isVisible());
            searchModal = search->isModal();
            searchTimeout = rig.Control.ResponseTimeout();
            searchBaud = rig.Control.BaudCode();
            search->close();
        });
        Child<QPushButton>(&comms, "CommandSearch")->click();
        // Checked only after the click returns, which is also after the timer has run; searchModal
        // false would mean the timer never ran or the window was not modal.
        QVERIFY(searchModal);
        // The search ran with the dialog's choice and its own time-out.
        QCOMPARE(searchTimeout, 30);
        QCOMPARE(searchBaud, 5);
        if (CloseBox)
            comms.close();
        else
            Child<QPushButton>(&comms, "CommandCancel")->click();
        QVERIFY(!comms.isVisible());
        QVERIFY(!comms.AcceptedSettings());
        // The state keeps baud 4, and the control gets back the codes and time-out for index 4,
        // which the session records as one more change, "1,4,1,0".
        QCOMPARE(rig.State.BaudRate, 4);
        QCOMPARE(rig.Control.BaudCode(), 8);
        QCOMPARE(rig.Control.ResponseTimeout(), CommSettings::TimeoutFor(4));
        QCOMPARE(rig.Applied.last(), QStringLiteral("1,4,1,0"));
    }

    void SearchLoadsIdleWithTheDialogsChoice()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        QVERIFY(Rig::ShowActive(rig.Comms.get()));
        // Chosen in the dialog but not accepted, so only the search's settings should carry parity
        // index 3.
        Child<QComboBox>(rig.Comms.get(), "ComboParityStopBits")->setCurrentIndex(3);
        rig.Applied.clear();
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        QCOMPARE(search->windowTitle(), QStringLiteral("Search"));
        // Index 0 of the option pair is the whole range, checked at load with its From box
        // disabled; index 1 enables both boxes.
        QVERIFY(Child<QRadioButton>(search, "OptionAddressRange", 0)->isChecked());
        QVERIFY(!Child<QLineEdit>(search, "TextAddressRange", 0)->isEnabled());
        QCOMPARE(Child<QLineEdit>(search, "TextAddressRange", 0)->text(), QStringLiteral("1"));
        QCOMPARE(Child<QLineEdit>(search, "TextAddressRange", 1)->text(), QStringLiteral("247"));
        QVERIFY(Child<QPushButton>(search, "CommandStart")->isEnabled());
        QVERIFY(!Child<QPushButton>(search, "CommandStop")->isEnabled());
        QVERIFY(!Child<QCheckBox>(search, "CheckUseSelectedCommSettings")->isEnabled());
        QVERIFY(Child<QLabel>(search, "LabelSearchStatus")->isHidden());
        QVERIFY(Child<QLabel>(search, "LabelCommStatus")->isHidden());
        QCOMPARE(Child<QLabel>(search, "LabelDevicesFound")->text(), QStringLiteral("Devices Found: 0"));
        // Opening the search applies the dialog's choices with the search time-out: port 1, baud
        // 4, parity 3, time-out 30.
        QCOMPARE(rig.Applied, QStringList{"1,4,3,30"});
        Child<QRadioButton>(search, "OptionAddressRange", 1)->click();
        QVERIFY(Child<QLineEdit>(search, "TextAddressRange", 0)->isEnabled());
        QVERIFY(Child<QLineEdit>(search, "TextAddressRange", 1)->isEnabled());
    }

    void WholeRangeFindsTheUnitAtAddress5()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // A second unit on the line runs other settings and is not heard.
        SimModbusUnit& other = rig.Sim.AddUnit(SimModbusUnit::DefaultValues());
        other.SetAddress(9);
        other.SetBaudIndex(2);
        other.SetParityStopIndex(0);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QPushButton>(search, "CommandStart")->click();
        QVERIFY(!Child<QPushButton>(search, "CommandStart")->isEnabled());
        QVERIFY(Child<QPushButton>(search, "CommandStop")->isEnabled());
        // While searching, a busy cursor is set over the application and the port is open; both
        // are undone at the end.
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QVERIFY(rig.Control.IsOpen());

        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(search, "CommandStart")->isEnabled(), WholeRangeWait);
        // One frame per address from 1 to 247 in rising order, including those of the silent
        // unit's address.
        QCOMPARE(rig.Frames.size(), 247);
        QCOMPARE(rig.ProbedSlaves().first(), 1);
        QCOMPARE(rig.ProbedSlaves().last(), 247);
        QCOMPARE(RowTexts(Child<QTreeWidget>(search, "ListViewResults")), QStringList{"5 38400 N2"});
        QCOMPARE(Child<QLabel>(search, "LabelDevicesFound")->text(), QStringLiteral("Devices Found: 1"));
        QVERIFY(!Child<QPushButton>(search, "CommandStop")->isEnabled());
        QVERIFY(Child<QLabel>(search, "LabelSearchStatus")->isHidden());
        QVERIFY(!Child<QLabel>(search, "LabelCommStatus")->isHidden());
        QCOMPARE(Child<QLabel>(search, "LabelCommStatus")->text(), QStringLiteral("38400,N2"));
        // After the search the port is closed again and no override cursor remains.
        QVERIFY(!rig.Control.IsOpen());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(rig.Boxes->Boxes.isEmpty());
    }

    void FromToOfOneAddressMakesOneProbe()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QRadioButton>(search, "OptionAddressRange", 1)->click();
        // Each box is left with Tab so that its range check runs; From 10 and To 10 form a range
        // of one address.
        TypeAndLeave(Child<QLineEdit>(search, "TextAddressRange", 0), QStringLiteral("10"));
        TypeAndLeave(Child<QLineEdit>(search, "TextAddressRange", 1), QStringLiteral("10"));
        QVERIFY(rig.Boxes->Boxes.isEmpty());
        Child<QPushButton>(search, "CommandStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(search, "CommandStart")->isEnabled(), Wait);
        QCOMPARE(rig.ProbedSlaves(), QList<int>{10});
        // Nothing answers at 10, since the unit is at 5, so the single probe gives no row.
        QCOMPARE(Child<QTreeWidget>(search, "ListViewResults")->topLevelItemCount(), 0);
        QVERIFY(!rig.Control.IsOpen());
    }

    // The engine hands its failure up; the window shows it and stays idle.
    void PortThatCannotOpenShowsItsMessage()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // Mapped after the Rig is built, so only the search's attempt to open the port finds the
        // bad path.
        MapPort(1, QStringLiteral("/nonexistent/tty-for-search"));
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QPushButton>(search, "CommandStart")->click();
        QCOMPARE(rig.Boxes->Prompts(),
                 QStringList{"Error 47. The com port could not be opened.  The port does not exist or is in use by "
                             "another application."});
        // The failure leaves the window idle: Start enabled and no busy cursor.
        QCOMPARE(rig.Boxes->Boxes.first().Style, MsgBox::OkOnly | MsgBox::Exclamation);
        QVERIFY(Child<QPushButton>(search, "CommandStart")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        search->close();
        QVERIFY(!search->isVisible());
    }

    void StopListsTheProbeInFlightAndNothingAfter()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // At address 1 the first probe gets an answer, so Stop clicked straight after Start
        // catches a probe in flight.
        rig.Sim.Unit().SetAddress(1);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QPushButton>(search, "CommandStart")->click();
        Child<QPushButton>(search, "CommandStop")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(search, "CommandStart")->isEnabled(), Wait);
        // The answer to the probe in flight is still listed; Stop prevents any probe after it.
        QCOMPARE(RowTexts(Child<QTreeWidget>(search, "ListViewResults")), QStringList{"1 38400 N2"});
        QCOMPARE(rig.ProbedSlaves(), QList<int>{1});
        QVERIFY(!rig.Control.IsOpen());
        QVERIFY(!QApplication::overrideCursor());
    }

    void AddressBoxesAreCheckedOnLeaving_data()
    {
        // Box 0 is From and 1 is To; Other is set in the opposite box without running its check.
        QTest::addColumn<int>("Box");
        QTest::addColumn<QString>("Other");
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<QString>("Prompt");
        QTest::addColumn<QString>("Title");
        const QString order = QStringLiteral("The From Address Range must be less than or equal to the To Range.");
        const QString range = QStringLiteral("Please enter a numeric value from 1 to 247.");
        QTest::newRow("From 20 over To 10") << 0 << "10" << "20" << order << "Vantelo";
        QTest::newRow("To 5 under From 6") << 1 << "6" << "5" << order << "Vantelo";
        QTest::newRow("From 0") << 0 << "247" << "0" << range << "Invalid Range";
        QTest::newRow("To 248") << 1 << "1" << "248" << range << "Invalid Range";
        QTest::newRow("From abc") << 0 << "247" << "abc" << range << "Invalid Range";
        // 8.5 rounds to 8, which equals To 8, so it is accepted with no prompt.
        QTest::newRow("From 8.5 to even, equal") << 0 << "8" << "8.5" << "" << "";
        // 9.5 rounds to 10, above To 9, so the order prompt appears.
        QTest::newRow("From 9.5 to even, over") << 0 << "9" << "9.5" << order << "Vantelo";
    }

    void AddressBoxesAreCheckedOnLeaving()
    {
        QFETCH(int, Box);
        QFETCH(QString, Other);
        QFETCH(QString, Typed);
        QFETCH(QString, Prompt);
        QFETCH(QString, Title);
        Rig rig;
        QVERIFY(rig.Ready);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QRadioButton>(search, "OptionAddressRange", 1)->click();
        Child<QLineEdit>(search, "TextAddressRange", 1 - Box)->setText(Other);
        QLineEdit* box = Child<QLineEdit>(search, "TextAddressRange", Box);
        TypeAndLeave(box, Typed);
        if (Prompt.isEmpty()) {
            QTRY_VERIFY(!box->hasFocus());
            QVERIFY(rig.Boxes->Boxes.isEmpty());
            return;
        }
        // On failure, prints the prompts shown and which widget had the focus and which window was
        // active, to show where the focus went.
        QTRY_VERIFY2(box->hasFocus(), qPrintable(rig.Boxes->Prompts().join('|') + " focus "
            + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none"))
            + " active " + (QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString("none"))));
        QCOMPARE(box->selectedText(), Typed);
        QCOMPARE(rig.Boxes->Prompts(), QStringList{Prompt});
        QCOMPARE(rig.Boxes->Boxes.first().Title, Title);
        QCOMPARE(rig.Boxes->Boxes.first().Style, MsgBox::OkOnly | MsgBox::Exclamation);
    }

    void StartByAccessKeyChecksTheBoxAgain()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QRadioButton>(search, "OptionAddressRange", 1)->click();
        Child<QLineEdit>(search, "TextAddressRange", 0)->setFocus();
        // Set while From holds the focus, so Start's click has to run the range check itself since
        // no leaving did.
        Child<QLineEdit>(search, "TextAddressRange", 0)->setText(QStringLiteral("300"));
        Child<QPushButton>(search, "CommandStart")->click();
        QCOMPARE(rig.Boxes->Prompts(), QStringList{"Please enter a numeric value from 1 to 247."});
        QVERIFY(!search->Search().IsSearching());
        QVERIFY(!rig.Control.IsOpen());
        // The refused value stops the search before the port opens, so no frame reaches the unit.
        QVERIFY(rig.Frames.isEmpty());
    }

    // Vary over one address finds the unit at 9600 O1; a click on its row ticks
    // "Use Selected", and closing hands the row to the dialog only when ticked.
    void UseSelectedFillsTheDialog_data()
    {
        QTest::addColumn<bool>("Ticked");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }

    void UseSelectedFillsTheDialog()
    {
        QFETCH(bool, Ticked);
        Rig rig;
        QVERIFY(rig.Ready);
        rig.Sim.Unit().SetAddress(12);
        rig.Sim.Unit().SetBaudIndex(2);
        rig.Sim.Unit().SetParityStopIndex(3);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QRadioButton>(search, "OptionAddressRange", 1)->click();
        TypeAndLeave(Child<QLineEdit>(search, "TextAddressRange", 0), QStringLiteral("12"));
        TypeAndLeave(Child<QLineEdit>(search, "TextAddressRange", 1), QStringLiteral("12"));
        // With the vary box ticked, the single address is probed with each line setting.
        Child<QCheckBox>(search, "CheckVaryCommSettings")->setChecked(true);
        Child<QPushButton>(search, "CommandStart")->click();
        QTRY_VERIFY_WITH_TIMEOUT(Child<QPushButton>(search, "CommandStart")->isEnabled(), WholeRangeWait);
        // 20 frames, as many as the 5 baud rates times the 4 parity-stop entries the dialog lists.
        QCOMPARE(rig.Frames.size(), 20);
        QCOMPARE(RowTexts(Child<QTreeWidget>(search, "ListViewResults")), QStringList{"12 9600 O1"});

        QTreeWidget* list = Child<QTreeWidget>(search, "ListViewResults");
        // Clicking the row's centre selects it, which enables and ticks Use Selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
        QVERIFY(Child<QCheckBox>(search, "CheckUseSelectedCommSettings")->isEnabled());
        QVERIFY(Child<QCheckBox>(search, "CheckUseSelectedCommSettings")->isChecked());
        if (!Ticked)
            Child<QCheckBox>(search, "CheckUseSelectedCommSettings")->setChecked(false);
        Child<QPushButton>(search, "CommandClose")->click();
        QVERIFY(!search->isVisible());
        // ChosenSettings holds the row only when Use Selected was ticked at close; otherwise it is
        // empty.
        const std::optional<FormSearch::Choice> chosen = search->ChosenSettings();
        QCOMPARE(bool(chosen), Ticked);
        if (chosen)
            QCOMPARE((QList<int>{chosen->Address, chosen->BaudIndex, chosen->ParityStopIndex}), (QList<int>{12, 2, 3}));

        FormComms& comms = *rig.Comms;
        // Unticked, the dialog keeps its loaded values: address 1, 38400, N2.
        QCOMPARE(Child<QLineEdit>(&comms, "TextModbusAddress")->text(), QString(Ticked ? "12" : "1"));
        QCOMPARE(Child<QComboBox>(&comms, "ComboBaudRate")->currentText(), QString(Ticked ? "9600" : "38400"));
        QCOMPARE(Child<QComboBox>(&comms, "ComboParityStopBits")->currentText(), QString(Ticked ? "O1" : "N2"));
        Child<QPushButton>(&comms, "CommandOK")->click();
        QCOMPARE(rig.State.ModbusAddress, Ticked ? 12 : 1);
        QCOMPARE(rig.State.BaudRate, Ticked ? 2 : 4);
        QCOMPARE(rig.State.ParityStop, Ticked ? 3 : 1);
    }

    // The close box while a probe is out: the window goes only once the
    // search has ended and the port is closed.
    void CloseDuringASearchWaitsForItsEnd()
    {
        Rig rig;
        QVERIFY(rig.Ready);
        // The unit never answers, so the first probe stays out until its time-out.
        rig.Sim.SetFault(SimUnit::Fault::Silence);
        FormSearch* search = rig.OpenSearch();
        QVERIFY(search);
        Child<QPushButton>(search, "CommandStart")->click();
        QVERIFY(search->Search().IsSearching());
        search->close();
        // The first close is put off while the probe is out: the window stays visible and hides
        // only after the search ends.
        QVERIFY(search->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!search->isVisible(), Wait);
        QVERIFY(!search->Search().IsSearching());
        QVERIFY(!rig.Control.IsOpen());
        QVERIFY(!QApplication::overrideCursor());
        // At most the one probe was sent before the search ended.
        QVERIFY(rig.Frames.size() <= 1);
        // Shown again, it loads afresh.
        QVERIFY(Rig::ShowActive(search));
        QVERIFY(Child<QPushButton>(search, "CommandStart")->isEnabled());
        QCOMPARE(Child<QLabel>(search, "LabelDevicesFound")->text(), QStringLiteral("Devices Found: 0"));
    }
};

// Supplies main, which builds the application object the widgets need and runs every slot of the
// class.
QTEST_MAIN(tst_FormComms)
#include "tst_FormComms.moc"
