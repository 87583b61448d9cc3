#include "ClassHalvo.h"
#include "CommSettings.h"
#include "ConnectionContext.h"
#include "ConnectionController.h"
#include "ControlConnectionContext.h"
#include "ConnectionState.h"
#include "ConnectionWindow.h"
#include "QuietConnectionWindow.h"
#include "FakeMessageBoxService.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "SimPresets.h"
#include "SimUnit.h"
#include "UnitParams.h"
#include "WizardRules.h"
#include "frmWizard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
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
void tst_frmWizardOnline::DistanceCalibrationReachesTheUnit()
{
    const QString presets = QStringLiteral(VANTELO_BIN_DIR "/Presets.fil");
    SimUnit sim;
    ConnectionState state;
    Mbaxp1 control;
    ControlConnectionContext context{control, state};
    ClassHalvo halvo{context};
    QuietConnectionWindow window{ConnectionWindow::ChoiceRead};
    ConnectionController controller{halvo, control, state, window};
    ScopedFakeMessageBoxes boxes;

    QString error;
    const auto values = SimPresets::LoadValues(presets, &error);
    QVERIFY2(values, qPrintable(error));
    sim.ReplaceUnit(*values);
    QVERIFY2(sim.Start(QString(), &error), qPrintable(error));
    QVERIFY2(halvo.Class_Initialize(presets, &error), qPrintable(error));
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"),
                        QStringLiteral("Vantelo"));
        store.setValue(QStringLiteral("Ports/1"), sim.DevicePath());
    }
    state.CommPort = 1;
    state.BaudRate = sim.Unit().BaudIndex();
    state.ParityStop = sim.Unit().ParityStopIndex();
    state.ModbusAddress = sim.Unit().Address();
    CommSettings::SetMbaxp1CommProperties(control, state.CommPort, state.BaudRate, state.ParityStop, 0);
    controller.GoOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(controller.ConnectionPhase() == ConnectionController::Phase::Polling, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(window.Refreshes > 0, Wait);

    frmWizard w{halvo, nullptr};
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    const auto nav = [&](int Index) { w.findChild<QPushButton*>(QStringLiteral("cmdNav(%1)").arg(Index))->click(); };
    const auto page = [&] { return w.findChild<QStackedWidget*>()->currentIndex(); };
    // Records once the live refresh shows a reading other than Previous; returns the raw reading.
    const auto record = [&](int Index, const QString& Previous) -> std::optional<qint32> {
        auto* actual = w.findChild<QLabel*>(QStringLiteral("LabelActualDistance(%1)").arg(Index));
        QDeadlineTimer deadline(Wait);
        while ((actual->text() == WizardRules::NoReading || actual->text() == Previous) && !deadline.hasExpired())
            QTest::qWait(20);
        w.findChild<QPushButton*>(QStringLiteral("CommandRecordDistance(%1)").arg(Index))->click();
        const QString caption = w.findChild<QLabel*>(QStringLiteral("LabelRecordedDistance(%1)").arg(Index))->text();
        return Global::TextToRaw(halvo, caption, UnitParams::ParamActualDistance);
    };
    const auto typeVoltage = [&](int Index, const char* Text) {
        auto* box = w.findChild<QLineEdit*>(QStringLiteral("TextVoltageOutput(%1)").arg(Index));
        box->setFocus();
        box->setText(QLatin1String(Text));
    };

    nav(frmWizard::NavNext);
    w.findChild<QRadioButton*>(QStringLiteral("OptionHalvoMode(0)"))->setChecked(true);
    nav(frmWizard::NavNext);
    QCOMPARE(page(), 2);
    const auto far = record(0, QString());
    QVERIFY(far);
    typeVoltage(0, "8");
    nav(frmWizard::NavNext);
    QCOMPARE(page(), 3);
    const auto near = record(1, Global::RawToText(*far, 2));
    QVERIFY(near);
    typeVoltage(1, "2");
    nav(frmWizard::NavNext);
    QCOMPARE(page(), 7);
    nav(frmWizard::NavFinish);
    QVERIFY(!w.isVisible());
    QVERIFY2(boxes->Boxes.isEmpty(), qPrintable(boxes->Prompts().join(QLatin1Char('\n'))));

    const WizardRules::RangeValues ranges = WizardRules::RangesFromNearFar(
        *far, *near, halvo.ParamPreset(UnitParams::ParamFarDistance), halvo.ParamPreset(UnitParams::ParamNearDistance),
        halvo.ParamPreset(UnitParams::ParamMaxRange), halvo.ParamPreset(UnitParams::ParamMinRange));
    const QList<QPair<int, qint32>> expected{{UnitParams::ParamMode, UnitParams::ModeDistance},
                                             {UnitParams::ParamFarDistance, *far},
                                             {UnitParams::ParamNearDistance, *near},
                                             {UnitParams::ParamMaxRange, ranges.MaxRange},
                                             {UnitParams::ParamMinRange, ranges.MinRange},
                                             {UnitParams::ParamFarVoltage, 800},
                                             {UnitParams::ParamNearVoltage, 200}};
    for (const auto& [param, value] : expected)
        QTRY_COMPARE_WITH_TIMEOUT(qint32(sim.Unit().Value(param)), value, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!control.IsBusy(UnitParams::SingleWriteHandle), Wait);
    controller.GoOffline();
}

QTEST_MAIN(tst_frmWizardOnline)
#include "tst_frmWizardOnline.moc"
