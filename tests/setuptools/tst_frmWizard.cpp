/*
 * Drives the shown frmWizard dialog through its pages with simulated clicks and typing. It runs
 * over a SetupFixture model whose connection records parameter writes and whose message boxes
 * record their prompts and give queued answers. The Wizard helper owns the fixture, the help
 * object and the dialog, finds child widgets by object name, and waits for the live distance
 * refresh before pressing Record. Each test walks one path and checks the page index, the messages
 * shown and the exact ordered list of writes sent. The calls are usually cleared just before
 * Finish or Cancel so that only those writes are compared.
 */
#include "ClassMyHtmlHelp.h"
#include "HelpViewer.h"
#include "SetupFixture.h"
#include "UnitParams.h"
#include "WizardRules.h"
#include "frmWizard.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Upper bound for Record's wait on the live refresh, which it polls every 20 ms.
constexpr int ReadingWaitMs = 5000;

// A wizard shown over the fixture model, online, with the live reading set.
class Wizard
{
public:
    // The reading is set before the dialog is shown so that the first refresh already has it.
    // Active records whether the window got activation, which the focus-driven checks depend on.
    explicit Wizard(qint32 Reading)
    {
        F.Halvo.ParamUpdate(UnitParams::ParamActualDistance, Reading);
        Help.SetCHMFile(QStringLiteral(VANTELO_BIN_DIR "/HVR.chm"));
        W.show();
        W.activateWindow();
        Active = QTest::qWaitForWindowActive(&W);
    }

    // Q_ASSERT checks only in debug builds; in other builds a wrong name yields a null pointer.
    template <class T> T* Find(const QString& Name) const
    {
        T* child = W.findChild<T*>(Name);
        Q_ASSERT(child);
        return child;
    }
    // Navigation buttons are named cmdNav(i), where i is one of the frmWizard Nav constants.
    QPushButton* Nav(int Index) const { return Find<QPushButton>(QStringLiteral("cmdNav(%1)").arg(Index)); }
    void Next() const { Nav(frmWizard::NavNext)->click(); }
    void Back() const { Nav(frmWizard::NavBack)->click(); }
    // The stacked widget's index is the same step number the rules use, from 0 to 7.
    int Page() const { return W.findChild<QStackedWidget*>()->currentIndex(); }
    QLabel* Label(const char* Name, int Index = -1) const
    {
        return Find<QLabel>(Index < 0 ? QLatin1String(Name) : QStringLiteral("%1(%2)").arg(QLatin1String(Name)).arg(Index));
    }
    void Select(const char* Group, int Index) const
    {
        Find<QRadioButton>(QStringLiteral("%1(%2)").arg(QLatin1String(Group)).arg(Index))->setChecked(true);
    }
    // The focus goes to the box first because the wizard checks and reformats the box that holds
    // the focus, both when it is left and on Next. setText alone sends no key events.
    void Type(const QString& Box, const QString& Text) const
    {
        auto* box = Find<QLineEdit>(Box);
        box->setFocus(Qt::OtherFocusReason);
        box->setText(Text);
    }
    // Waits for the live refresh to show Reading (raw, two decimals) and records it.
    bool Record(int Index, qint32 Reading)
    {
        F.Halvo.ParamUpdate(UnitParams::ParamActualDistance, Reading);
        // The caption is the reading at two decimals, so 3050 gives 30.50. Record is clicked only
        // once the live label shows that caption, and success means the recorded label took the
        // same text.
        const QString caption = WizardRules::ReadingText(Reading, 2);
        QLabel* actual = Label("LabelActualDistance", Index);
        QDeadlineTimer deadline(ReadingWaitMs);
        while (actual->text() != caption && !deadline.hasExpired())
            QTest::qWait(20);
        if (actual->text() != caption)
            return false;
        Find<QPushButton>(QStringLiteral("CommandRecordDistance(%1)").arg(Index))->click();
        return Label("LabelRecordedDistance", Index)->text() == caption;
    }
    // Distance mode from the first page to the near page, both recordings made
    // and their voltages typed; false when a step did not take.
    bool ToNearPage(qint32 Far, const QString& FarVolts, qint32 Near, const QString& NearVolts)
    {
        Next();
        Select("OptionHalvoMode", WizardRules::ModeDistance);
        Next();
        if (!Record(0, Far))
            return false;
        Type(QStringLiteral("TextVoltageOutput(0)"), FarVolts);
        Next();
        // Checking for page 3 before recording near makes a refused far step return false instead
        // of recording on the wrong page.
        if (Page() != 3 || !Record(1, Near))
            return false;
        Type(QStringLiteral("TextVoltageOutput(1)"), NearVolts);
        return true;
    }
    // Every prompt shown so far. Tests note its size beforehand and compare only the new tail.
    QStringList Messages() { return F.Boxes->Prompts(); }

