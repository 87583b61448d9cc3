/*
 * Tests the firmware upgrade sequence end to end without a window: a simulated unit on a
 * pseudo-terminal is driven first through the real Modbus control, model and connection
 * controller, then through the serial boot loader. Each test builds a Rig, which is the
 * UpgradeHost the sequence calls back into and which records the status panel texts and how often
 * it went offline. Rig::Upgrade plays the window's part: Start yields the question, Run takes the
 * fake box's answer, the outcome message is shown, and then Finish is called. Tests queue answers
 * in the fake message boxes before calling Upgrade, then check the outcome, the prompts, the panel
 * texts and the simulated unit's boot loader state.
 */
#include "CommSettings.h"
#include "ConnectionController.h"
#include "FirmwareTools.h"
#include "Mbaxp1.h"
#include "MessageBoxService.h"
#include "OnlineRig.h"
#include "PortResolver.h"
#include "RegionFile.h"
#include "SerialBootLoader.h"
#include "SimModbusUnit.h"
#include "UnitParams.h"
#include "UpgradeHost.h"
#include "UpgradeSequence.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Compared verbatim against the first prompt, so it must match the sequence's wording character
// for character.
const QString Question = QStringLiteral("This utility will upgrade the HVR410-010 firmware.\r\n\r\nContinue?");
const QString Success = QStringLiteral("Firmware has been sucessfully upgraded!");
// The version the simulated boot loader reports once the image at Image has been written; tests
// check first that the unit does not already report it, so a match afterwards proves the write.
constexpr int ImageVersion = 718;

// The whole upgrade without the window: the simulated unit on a pty with the
// presets' values, the real Modbus control, model and controller, and the
// serial boot loader on the same port number.
struct Rig : UpgradeHost
{
    // Members are built in declaration order, so Online must come before the references that alias
    // its parts, Library before Tools and Tools before Sequence.
    OnlineRig<> Online;
    SimUnit& Sim = Online.Sim;
    ConnectionState& State = Online.State;
    Mbaxp1& Control = Online.Control;
    ClassHalvo& Model = Online.Halvo;
    ConnectionController& Controller = Online.Controller;
    ScopedFakeMessageBoxes& Boxes = Online.Boxes;
    SerialBootLoader Library{PortResolver::DevicePath};
    FirmwareTools Tools{Library};
    UpgradeSequence Sequence{*this, Tools};
    // Holds the region files and error file the boot loader writes; QTemporaryDir removes it when
    // the Rig is destroyed.
    QTemporaryDir Work;
    // MissingImageIsFoundBeforeTheUnitIsTouched replaces this with a path inside the empty Work
    // folder.
    QString Image = QStringLiteral(VANTELO_BIN_DIR "/Firmware/K40718.hex");
    // Progress lines starting with "Erasing: " or "Writing: " repeat once per block, so they are
    // left out to keep expected lists independent of the image size.
    QStringList StatusTexts;
    // Counts GoOffline calls: an upgrade is expected to make exactly one, and a declined run or a
    // missing image none.
    int Offline = 0;

    Rig()
    {
        // Set before any boot loader operation so every file lands in Work.
        Tools.Boot().WorkFolder = Work.path();
        // The baud rate from the connection state is converted to a bits-per-second setting before
        // Tools stores it with the port number.
        Tools.LoadSettings(CommPort(), CommSettings::BitsPerSecond(BaudRate()));
        // The lambda captures this; the connection's lifetime is bounded by Tools, a member, so it
        // never outlives the Rig.
        QObject::connect(&Tools, &FirmwareTools::PanelChanged, [this](int Index, const QString& Text) {
            if (Index == FirmwareTools::PanelStatus && !Text.startsWith(QLatin1String("Erasing: "))
                && !Text.startsWith(QLatin1String("Writing: ")))
                StatusTexts << Text;
        });
    }

