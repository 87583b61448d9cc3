/*
 * Drives the setup wizard against the simulated unit on a pty, going through the real Modbus
 * session and connection controller, and checks that a distance calibration ends up in the unit's
 * parameters. The rig is brought online and polled before the wizard opens. A slot on the
 * simulator's FrameHandled signal inspects the unit after every frame, so an inverted near/far
 * pair is caught even if it only exists between two writes. Three helpers work the wizard: hold
 * pins the simulated reading, record captures it once the live label shows it, and typeVoltage
 * fills a voltage box.
 */
#include "ConnectionController.h"
#include "ConnectionWindow.h"
#include "Global.h"
#include "OnlineRig.h"
#include "UnitParams.h"
#include "WizardRules.h"
#include "frmWizard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

namespace {

constexpr int Wait = 15000; // generous: sanitizer builds and busy machines

} // namespace

class tst_frmWizardOnline : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void DistanceCalibrationReachesTheUnit();
};

// The wizard against the simulated unit on a pty, through the real Modbus
// master and connection controller, to Finish; the unit then holds the values.
// A near recording above the far one is refused and never reaches the unit,
// not even for a moment between two writes.
void tst_frmWizardOnline::DistanceCalibrationReachesTheUnit()
{
    OnlineRig<> rig;
    // The rig's connection window will give ChoiceRead as its answer when it is asked.
    rig.Window.Answer = ConnectionWindow::ChoiceRead;
    rig.Controller.GoOnline(true);
    // Both waits must pass before the wizard opens: polling must have started and the window must
    // have been refreshed at least once, so the wizard's labels start from live values.
    QTRY_VERIFY_WITH_TIMEOUT(rig.Controller.ConnectionPhase() == ConnectionController::Phase::Polling, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Window.Refreshes > 0, Wait);
    QStringList inverted;
    // The slot runs after every frame the unit handles, not just at the end. A Finish that wrote
    // near before far could briefly hold near > far, and that is recorded here.
    connect(&rig.Sim, &SimUnit::FrameHandled, &rig.Sim, [&] {
        const qint32 near = rig.Sim.Unit().Number(UnitParams::ParamNearDistance);
        const qint32 far = rig.Sim.Unit().Number(UnitParams::ParamFarDistance);
        if (near > far)
            inverted << QStringLiteral("28=%1 29=%2").arg(near).arg(far);
    });

    frmWizard w{rig.Halvo, nullptr};
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The navigation buttons are found by object name, so an index such as frmWizard::NavNext maps
    // to "cmdNav(<index>)".
    const auto nav = [&](int Index) { w.findChild<QPushButton*>(QStringLiteral("cmdNav(%1)").arg(Index))->click(); };
    const auto page = [&] { return w.findChild<QStackedWidget*>()->currentIndex(); };
    // The unit sweeps its reading between Min and Max Range: a range one
    // hundredth wide holds the reading at Distance.
    const auto hold = [&](qint32 Distance) {
        // The helper waits until no write is in flight, so that none of the wizard's writes lands
        // between or after the two range changes below.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.Session.IsWriteInFlight(), Wait);
        // With Min = Distance and Max = Distance + 1 the sweep stays between those two values; for
        // example, hold(10000) keeps the reading at 10000 or 10001.
        rig.Sim.Unit().SetValue(UnitParams::ParamMinRange, quint16(Distance));
        rig.Sim.Unit().SetValue(UnitParams::ParamMaxRange, quint16(Distance + 1));
    };
    // Records once the live refresh shows the held reading; returns the raw reading.
    const auto record = [&](int Index, qint32 Distance) -> std::optional<qint32> {
        auto* actual = w.findChild<QLabel*>(QStringLiteral("LabelActualDistance(%1)").arg(Index));
        const auto held = [&] {
            const auto shown = Global::TextToRaw(rig.Halvo.FormatOf(UnitParams::ParamActualDistance), actual->text());
            // The check accepts either end of the held range, because the sweep moves between
            // Distance and Distance + 1.
            return shown && *shown >= Distance && *shown <= Distance + 1;
        };
        // The helper polls every 20 ms until Wait runs out. If the deadline passes, it still
        // clicks record, and the range checks made by the callers then fail.
        QDeadlineTimer deadline(Wait);
        while (!held() && !deadline.hasExpired())
            QTest::qWait(20);
        w.findChild<QPushButton*>(QStringLiteral("CommandRecordDistance(%1)").arg(Index))->click();
        const QString caption = w.findChild<QLabel*>(QStringLiteral("LabelRecordedDistance(%1)").arg(Index))->text();
        // The recorded caption is parsed with the same format as the live distance. A caption that
        // does not parse yields an empty optional, which the callers' QVERIFY rejects.
        return Global::TextToRaw(rig.Halvo.FormatOf(UnitParams::ParamActualDistance), caption);
    };
    const auto typeVoltage = [&](int Index, const char* Text) {
        auto* box = w.findChild<QLineEdit*>(QStringLiteral("TextVoltageOutput(%1)").arg(Index));
        box->setFocus();
        box->setText(QLatin1String(Text));
    };

    nav(frmWizard::NavNext);
    // Option 0 is the mode choice whose result the final check expects as
    // UnitParams::ModeDistance.
    w.findChild<QRadioButton*>(QStringLiteral("OptionHalvoMode(0)"))->setChecked(true);
    nav(frmWizard::NavNext);
    // Page 2 records the far distance.
    QCOMPARE(page(), 2);
    hold(10000);
    const auto far = record(0, 10000);
    QVERIFY(far);
    // The voltage is typed in volts; "10" shows up below as 1000 in ParamFarVoltage.
    typeVoltage(0, "10");
    nav(frmWizard::NavNext);
    QCOMPARE(page(), 3);

    hold(20000);
    auto near = record(1, 20000);
    // Near at 20000 and far at 10000 is the inverted case that the wizard must refuse.
    QVERIFY(near && *near > *far);
    typeVoltage(1, "0");
    nav(frmWizard::NavNext);
    nav(frmWizard::NavFinish); // disabled while the page stays
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Session.IsWriteInFlight(), Wait);
    // Once any writes have settled, no frame may have shown near > far.
    QVERIFY2(inverted.isEmpty(), qPrintable(inverted.join(QLatin1Char('\n'))));
    QCOMPARE(page(), 3);
    // The refusal shows exactly one prompt.
    QCOMPARE(rig.Boxes->Prompts(),
             QStringList{QStringLiteral("The Near Distance must be less than the Far Distance.")});

    hold(5000);
    near = record(1, 5000);
    // At 5000, near now lies below far at 10000, so Next moves on.
    QVERIFY(near && *near < *far);
    nav(frmWizard::NavNext);
    // From page 3 a single Next reaches page 7.
    QCOMPARE(page(), 7);
    nav(frmWizard::NavFinish);
    QVERIFY(!w.isVisible());
    // Finish adds no second prompt.
    QCOMPARE(rig.Boxes->Prompts().size(), 1);

    // The expected ranges come from the same WizardRules function, fed with the recorded far and
    // near and the Halvo presets.
    const WizardRules::RangeValues ranges = WizardRules::RangesFromNearFar(
        *far, *near, rig.Halvo.ParamPreset(UnitParams::ParamFarDistance), rig.Halvo.ParamPreset(UnitParams::ParamNearDistance),
        rig.Halvo.ParamPreset(UnitParams::ParamMaxRange), rig.Halvo.ParamPreset(UnitParams::ParamMinRange));
    const QList<QPair<int, qint32>> expected{{UnitParams::ParamMode, UnitParams::ModeDistance},
                                             {UnitParams::ParamFarDistance, *far},
                                             {UnitParams::ParamNearDistance, *near},
                                             {UnitParams::ParamMaxRange, ranges.MaxRange},
                                             {UnitParams::ParamMinRange, ranges.MinRange},
                                             {UnitParams::ParamFarVoltage, 1000},
                                             {UnitParams::ParamNearVoltage, 0}};
    // Each value is compared with retries, because the writes Finish starts reach the unit
    // asynchronously.
    for (const auto& [param, value] : expected)
        QTRY_COMPARE_WITH_TIMEOUT(qint32(rig.Sim.Unit().Value(param)), value, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Session.IsWriteInFlight(), Wait);
    QVERIFY2(inverted.isEmpty(), qPrintable(inverted.join(QLatin1Char('\n'))));
    // The test goes offline before the rig and the wizard go out of scope.
    rig.Controller.GoOffline();
}

QTEST_MAIN(tst_frmWizardOnline)
#include "tst_frmWizardOnline.moc"