    // Members are built in declaration order, so F and Help exist before W receives F.Halvo and
    // &Help.
    SetupFixture F;
    ClassMyHtmlHelp Help;
    frmWizard W{F.Halvo, &Help};
    bool Active = false;
};

const QString RecordMessage = QStringLiteral("You must click the Record button to proceed.");

} // namespace

class tst_frmWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DistancePath();
    void NearAboveFarRefused_data();
    void NearAboveFarRefused();
    void DiameterPath_data();
    void DiameterPath();
    void RecordBeforeFirstReading();
    void EntryBoxRefused_data();
    void EntryBoxRefused();
    void CancelRestoresRanges_data();
    void CancelRestoresRanges();
    void ClicksIgnoredWhileWriting();
    void ReopenStartsAfresh();
    void HelpShowsItsTopic();
};

void tst_frmWizard::DistancePath()
{
    Wizard w(3050);
    QVERIFY(w.F.Loaded);
    QVERIFY(w.Active);
    QCOMPARE(w.Page(), 0);
    QVERIFY(!w.Nav(frmWizard::NavBack)->isEnabled());
    QVERIFY(!w.Nav(frmWizard::NavFinish)->isEnabled());
    w.Next();
    QCOMPARE(w.Page(), 1);
    // Leaving page 0 writes 24=600 and 25=24000, the same two parameters that cancelling later
    // restores.
    QCOMPARE(w.F.Writes(), (QStringList{"24=600", "25=24000"}));
    w.Next();
    QCOMPARE(w.Page(), 1);
    QCOMPARE(w.Messages(), QStringList{"Please select a mode."});
    // Page refusals use an OK-only exclamation box titled Vantelo.
    QCOMPARE(w.F.Boxes->Boxes.last().Style, MsgBox::OkOnly | MsgBox::Exclamation);
    QCOMPARE(w.F.Boxes->Boxes.last().Title, QStringLiteral("Vantelo"));

    w.Select("OptionHalvoMode", WizardRules::ModeDistance);
    w.Next();
    QCOMPARE(w.Page(), 2);
    w.Next();
    QCOMPARE(w.Messages().last(), RecordMessage);
    QVERIFY(w.Record(0, 3050));
    QVERIFY(w.Find<QLineEdit>("TextVoltageOutput(0)")->hasFocus());
    w.Next(); // the empty box that holds the focus is no number
    QCOMPARE(w.Page(), 2);
    QCOMPARE(w.Messages().last(), QStringLiteral("Please enter a numeric value between\r\n0 and 10 for Voltage Level."));
    w.Type("TextVoltageOutput(0)", "5");
    w.Next(); // validates the box that keeps the focus, as Alt+N would
    QCOMPARE(w.Find<QLineEdit>("TextVoltageOutput(0)")->text(), QStringLiteral("5.00"));
    QCOMPARE(w.Page(), 3);

    QVERIFY(w.Record(1, 2500));
    w.Type("TextVoltageOutput(1)", ".5");
    w.Next();
    QCOMPARE(w.Page(), 7);
    QVERIFY(w.Nav(frmWizard::NavFinish)->isEnabled());
    QVERIFY(!w.Nav(frmWizard::NavNext)->isEnabled());
    w.Back();
    QCOMPARE(w.Page(), 3);
    // Leaving the near box turned .5 into 0.50, and going back shows the reformatted text.
    QCOMPARE(w.Find<QLineEdit>("TextVoltageOutput(1)")->text(), QStringLiteral("0.50"));
    QVERIFY(!w.Nav(frmWizard::NavFinish)->isEnabled());
    w.Back();
    QCOMPARE(w.Page(), 2);
    // Going back to page 2 keeps the far recording of 3050, shown as 30.50.
    QCOMPARE(w.Label("LabelRecordedDistance", 0)->text(), QStringLiteral("30.50"));
    w.Next();
    w.Next();
    QCOMPARE(w.Page(), 7);

    w.F.Conn.Calls.clear();
    w.Nav(frmWizard::NavFinish)->click();
    // 29 and 28 take far 3050 and near 2500, and 25 and 24 take far + 500 and near - 500, which
    // are 3550 and 2000. 37 and 36 take the voltages 5.00 and 0.50 in hundredths.
    QCOMPARE(w.F.Writes(),
             (QStringList{"39=1", "29=3050", "28=2500", "25=3550", "24=2000", "37=500", "36=50", "1=1"}));
    QVERIFY(!w.W.isVisible());
    QCOMPARE(w.W.result(), int(QDialog::Accepted));
}