    void GoOnline() override { Controller.GoOnline(true); }
    void GoOffline() override
    {
        ++Offline;
        Controller.GoOffline();
    }
    // Traffic state comes from Online's session rather than from Control.
    bool IsWriteInFlight() const override { return Online.Session.IsWriteInFlight(); }
    bool IsCycleRunning() const override { return Online.Session.IsCycleRunning(); }
    bool IsOpen() const override { return Control.IsOpen(); }
    ClassHalvo& Halvo() override { return Model; }
    int CommPort() const override { return State.CommPort; }
    int BaudRate() const override { return State.BaudRate; }
    QString FirmwareImagePath() const override { return Image; }

    // As the window runs it: the question, then the message of the outcome.
    UpgradeSequence::Outcome Upgrade()
    {
        // Start either ends at once, for example with ImageMissing and no box, or returns
        // NeedsAnswer with the question as its message.
        UpgradeSequence::Result Step = Sequence.Start();
        if (Step.Kind != UpgradeSequence::Outcome::NeedsAnswer)
            return Step.Kind;
        // The fake box returns the button queued in Answers, and that button is passed straight to
        // Run.
        Step = Sequence.Run(Global::ShowMessageBox(Step.Message));
        // A ProgramFailed run carries no message, so nothing is shown and the prompts stay at the
        // question alone.
        if (!Step.Message.IsEmpty())
            Global::ShowMessageBox(Step.Message);
        // Finish comes after the message, which is why TimeOutMessages can see the connection as
        // the failure left it while the box is up.
        Sequence.Finish(Step);
        return Step.Kind;
    }

    // The Modbus frames the unit has seen.
    int ModbusFrames() { return Sim.Answered() + Sim.Refused(); }
};

} // namespace

