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
void tst_frmWizardOnline::DistanceCalibrationReachesTheUnit()
{
    OnlineRig<> rig;
    rig.Window.Answer = ConnectionWindow::ChoiceRead;
    rig.Controller.GoOnline(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Controller.ConnectionPhase() == ConnectionController::Phase::Polling, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(rig.Window.Refreshes > 0, Wait);

    frmWizard w{rig.Halvo, nullptr};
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
        return Global::TextToRaw(rig.Halvo.FormatOf(UnitParams::ParamActualDistance), caption);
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
    QVERIFY2(rig.Boxes->Boxes.isEmpty(), qPrintable(rig.Boxes->Prompts().join(QLatin1Char('\n'))));

    const WizardRules::RangeValues ranges = WizardRules::RangesFromNearFar(
        *far, *near, rig.Halvo.ParamPreset(UnitParams::ParamFarDistance), rig.Halvo.ParamPreset(UnitParams::ParamNearDistance),
        rig.Halvo.ParamPreset(UnitParams::ParamMaxRange), rig.Halvo.ParamPreset(UnitParams::ParamMinRange));
    const QList<QPair<int, qint32>> expected{{UnitParams::ParamMode, UnitParams::ModeDistance},
                                             {UnitParams::ParamFarDistance, *far},
                                             {UnitParams::ParamNearDistance, *near},
                                             {UnitParams::ParamMaxRange, ranges.MaxRange},
                                             {UnitParams::ParamMinRange, ranges.MinRange},
                                             {UnitParams::ParamFarVoltage, 800},
                                             {UnitParams::ParamNearVoltage, 200}};
    for (const auto& [param, value] : expected)
        QTRY_COMPARE_WITH_TIMEOUT(qint32(rig.Sim.Unit().Value(param)), value, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.Session.IsWriteInFlight(), Wait);
    rig.Controller.GoOffline();
}

QTEST_MAIN(tst_frmWizardOnline)
#include "tst_frmWizardOnline.moc"