void tst_frmWizard::NearAboveFarRefused_data()
{
    QTest::addColumn<qint32>("near");
    QTest::addColumn<QStringList>("writes");
    const QStringList belowWrites{"39=1", "29=10000", "28=5000", "25=10500", "24=4500", "37=1000", "36=0", "1=1"};
    // Far 10000 at 10 volts gives 25=10500 and 37=1000, and near 5000 at 0 volts gives 24=4500 and
    // 36=0.
    QTest::newRow("near below far") << 5000 << belowWrites;
    // Near equal to far is accepted, with 24 at 10000 - 500 = 9500.
    QTest::newRow("near equal to far")
        << 10000 << QStringList{"39=1", "29=10000", "28=10000", "25=10500", "24=9500", "37=1000", "36=0", "1=1"};
    // Refused; a new Record lower down replaces it and the wizard goes on.
    QTest::newRow("near above far") << 20000 << belowWrites;
}

void tst_frmWizard::NearAboveFarRefused()
{
    QFETCH(qint32, near);
    QFETCH(QStringList, writes);
    Wizard w(10000);
    QVERIFY(w.ToNearPage(10000, "10", near, "0"));
    w.F.Conn.Calls.clear();
    const int shown = w.Messages().size();
    w.Next();
    // A refused Next stays on page 3, shows one exclamation box and writes nothing. Recording near
    // at 5000 then lets it pass, so the writes match the near-below-far row.
    if (near > 10000) {
        QCOMPARE(w.Page(), 3);
        QCOMPARE(w.Messages().mid(shown),
                 QStringList{QStringLiteral("The Near Distance must be less than the Far Distance.")});
        QCOMPARE(w.F.Boxes->Boxes.last().Style, MsgBox::OkOnly | MsgBox::Exclamation);
        QVERIFY(w.F.Writes().isEmpty());
        QVERIFY(w.Record(1, 5000));
        w.Next();
    }
    QCOMPARE(w.Page(), 7);
    w.Nav(frmWizard::NavFinish)->click();
    QCOMPARE(w.F.Writes(), writes);
    QVERIFY(!w.W.isVisible());
}

void tst_frmWizard::DiameterPath_data()
{
    QTest::addColumn<int>("drive");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QStringList>("writes");
    // Near 16.50 less 5.00 passes the preset Near Distance: Min Range keeps its preset, already in place.
    QTest::newRow("torque") << WizardRules::DriveTorque << true
                            << QStringList{"39=1", "29=3000", "28=1650", "25=3500", "37=100", "36=1000", "1=1"};
    // Velocity mode writes 39=2 and adds 33=300 and 34=3000, the core and max diameters in
    // hundredths. Its voltages are 37=1000 and 36=0.
    QTest::newRow("velocity") << WizardRules::DriveVelocity << true
                              << QStringList{"39=2",    "33=300",  "34=3000", "29=3000", "28=1650",
                                             "25=3500", "37=1000", "36=0",    "1=1"};
    // With saving unchecked, the list ends without the 1=1 that the saved rows close with.
    QTest::newRow("torque, not saved") << WizardRules::DriveTorque << false
                                       << QStringList{"39=1",    "29=3000", "28=1650", "25=3500",
                                                      "37=100",  "36=1000"};
}