class tst_UpgradeSequence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void UpgradeFromApplicationModeRunsTheNewImage()
    {
        Rig rig;
        rig.Boxes->Answers << MsgBox::Yes;
        // Ensures a matching version at the end can only come from the write.
        QVERIFY(rig.Sim.BootLoader().FirmwareVersion() != ImageVersion);

        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::Upgraded);

        QCOMPARE(rig.Boxes->Prompts(), (QStringList{Question, Success}));
        QCOMPARE(rig.Boxes->Boxes.at(0).Style, MsgBox::YesNo | MsgBox::Question);
        QCOMPARE(rig.Boxes->Boxes.at(1).Style, MsgBox::OkOnly | MsgBox::Exclamation);
        // The first search fails while the unit runs its application; after Modbus places it in
        // boot mode, the second search finds it. "Finished operation..." appears twice, once for
        // each of two operations.
        QCOMPARE(rig.StatusTexts,
                 (QStringList{"Searching for device...", "Not connected...", "Placing in boot mode...",
                              "Searching for device...", "Device found...", "Importing HEX file...",
                              "HEX file imported...", "Finished operation...", "Finished operation...",
                              "Run mode is set..."}));
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelVersion), QStringLiteral("V1.5"));
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelProcessor), QStringLiteral("PIC18F2525"));
        QVERIFY(rig.Tools.DeviceButtonsEnabled());
        // A positive handle means the boot loader port is still held after success, hence
        // DisconnectBootloader before going online again.
        QVERIFY(rig.Tools.Boot().BootPortHandle > 0);
        // The unit runs the new image and the window is offline.
        QCOMPARE(rig.Sim.BootLoader().FirmwareVersion(), ImageVersion);
        QVERIFY(!rig.Sim.InBootLoader());
        QCOMPARE(rig.Offline, 1);
        QVERIFY(!rig.Controller.IsOnline());
        QVERIFY(!rig.Control.IsOpen());
        // The model keeps the command value written for the boot-mode entry and is marked as
        // needing to be saved.
        QCOMPARE(rig.Model.ParamValue(UnitParams::ParamCommand), UnitParams::CommandBootloader);
        QVERIFY(rig.Model.FileChangesNeedSaving());

        // The restarted application answers Modbus again once the port is free.
        rig.Tools.DisconnectBootloader();
        // Going online only after the boot loader has released the port; the 10 s timeouts cover
        // the application's restart and first poll.
        rig.Controller.GoOnline(true);
        QTRY_COMPARE_WITH_TIMEOUT(rig.Controller.ConnectionPhase(), ConnectionController::Phase::Polling, 10000);
        // ...and reports the new image's version in its firmware version parameter.
        QTRY_COMPARE_WITH_TIMEOUT(rig.Model.ParamValue(SimModbusUnit::ParamFirmwareVersion), ImageVersion, 10000);
        rig.Controller.GoOffline();
    }

    void UnitInBootLoaderSkipsTheModbusSteps()
    {
        Rig rig;
        // Starting in the boot loader lets the first search succeed, so no Modbus frame is sent,
        // yet the window still goes offline once.
        rig.Sim.EnterBootLoader();
        rig.Boxes->Answers << MsgBox::Yes;
        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::Upgraded);
        QCOMPARE(rig.ModbusFrames(), 0);
        QVERIFY(!rig.StatusTexts.contains(QStringLiteral("Placing in boot mode...")));
        QCOMPARE(rig.Offline, 1);
        QCOMPARE(rig.Sim.BootLoader().FirmwareVersion(), ImageVersion);
        QCOMPARE(rig.Boxes->Prompts().last(), Success);
    }

    void TimeOutMessages_data()
    {
        // A Fault beginning with "after " is armed only after the first answered frame; the others
        // are set before the run. Message is the expected MSG# number.
        QTest::addColumn<QString>("Fault");
        QTest::addColumn<int>("Message");
        // Switched on once the unit has answered its first frame (the identification).
        QTest::newRow("silent unit") << "fault silence" << 1;
        // 6000 ms exceeds the 3000 ms StageTimeout the test sets, so the stage ends before the
        // reply.
        QTest::newRow("write slower than the stage") << "after fault delay:6000" << 2;
        QTest::newRow("write refused") << "after fault exception:4" << 3;
        QTest::newRow("silent boot loader") << "silent boot loader" << 4;
    }

    void TimeOutMessages()
    {
        QFETCH(QString, Fault);
        QFETCH(int, Message);
        Rig rig;
        // Shortened so the delayed row overruns it and every row finishes quickly.
        rig.Sequence.StageTimeout = 3000;
        // The master would wait longer for the reply than the stage may last.
        rig.Control.SetResponseTimeout(10000);
        // Arms the fault only once: the first taken frame sets Armed, and later frames skip the
        // command.
        bool Armed = false;
        if (Fault.startsWith(QLatin1String("after "))) {
            // Fault.mid(6) drops the six characters of "after ", so "after fault delay:6000" sends
            // "fault delay:6000".
            QObject::connect(&rig.Sim, &SimUnit::FrameHandled, [&](int, int, bool Taken) {
                QString Error;
                if (Taken && !Armed)
                    Armed = rig.Sim.Command(Fault.mid(6), &Error);
            });
        } else if (Fault == QLatin1String("silent boot loader")) {
            // The Modbus side still answers; only the boot loader stays silent.
            rig.Sim.BootLoader().SetFault(SimBootLoader::Fault::Silent, -1);
        } else {
            QString Error;
            QVERIFY2(rig.Sim.Command(Fault, &Error), qPrintable(Error));
        }
        rig.Boxes->Answers << MsgBox::Yes;
        // The failure's message comes first, while the connection is as the
        // failure left it; the panel text and going offline follow it.
        QString PanelAtMessage;
        bool ControlOpenAtMessage = false;
        rig.Boxes->OnShow = [&](const FakeMessageBoxService::Shown& Box) {
            // The question box is skipped, so only the failure's box is recorded.
            if (!Box.Prompt.startsWith(QLatin1String("Error Connecting")))
                return;
            PanelAtMessage = rig.Tools.PanelText(FirmwareTools::PanelStatus);
            ControlOpenAtMessage = rig.Control.IsOpen();
        };

        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::BootModeFailed);
        // The panel has not yet changed to the failure text when the box appears, proving the
        // message comes first.
        QVERIFY(PanelAtMessage != QStringLiteral("Failed to put in Boot mode"));
        // Until the unit has gone offline on its own, the window is still online.
        QCOMPARE(ControlOpenAtMessage, Message < 4);

        // For example, row 3 expects "Error Connecting to HVR410-010. (MSG#3)".
        const QString Text = QStringLiteral("Error Connecting to HVR410-010. (MSG#%1)").arg(Message);
        QCOMPARE(rig.Boxes->Prompts().last(), Text);
        QCOMPARE(rig.Boxes->Boxes.last().Style, MsgBox::OkOnly | MsgBox::Exclamation);
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelStatus), QStringLiteral("Failed to put in Boot mode"));
        QVERIFY(!rig.Controller.IsOnline());
        QVERIFY(!rig.Control.IsOpen());
        // After a failed boot-mode entry no boot loader port is held, and the device buttons stay
        // disabled.
        QVERIFY(rig.Tools.Boot().BootPortHandle <= 0);
        QVERIFY(!rig.Tools.DeviceButtonsEnabled());
    }

    void VerifyFailureKeepsTheBootLoaderOpenAndARetryWorks()
    {
        Rig rig;
        rig.Sim.EnterBootLoader();
        // The injected mismatch is expected to yield exactly one line in the error file.
        rig.Sim.BootLoader().SetFault(SimBootLoader::Fault::VerifyMismatch, 1, 5);
        QSignalSpy Viewed(&rig.Tools, &FirmwareTools::ViewFileRequested);
        rig.Boxes->Answers << MsgBox::Yes;

        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::ProgramFailed);
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelStatus), QStringLiteral("Verify error received..."));
        // ProgramFailed shows no box; the error file is offered through ViewFileRequested instead.
        QCOMPARE(rig.Boxes->Prompts(), QStringList{Question});
        QCOMPARE(Viewed.count(), 1);
        QCOMPARE(Viewed.at(0).at(0).toString(), rig.Tools.ErrorFilePath());
        QFile Errors(rig.Tools.ErrorFilePath());
        QVERIFY(Errors.open(QIODevice::ReadOnly));
        QCOMPARE(Errors.readAll().count('\n'), 1);
        // The port stays open and the unit stays in its boot loader, so the retry with the same
        // rig can go straight to programming.
        QVERIFY(rig.Tools.Boot().BootPortHandle > 0);
        QVERIFY(rig.Sim.InBootLoader());

        rig.Boxes->Answers << MsgBox::Yes;
        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::Upgraded);
        QCOMPARE(rig.Sim.BootLoader().FirmwareVersion(), ImageVersion);
        QVERIFY(!rig.Sim.InBootLoader());
    }

    void LineLostMidWriteRecoversOnTheFirstRetry_data()
    {
        QTest::addColumn<bool>("WhileWaiting");
        // The in-process simulated unit drops its pty between two requests.
        QTest::newRow("between requests") << false;
        // The usual case, with the unit in a process of its own as on a real
        // line: the request has gone out and its reply never comes.
        QTest::newRow("while a request waits for its reply") << true;
    }

    void LineLostMidWriteRecoversOnTheFirstRetry()
    {
        QFETCH(bool, WhileWaiting);
        Rig rig;
        // A retry that wrongly tries the boot-mode entry fails sooner.
        rig.Sequence.StageTimeout = 3000;
        // Link is a path in a temporary folder; MapPort lets port 1 reach the external unit
        // program through it.
        QTemporaryDir LinkFolder;
        const QString Link = LinkFolder.filePath(QStringLiteral("unit"));
        std::unique_ptr<QProcess> Unit;
        QByteArray UnitLog;
        // The unit program in its boot loader on Link, which port 1 reaches.
        auto StartUnit = [&] {
            Unit = std::make_unique<QProcess>();
            UnitLog.clear();
            Unit->start(QStringLiteral(VANTELO_SIM_PATH), {QStringLiteral("--boot"), QStringLiteral("--link"), Link});
            QVERIFY(Unit->waitForStarted(10000));
            // Waiting for a line of output before mapping the port, so the boot loader is
            // listening when port 1 is opened.
            QTRY_VERIFY_WITH_TIMEOUT(Unit->canReadLine(), 10000);
            MapPort(1, Link);
        };
        if (WhileWaiting) {
            StartUnit();
            // QVERIFY and QTRY inside the lambda return only from the lambda, so the failure must
            // be checked here before going on.
            if (QTest::currentTestFailed())
                return;
        }

        // The adapter is pulled a few blocks into the write.
        int Written = 0;
        QTimer Watch;
        // Polls stderr every 5 ms, keeping the log because readAllStandardError consumes it, and
        // kills the unit once it reports the unanswered request, so the line goes only after the
        // unit has taken it.
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            UnitLog += Unit->readAllStandardError();
            if (UnitLog.contains("boot request left unanswered")) {
                Watch.stop();
                Unit->kill();
            }
        });
        QObject::connect(&rig.Tools, &FirmwareTools::PanelChanged, [&](int Index, const QString& Text) {
            // Short-circuit evaluation means only "Writing: " texts on the status panel increment
            // Written.
            if (Index != FirmwareTools::PanelStatus || !Text.startsWith(QLatin1String("Writing: ")) || ++Written != 20)
                return;
            if (!WhileWaiting) {
                rig.Sim.Disconnect();
                return;
            }
            // The next request is carried out but not answered; the line goes
            // once the unit has taken it.
            Unit->write("bootfault drop 1\n");
            Watch.start(5);
        });
        rig.Boxes->Answers << MsgBox::Yes;
        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::ProgramFailed);
        // The failed write has ended the connection with its line.
        QVERIFY(rig.StatusTexts.contains(QStringLiteral("Failed to write device...")));
        // After the failed write the panel reads "Not connected..." and the version panel is
        // blanked to a single space.
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelStatus), QStringLiteral("Not connected..."));
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelVersion), QStringLiteral(" "));
        QVERIFY(!rig.Tools.DeviceButtonsEnabled());

        // The adapter is back; the unit still waits in its boot loader.
        if (WhileWaiting) {
            // The killed process must be gone before a new one is started on the same link.
            QTRY_COMPARE_WITH_TIMEOUT(Unit->state(), QProcess::NotRunning, 10000);
            StartUnit();
        } else {
            QVERIFY(rig.Sim.InBootLoader());
            QString Error;
            // The simulated unit is restarted and its device path mapped to port 1 again.
            QVERIFY2(rig.Sim.Start(QString(), &Error), qPrintable(Error));
            MapPort(1, rig.Sim.DevicePath());
        }
        // Cleared so the following check covers only the retry.
        rig.StatusTexts.clear();
        rig.Boxes->Answers << MsgBox::Yes;
        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::Upgraded);
        // Prompts accumulate over both runs: the first run's question, then the retry's question
        // and success.
        QCOMPARE(rig.Boxes->Prompts(), (QStringList{Question, Question, Success}));
        QVERIFY(!rig.StatusTexts.contains(QStringLiteral("Placing in boot mode...")));
        if (WhileWaiting) {
            // The external unit's memory cannot be read here, so its log confirms the application
            // runs; the port is released before the unit is terminated.
            QTRY_VERIFY_WITH_TIMEOUT((UnitLog += Unit->readAllStandardError()).contains("application runs"), 10000);
            rig.Tools.DisconnectBootloader();
            Unit->terminate();
            QVERIFY(Unit->waitForFinished(10000));
            return;
        }

        // Every byte of the image is in program memory.
        QFile Image(rig.Work.filePath(QStringLiteral("PROGMEM.MCP")));
        QVERIFY(Image.open(QIODevice::ReadOnly));
        int Lines = 0;
        while (!Image.atEnd()) {
            const QByteArray Line = Image.readLine().trimmed();
            quint32 Address = 0;
            RegionFile::LineBytes Bytes{};
            if (RegionFile::IsBlank(Line))
                continue;
            QVERIFY(RegionFile::ParseLine(Line, Address, Bytes));
            for (int i = 0; i < RegionFile::BytesPerLine; ++i)
                QCOMPARE(rig.Sim.BootLoader().ProgramByte(Address + quint32(i)), Bytes[size_t(i)]);
            ++Lines;
        }
        // Guards against an empty file passing the loop without checking anything.
        QVERIFY(Lines > 0);
        QCOMPARE(rig.Sim.BootLoader().FirmwareVersion(), ImageVersion);
    }

    void ExpertReadWritesTheFourRegionFilesAndTheExportPassesSrecCat()
    {
        Rig rig;
        rig.Sim.EnterBootLoader();
        // Two known bytes at 0x810 let the exported hex file be checked byte for byte.
        rig.Sim.BootLoader().SetProgramByte(0x810, 0xCE);
        rig.Sim.BootLoader().SetProgramByte(0x811, 0x02);
        QVERIFY(rig.Tools.ConnectBootloader());
        QVERIFY(rig.Tools.ReadDevice());
        QCOMPARE(rig.Tools.PanelText(FirmwareTools::PanelStatus), QStringLiteral("Finished operation..."));
        // Sixteen bytes per line: program memory from 0x800 to 0xC000 is 0xB800 / 16 = 2944 lines
        // and EEPROM data 0x400 / 16 = 64 lines.
        const QList<QPair<QString, int>> Lines = {
            {"PROGMEM.MCP", (0xC000 - 0x800) / 16}, {"EEDATA.MCP", 0x400 / 16}, {"CONFIG.MCP", 1}, {"USERID.MCP", 1}};
        for (const auto& [Name, Count] : Lines) {
            QFile File(rig.Work.filePath(Name));
            QVERIFY2(File.open(QIODevice::ReadOnly), qPrintable(Name));
            QCOMPARE(File.readAll().count('\n'), Count);
        }

        const QString Hex = rig.Work.filePath(QStringLiteral("device.hex"));
        QVERIFY(rig.Tools.ExportHexFile(Hex));
        QProcess SrecCat;
        // srec_cat reads the Intel hex file, keeps 0x810 up to 0x812, moves it to address zero and
        // writes raw binary to stdout, so exactly the bytes CE 02 are expected.
        SrecCat.start(QStringLiteral("srec_cat"), {Hex, "-Intel", "-crop", "0x810", "0x812", "-offset", "-0x810", "-o",
                                                   "-", "-Binary"});
        QVERIFY(SrecCat.waitForFinished(30000));
        QCOMPARE(SrecCat.exitCode(), 0);
        QCOMPARE(SrecCat.readAllStandardOutput(), QByteArray("\xCE\x02"));
    }

    void MissingImageIsFoundBeforeTheUnitIsTouched()
    {
        Rig rig;
        // Points inside the empty Work folder, where the file cannot exist.
        rig.Image = rig.Work.filePath(QStringLiteral("Firmware/K40718.hex"));
        QCOMPARE(rig.Upgrade(), UpgradeSequence::Outcome::ImageMissing);
        // No box, no Modbus frame and no going offline show that the missing image is caught
        // before anything else.
        QVERIFY(rig.Boxes->Boxes.isEmpty());
        QVERIFY(rig.Tools.PanelText(FirmwareTools::PanelStatus).contains(rig.Image));
        QCOMPARE(rig.ModbusFrames(), 0);
        QCOMPARE(rig.Offline, 0);
    }

    void DeclinedChangesNothing()
    {
        Rig rig;
        // The sequence asks through its window, never with a box of its own.
        const UpgradeSequence::Result Asked = rig.Sequence.Start();
        QCOMPARE(Asked.Kind, UpgradeSequence::Outcome::NeedsAnswer);
        QCOMPARE(Asked.Message, (RuleMessage{Question, MsgBox::YesNo | MsgBox::Question, QString()}));
        // The answer is passed straight to Run, with no box shown.
        QCOMPARE(rig.Sequence.Run(MsgBox::No).Kind, UpgradeSequence::Outcome::Declined);
        QVERIFY(rig.Boxes->Boxes.isEmpty());
        QVERIFY(rig.StatusTexts.isEmpty());
        QCOMPARE(rig.Offline, 0);
        QCOMPARE(rig.ModbusFrames(), 0);
    }
};

// Creates a QCoreApplication rather than a GUI application; the QTRY macros spin its event loop
// while they wait.
QTEST_GUILESS_MAIN(tst_UpgradeSequence)
#include "tst_UpgradeSequence.moc"