void tst_frmWizard::DiameterPath()
{
    QFETCH(int, drive);
    QFETCH(bool, save);
    QFETCH(QStringList, writes);
    Wizard w(3000);
    w.Next();
    w.Select("OptionHalvoMode", WizardRules::ModeDiameter);
    w.Next();
    QCOMPARE(w.Page(), 4);
    w.Back();
    QCOMPARE(w.Page(), 1);
    // Page 1 sets the presets again; the model already holds them, so nothing goes out.
    QCOMPARE(w.F.Writes(), (QStringList{"24=600", "25=24000"}));
    w.Next();
    QCOMPARE(w.Page(), 4);

    w.Type("TextCoreDia", "10");
    w.Type("TextMaxDia", "10");
    w.Next();
    QCOMPARE(w.Page(), 4);
    QCOMPARE(w.Messages().last(), QStringLiteral("The 'Max Diameter' must be greater than the 'Core Diameter'."));
    w.Type("TextCoreDia", "3");
    w.Type("TextMaxDia", "30");
    w.Next();
    QCOMPARE(w.Page(), 5);
    // Graphic labels 0 and 1 show the accepted core and max diameters, 3 and 30, at two decimals.
    QCOMPARE(w.Label("LabelGraphic", 0)->text(), QStringLiteral("3.00"));
    QCOMPARE(w.Label("LabelGraphic", 1)->text(), QStringLiteral("30.00"));

    // Distance to max exactly 6.00 passes; Back clears the recording.
    QVERIFY(w.Record(2, 1950));
    QCOMPARE(w.Label("LabelDistToMax")->text(), QStringLiteral("6.00"));
    w.Back();
    QCOMPARE(w.Page(), 4);
    w.Next();
    QCOMPARE(w.Label("LabelRecordedDistance", 2)->text(), WizardRules::NoReading);
    QCOMPARE(w.Label("LabelGraphic", 3)->text(), WizardRules::NoReading);
    w.Next();
    QCOMPARE(w.Page(), 5);
    QCOMPARE(w.Messages().last(), RecordMessage);

    // 3000 reads 30.00, which gives 30.00 - 13.50 = 16.50, later written as 28=1650.
    QVERIFY(w.Record(2, 3000));
    QCOMPARE(w.Label("LabelDistToCore")->text(), QStringLiteral("30.00"));
    QCOMPARE(w.Label("LabelDistToMax")->text(), QStringLiteral("16.50"));
    QCOMPARE(w.Label("LabelGraphic", 2)->text(), QStringLiteral("30.00"));
    QCOMPARE(w.Label("LabelGraphic", 3)->text(), QStringLiteral("16.50"));
    w.Next();
    QCOMPARE(w.Page(), 6);
    w.Next();
    QCOMPARE(w.Messages().last(), QStringLiteral("Please select the drive mode."));
    w.Select("OptionDriveMode", drive);
    w.Next();
    QCOMPARE(w.Page(), 7);
    w.Back();
    QCOMPARE(w.Page(), 6);
    w.Next();
    w.Find<QCheckBox>("chkSaveSettings")->setChecked(save);

    w.F.Conn.Calls.clear();
    w.Nav(frmWizard::NavFinish)->click();
    // Comparing joined texts makes a failing row print the whole write sequence in one message.
    QCOMPARE(w.F.Writes().join(' '), writes.join(' '));
    QVERIFY(!w.W.isVisible());
}

void tst_frmWizard::RecordBeforeFirstReading()
{
    Wizard w(3050);
    w.Next();
    w.Select("OptionHalvoMode", WizardRules::ModeDistance);
    w.Next();
    QCOMPARE(w.Page(), 2);
    // The first refresh comes a second after opening; until then Record has nothing.
    w.Find<QPushButton>("CommandRecordDistance(0)")->click();
    QCOMPARE(w.Label("LabelRecordedDistance", 0)->text(), WizardRules::NoReading);
    w.Type("TextVoltageOutput(0)", "5");
    w.Next();
    QCOMPARE(w.Page(), 2);
    QCOMPARE(w.Messages().last(), RecordMessage);
}

void tst_frmWizard::EntryBoxRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("out of range") << "15";
    QTest::newRow("empty") << "";
}

void tst_frmWizard::EntryBoxRefused()
{
    QFETCH(QString, typed);
    Wizard w(3050);
    QVERIFY(w.Active);
    w.Next();
    w.Select("OptionHalvoMode", WizardRules::ModeDistance);
    w.Next();
    w.Next(); // not recorded; stays on page 2
    QVERIFY(w.Record(0, 3050));
    auto* box = w.Find<QLineEdit>("TextVoltageOutput(0)");
    // The focus moves asynchronously, so these checks retry until the box has it.
    QTRY_VERIFY(box->hasFocus());
    const QString range = QStringLiteral("Please enter a numeric value between\r\n0 and 10 for Voltage Level.");

    // Leaving by Tab: refused, the focus comes back with the text selected.
    const int shown = w.Messages().size();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(w.Messages().mid(shown), QStringList{range});
    // The refused text is left selected, so the 10 typed below replaces it instead of being added
    // to it.
    QCOMPARE(box->selectedText(), typed);

    // Next without a focus change checks the box again and stays.
    w.Next();
    QCOMPARE(w.Page(), 2);
    // Next checks the focused box again and shows the same message a second time.
    QCOMPARE(w.Messages().mid(shown), (QStringList{range, range}));

    QTest::keyClicks(box, "10");
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("10.00"));
    // A valid value is reformatted to 10.00 and adds no further message.
    QCOMPARE(w.Messages().size(), shown + 2);
}

void tst_frmWizard::CancelRestoresRanges_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("Esc") << 2;
}

void tst_frmWizard::CancelRestoresRanges()
{
    QFETCH(int, way);
    Wizard w(3050);
    w.Next();
    QCOMPARE(w.F.Writes(), (QStringList{"24=600", "25=24000"}));
    // The Cancel button, closing the window and Esc are each expected to ask the same question.
    const auto cancel = [&] {
        if (way == 0)
            w.Nav(frmWizard::NavCancel)->click();
        else if (way == 1)
            w.W.close();
        else
            QTest::keyClick(&w.W, Qt::Key_Escape);
    };
    w.F.Conn.Calls.clear();
    // Answers queues the replies for the next message boxes. No keeps the dialog open on page 1
    // with nothing written.
    w.F.Boxes->Answers = {MsgBox::No};
    cancel();
    QVERIFY(w.W.isVisible());
    QCOMPARE(w.Page(), 1);
    QVERIFY(w.F.Writes().isEmpty());
    const auto& box = w.F.Boxes->Boxes.last();
    QCOMPARE(box.Prompt, QStringLiteral("Are you sure?"));
    QCOMPARE(box.Title, QStringLiteral("Cancel?"));
    QCOMPARE(box.Style, MsgBox::YesNo | MsgBox::Question);

    w.F.Boxes->Answers = {MsgBox::Yes};
    cancel();
    QTRY_VERIFY(!w.W.isVisible());
    // Yes closes the dialog and writes 24=1000 and 25=15000, and the model's min and max range are
    // back at the fixture's start values.
    QCOMPARE(w.F.Writes(), (QStringList{"24=1000", "25=15000"}));
    QCOMPARE(w.F.Halvo.ParamValue(UnitParams::ParamMinRange), SetupFixture::StartMinRange);
    QCOMPARE(w.F.Halvo.ParamValue(UnitParams::ParamMaxRange), SetupFixture::StartMaxRange);
}

void tst_frmWizard::ClicksIgnoredWhileWriting()
{
    Wizard w(3050);
    QVERIFY(w.ToNearPage(3050, "5", 2500, "1"));
    w.Next();
    QCOMPARE(w.Page(), 7);

    // Each write holds the slot a while; the first one tries every way out.
    w.F.Conn.Calls.clear();
    // BusyAfterSend marks the slot busy after each send, and each write's callback frees it 30 ms
    // later. The Finish sequence therefore spans time in which the event loop runs.
    w.F.Conn.BusyAfterSend = true;
    bool poked = false;
    w.F.Conn.OnWrite = [&](int, qint32) {
        QTimer::singleShot(30, &w.W, [&] { w.F.Conn.SlotBusy = false; });
        if (poked)
            return;
        poked = true;
        // On the first write only, a timer 5 ms later tries closing the window, Esc and the
        // Cancel, Back and Finish buttons. None of them may hide the dialog, show a prompt or add
        // writes.
        QTimer::singleShot(5, &w.W, [&] {
            w.W.close();
            QTest::keyClick(&w.W, Qt::Key_Escape);
            for (int i : {frmWizard::NavCancel, frmWizard::NavBack, frmWizard::NavFinish})
                w.Nav(i)->click();
            QVERIFY(w.W.isVisible());
        });
    };
    // Two Yes answers are queued in case a cancel prompt appears; the unchanged message count
    // shows that none did.
    w.F.Boxes->Answers = {MsgBox::Yes, MsgBox::Yes};
    const int shown = w.Messages().size();
    w.Nav(frmWizard::NavFinish)->click();
    QVERIFY(poked);
    QCOMPARE(w.Messages().size(), shown);
    QCOMPARE(w.F.Writes(),
             (QStringList{"39=1", "29=3050", "28=2500", "25=3550", "24=2000", "37=500", "36=100", "1=1"}));
    QVERIFY(!w.W.isVisible());
    QCOMPARE(w.W.result(), int(QDialog::Accepted));
}

void tst_frmWizard::ReopenStartsAfresh()
{
    Wizard w(3000);
    w.Next();
    w.Select("OptionHalvoMode", WizardRules::ModeDiameter);
    w.Next();
    w.Type("TextCoreDia", "3");
    w.Type("TextMaxDia", "30");
    w.Next();
    QVERIFY(w.Record(2, 3000));
    w.F.Boxes->Answers = {MsgBox::Yes};
    w.Nav(frmWizard::NavCancel)->click();
    QVERIFY(!w.W.isVisible());

    // Reopening the same dialog object must reset it. It starts on page 0 with no mode, an empty
    // core box, saving checked and empty labels on page 5, and the page 5 frame is disabled while
    // the first page's frame is enabled.
    w.W.show();
    QCOMPARE(w.Page(), 0);
    QVERIFY(!w.Find<QRadioButton>("OptionHalvoMode(1)")->isChecked());
    QVERIFY(w.Find<QLineEdit>("TextCoreDia")->text().isEmpty());
    QVERIFY(w.Find<QCheckBox>("chkSaveSettings")->isChecked());
    for (const char* name : {"LabelRecordedDistance", "LabelActualDistance", "LabelGraphic"})
        QCOMPARE(w.Label(name, 2)->text(), WizardRules::NoReading);
    QVERIFY(w.Find<QWidget>("fraStep(0)")->isEnabled());
    QVERIFY(!w.Find<QWidget>("fraStep(5)")->isEnabled());
}

void tst_frmWizard::HelpShowsItsTopic()
{
    Wizard w(0);
    w.Nav(frmWizard::NavHelp)->click();
    // Help must open without any message box; on failure, the shown prompts are printed.
    QVERIFY2(w.Messages().isEmpty(), qPrintable(w.Messages().join(QLatin1Char('\n'))));
    QVERIFY(HelpViewer::ForOwner(&w.W)->CurrentTopic().contains(QLatin1String("wizard.htm")));
    // CloseAll stops the viewer from outliving this test.
    HelpViewer::CloseAll();
}

QTEST_MAIN(tst_frmWizard)
#include "tst_frmWizard.moc"
