/*
 * Tests the firmware upgrade window against two kinds of unit. The first is a fake boot loader
 * whose Hook can override the result of any call. The second is a simulated unit at the far end of
 * a real line, either in this process (SimLineFixture) or in its own process (UnitProcess), driven
 * through SerialBootLoader. FakeHost stands in for the offline main window and counts its GoOnline
 * and GoOffline calls. Tests drive the window by clicking named child widgets, then check the
 * status panel texts, the region files written to a temporary work folder, the viewer windows and
 * which buttons are enabled. A right click on the title toggles the expert view, and every connect
 * path does this before clicking CommandConnect.
 */
#include "Child.h"
#include "FakeBootLoader.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FirmwareTools.h"
#include "FormUpgradeFirmware.h"
#include "MessageBoxService.h"
#include "PresetsModel.h"
#include "ProcessCpu.h"
#include "RegionFileViewer.h"
#include "SerialBootLoader.h"
#include "SimUnit.h"
#include "TextFit.h"
#include "UpgradeHost.h"
#include "UpgradeSequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Adjacent string literals join at compile time, so the image path is fixed by the build's
// directory macro.
const QString Image = QStringLiteral(VANTELO_BIN_DIR "/Firmware/K40718.hex");

// A main window that is offline and stays so: the boot loader is reached directly.
struct FakeHost : UpgradeHost
{
    PresetsModel Model{false};
    // Online and Offline count the window's calls to GoOnline and GoOffline. The upgrade tests
    // expect 1 and 1 after an upgrade closed during its wait, and 0 and 1 after an upgrade that
    // succeeds.
    int Online = 0;
    int Offline = 0;
    // Empty by default. When set, it lets a test act at the moment the window asks the host to go
    // online.
    std::function<void()> OnGoOnline;

    void GoOnline() override
    {
        ++Online;
        if (OnGoOnline)
            OnGoOnline();
    }
    void GoOffline() override { ++Offline; }
    bool IsWriteInFlight() const override { return false; }
    bool IsCycleRunning() const override { return false; }
    bool IsOpen() const override { return false; }
    ClassHalvo& Halvo() override { return Model.Halvo; }
    // Port 3 is the one that the serial loaders' lambdas below map to a device path. The window
    // shows it in panel 4 as COM3.
    int CommPort() const override { return 3; }
    int BaudRate() const override { return 3; }
    QString FirmwareImagePath() const override { return Image; }
};

// Members are built in declaration order and destroyed in reverse. The message boxes, dialogs,
// host and library therefore exist before Form is built, and Form is destroyed before any of them.
struct Fixture
{
    ScopedFakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    FakeHost Host;
    FakeBootLoader Library;
    QTemporaryDir Work;
    FormUpgradeFirmware Form{Host, Library};

    Fixture()
    {
        Form.show();
        // Set after show, so every region file written from here on lands in the temporary folder.
        Form.Tools().Boot().WorkFolder = Work.path();
    }
    QString RegionPath(const QString& Name) const { return Work.filePath(Name); }
    QByteArray Region(const QString& Name) const
    {
        QFile File(RegionPath(Name));
        // The "<missing>" marker tells an absent file apart from an empty one. Erase Files leaves
        // region files present but empty.
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }
    QPushButton* Button(const char* Name) const { return Child<QPushButton>(&Form, Name); }
    QLabel* Title() const { return Child<QLabel>(&Form, "lblTitle"); }
    // The viewer windows open now, oldest first.
    QList<RegionFileViewer*> Viewers() const
    {
        return Form.findChildren<RegionFileViewer*>(QString(), Qt::FindDirectChildrenOnly);
    }
    void Connect()
    {
        // This toggles the view. It assumes the window is still compact, so calling Connect from
        // the expert view would switch back to compact before the click.
        QTest::mouseClick(Title(), Qt::RightButton);
        QTest::mouseClick(Button("CommandConnect"), Qt::LeftButton);
        // A failed QCOMPARE returns only from this helper. The calling test goes on, with the
        // failure already recorded.
        QCOMPARE(Form.PanelText(1), QStringLiteral("Device found..."));
    }
    QList<QPushButton*> EnabledButtons() const
    {
        QList<QPushButton*> Enabled;
        // This walks all descendant push buttons. The tests compare the result with a one-element
        // list holding only Abort.
        for (QPushButton* Button : Form.findChildren<QPushButton*>())
            if (Button->isEnabled())
                Enabled << Button;
        return Enabled;
    }
};

// The order is program memory, EEPROM, configuration, user ID. Kept strings and the viewer order
// follow this same order.
const QStringList RegionNames = {"PROGMEM.MCP", "EEDATA.MCP", "CONFIG.MCP", "USERID.MCP"};

// Panels 2 to 5 filled as after a connection on a line at 38400 bit/s.
void ShowConnectedAt38400(Fixture& f, bool Expert)
{
    // The fixture opens compact, so a single right click gives the expert view. Omitting the click
    // keeps the view compact.
    if (Expert)
        QTest::mouseClick(f.Title(), Qt::RightButton);
    QCOMPARE(f.Form.IsExpertView(), Expert);
    // Loading port 3 at 38400 and connecting fills panels 2 to 5. Panel 5 then reads 38400 instead
    // of the 19200 the window opens with.
    f.Form.Tools().LoadSettings(3, 38400);
    QVERIFY(f.Form.Tools().ConnectBootloader());
    QCOMPARE(f.Form.PanelText(5), QStringLiteral("38400"));
    QCOMPARE(f.Form.PanelText(3), QStringLiteral("PIC18F2525"));
}

// The unit program in its boot loader on Link, in a process of its own as on
// a real line: killing it hangs the line up.
struct UnitProcess
{
    QString Link;
    std::unique_ptr<QProcess> Process;
    QByteArray Log;

    explicit UnitProcess(const QString& Link) : Link(Link) {}
    // A unit left running is killed, with up to 10 s to finish. This keeps the unit from outliving
    // the test and its link.
    ~UnitProcess()
    {
        if (Process && Process->state() != QProcess::NotRunning) {
            Process->kill();
            Process->waitForFinished(10000);
        }
    }
    bool Start()
    {
        // Replacing the pointer destroys any earlier process.
        // LineLostDuringAnOperationEndsTheConnection therefore waits for the killed unit to stop
        // before calling Start again.
        Process = std::make_unique<QProcess>();
        Log.clear();
        Process->start(QStringLiteral(VANTELO_SIM_PATH), {QStringLiteral("--boot"), QStringLiteral("--link"), Link});
        if (!Process->waitForStarted(10000))
            return false;
        // Readiness is the first complete line on the unit's standard output. Both waits give up
        // after 10 s and return false.
        return QTest::qWaitFor([this] { return Process->canReadLine(); }, 10000);
    }
    // True once the unit's log holds Text.
    bool Logged(const QByteArray& Text)
    {
        // Standard error is drained into Log on each call. A text split across two reads is still
        // found on a later call.
        Log += Process->readAllStandardError();
        return Log.contains(Text);
    }
};

// The serial boot loader with each read request shown to the test as it
// goes out; what Sent posts to the event loop runs while that request waits
// for its reply.
struct WatchedSerialBootLoader : SerialBootLoader
{
    using SerialBootLoader::SerialBootLoader;
    std::function<void(int Number)> Sent;
    // Counts from 1 at the first read and is never reset, so Sent's Number is the read's position
    // since the fixture was built.
    int Reads = 0;

    qint16 ReadPIC(qint32 Handle, const BootRequest& Request, std::span<quint8> Buffer) override
    {
        // Sent runs before the request goes out. It must only post work, because anything it does
        // directly happens before the base call sends anything.
        if (Sent)
            Sent(++Reads);
        return SerialBootLoader::ReadPIC(Handle, Request, Buffer);
    }
};

// The window on a real line: the simulated unit in its boot loader at the
// far end of a pty, the region files of the shipped image in place, and
// the boot loader connected.
struct SimLineFixture
{
    ScopedFakeMessageBoxes Boxes;
    FakeHost Host;
    SimUnit Sim;
    // Port 3 maps to the simulator's device path and any other port to an empty string. Sim is
    // declared above Library, so it is already built when Library is.
    WatchedSerialBootLoader Library{[this](int CommPort) { return CommPort == 3 ? Sim.DevicePath() : QString(); }};
    QTemporaryDir Work;
    FormUpgradeFirmware Form{Host, Library};
    // Holds the region files as the imported image wrote them, before any read. The read tests
    // compare against these.
    QMap<QString, QByteArray> Before;

    SimLineFixture()
    {
        QString Error;
        // A failure here returns only from the constructor. The test checks
        // QTest::currentTestFailed before using the half-built fixture.
        QVERIFY2(Sim.Start(QString(), &Error), qPrintable(Error));
        Sim.EnterBootLoader();
        Form.show();
        Form.Tools().Boot().WorkFolder = Work.path();
        // A dropped reply is given up sooner than on a real line.
        Form.Tools().Boot().BootReadTimeout = 100;
        // Importing first gives every region file shipped content, so a region that a read never
        // finished can be told apart from one it replaced.
        QVERIFY(Form.Tools().ImportHexFile(Image));
        for (const QString& Name : RegionNames)
            Before[Name] = Region(Name);
        // This is the same view toggle and connect that Fixture::Connect does.
        QTest::mouseClick(Child<QLabel>(&Form, "lblTitle"), Qt::RightButton);
        QTest::mouseClick(Button("CommandConnect"), Qt::LeftButton);
        QCOMPARE(Form.PanelText(1), QStringLiteral("Device found..."));
    }
    QByteArray Region(const QString& Name) const
    {
        QFile File(Work.filePath(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }
    QPushButton* Button(const char* Name) const { return Child<QPushButton>(&Form, Name); }
};

} // namespace

class tst_FormUpgradeFirmware : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void OpensCompactWithTheSettingsOfTheConnection()
    {
        Fixture f;
        QCOMPARE(f.Form.windowTitle(), QStringLiteral("Upgrade Firmware"));
        // The window must open compact with Frame1 hidden, whatever view it was in before.
        QCOMPARE(f.Form.HeightTwips(), FormUpgradeFirmware::CompactHeight);
        QVERIFY(!Child<QWidget>(&f.Form, "Frame1")->isVisible());
        QCOMPARE(Child<QLabel>(&f.Form, "lblCircleR")->text(), QStringLiteral("\u00AE"));
        QCOMPARE(f.Form.PanelText(4), QStringLiteral("COM3"));
        // Panel 5 and BootBaudRate show 19200 here, not the host's BaudRate value.
        QCOMPARE(f.Form.PanelText(5), QStringLiteral("19200"));
        QCOMPARE(f.Form.Tools().Boot().BootBaudRate, 19200);
        // The device operations stay disabled until a connection succeeds.
        for (QPushButton* Button : {f.Button("CommandRead"), f.Button("CommandErase"), f.Button("CommandWrite"), f.Button("CommandRunApp")})
            QVERIFY(!Button->isEnabled());
    }

    void RightClickOnTheTitleTogglesTheExpertView()
    {
        Fixture f;
        // A left click on the title leaves the view alone. Only the right click toggles it, in
        // both directions.
        QTest::mouseClick(f.Title(), Qt::LeftButton);
        QVERIFY(!f.Form.IsExpertView());
        QTest::mouseClick(f.Title(), Qt::RightButton);
        QCOMPARE(f.Form.HeightTwips(), FormUpgradeFirmware::ExpertHeight);
        QVERIFY(Child<QWidget>(&f.Form, "Frame1")->isVisible());
        QTest::mouseClick(f.Title(), Qt::RightButton);
        QCOMPARE(f.Form.HeightTwips(), FormUpgradeFirmware::CompactHeight);
    }

    // Each status text shows whole in panel 1 beside a connected unit's
    // panels, in either view.
    void StatusTextsReadWhole_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<bool>("Expert");
        const QStringList Texts = {
            "Not connected...", "Failed to open port...", "Searching for device...", "Device found...",
            "Placing in boot mode...", "Failed to put in Boot mode", "Importing HEX file...", "HEX file imported...",
            "HEX file not padded properly...", "Invalid HEX file...", "Failed to write the region files...",
            "Exporting HEX file...", "HEX file exported...", "Failed to export HEX file...",
            "Failed to erase the region files...", "Erasing: 49088", "Writing: 49144", "Reading: 3145743",
            "Finished operation...", "Operation aborted...", "Failed to write device...", "Verify error received...",
            "Failed to read device...", "Run mode is set...", "Failed to put in Run mode..."};
        // Every text is tried in both views, giving 25 texts times 2, so 50 rows.
        for (const bool Expert : {false, true})
            for (const QString& Text : Texts)
                QTest::addRow("%s, %s", qPrintable(Text), Expert ? "expert" : "compact") << Text << Expert;
    }

    void StatusTextsReadWhole()
    {
        QFETCH(QString, Text);
        QFETCH(bool, Expert);
        Fixture f;
        ShowConnectedAt38400(f, Expert);
        // ShowConnectedAt38400's checks return only from that helper, so a failed connection is
        // caught here before the panel checks run.
        if (QTest::currentTestFailed())
            return;
        f.Form.Tools().SetPanelText(1, Text);
        // Lets the panels settle after the text change before their widths are measured.
        QCoreApplication::processEvents();
        const auto* Status = Child<QLabel>(&f.Form, "StatusPanel1");
        QCOMPARE(Status->text(), Text);
        // Overflow is the number of pixels by which the text exceeds the label. Zero or less means
        // the whole text shows.
        QVERIFY2(TextFit::Overflow(Status, Text, Status->font()) <= 0,
                 qPrintable(QStringLiteral("%1 px too wide").arg(TextFit::Overflow(Status, Text, Status->font()))));
        // Panels 2 to 5 must still fit after panel 1 has taken its text.
        for (int i = 2; i <= 5; ++i) {
            const auto* Panel = Child<QLabel>(&f.Form, qPrintable(QStringLiteral("StatusPanel%1").arg(i)));
            QVERIFY2(TextFit::Overflow(Panel, Panel->text(), Panel->font()) <= 0, qPrintable(Panel->text()));
        }
    }

    // A path too long for panel 1 is shortened in its middle behind the whole
    // lead, and the panel's tooltip holds the whole text until the next one.
    void LongPathIsShortenedInItsMiddle_data()
    {
        QTest::addColumn<bool>("Expert");
        QTest::newRow("compact") << false;
        QTest::newRow("expert") << true;
    }

    void LongPathIsShortenedInItsMiddle()
    {
        QFETCH(bool, Expert);
        Fixture f;
        ShowConnectedAt38400(f, Expert);
        if (QTest::currentTestFailed())
            return;
        const auto* Status = Child<QLabel>(&f.Form, "StatusPanel1");
        const auto* Version = Child<QLabel>(&f.Form, "StatusPanel2");
        const auto* Processor = Child<QLabel>(&f.Form, "StatusPanel3");
        // Widths are recorded before the long text goes in, to prove that shortening happens
        // inside panel 1 instead of squeezing the other panels.
        const int VersionWidth = Version->width();
        const int ProcessorWidth = Processor->width();

        const QString Lead = QStringLiteral("Firmware image not found: ");
        const QString Path = QStringLiteral("/home/service/installations/line-7/vantelo/bin/Firmware/K40718.hex");
        f.Form.Tools().SetPanelText(1, Lead + Path);
        QCoreApplication::processEvents();
        const QString Shown = Status->text();
        QVERIFY2(TextFit::Overflow(Status, Shown, Status->font()) <= 0, qPrintable(Shown));
        // The lead must be whole and followed by the path's first character, and the path's last
        // character must end the shown text.
        QVERIFY2(Shown.startsWith(Lead + Path.front()) && Shown.endsWith(Path.back()), qPrintable(Shown));
        const QString ShownPath = Shown.mid(Lead.size());
        // U+2026 is the horizontal ellipsis. Cut > 0 means some of the path is kept before it. The
        // text left of it must be a prefix of the path, and the text right of it a suffix.
        const qsizetype Cut = ShownPath.indexOf(QChar(0x2026));
        QVERIFY2(Cut > 0 && Path.startsWith(ShownPath.left(Cut)) && Path.endsWith(ShownPath.mid(Cut + 1)),
                 qPrintable(Shown));
        QCOMPARE(Status->toolTip(), Lead + Path);
        // Only the label is shortened. The tooltip and PanelText still hold the full text.
        QCOMPARE(f.Form.PanelText(1), Lead + Path);
        QCOMPARE(Version->width(), VersionWidth);
        QCOMPARE(Processor->width(), ProcessorWidth);
        QCOMPARE(Version->text(), QStringLiteral("V1.5"));
        QCOMPARE(Processor->text(), QStringLiteral("PIC18F2525"));

        f.Form.Tools().SetPanelText(1, QStringLiteral("Device found..."));
        QCOMPARE(Status->text(), QStringLiteral("Device found..."));
        // The next short text restores the tooltip to "Status".
        QCOMPARE(Status->toolTip(), QStringLiteral("Status"));
    }

    void ConnectAgainAsksTheVersionWithoutReopening()
    {
        Fixture f;
        f.Connect();
        QTest::mouseClick(f.Button("CommandConnect"), Qt::LeftButton);
        // The second connect sends another packet, making 2, without a second open.
        QCOMPARE(f.Library.Count(FakeBootLoader::Kind::Open), 1);
        QCOMPARE(f.Library.Count(FakeBootLoader::Kind::Packet), 2);
        QCOMPARE(f.Form.PanelText(2), QStringLiteral("V1.5"));
        QCOMPARE(f.Form.PanelText(3), QStringLiteral("PIC18F2525"));
        QVERIFY(f.Button("CommandRead")->isEnabled() && f.Button("CommandRunApp")->isEnabled());
        QTest::mouseClick(f.Button("CommandDisconnect"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Not connected..."));
        // A disconnect leaves panel 2 holding a single space, not an empty string.
        QCOMPARE(f.Form.PanelText(2), QStringLiteral(" "));
        QVERIFY(!f.Button("CommandRead")->isEnabled());
    }

    void ImportRewritesTheRegionFilesAndEraseFilesEmptiesThem()
    {
        Fixture f;
        QTest::mouseClick(f.Title(), Qt::RightButton);
        // Cancelled: nothing happens.
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QString());
        QVERIFY(!QFileInfo::exists(f.RegionPath("PROGMEM.MCP")));

        f.Dialogs.Answers << Image;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("HEX file imported..."));
        for (const QString& Name : RegionNames)
            QVERIFY2(!f.Region(Name).isEmpty() && f.Region(Name) != "<missing>", qPrintable(Name));

        // ERROR.MCP is written by hand to show that Erase Files spares it.
        QFile Errors(f.RegionPath("ERROR.MCP"));
        QVERIFY(Errors.open(QIODevice::WriteOnly));
        Errors.write("000800 00\r\n");
        Errors.close();
        QTest::mouseClick(f.Button("CommandEraseFiles"), Qt::LeftButton);
        for (const QString& Name : RegionNames)
            QCOMPARE(f.Region(Name), QByteArray());
        QCOMPARE(f.Region("ERROR.MCP"), QByteArray("000800 00\r\n"));
    }

    // After a good import, a path that cannot be an image is reported and the
    // region files stay those of the good one.
    void ImportRefusesWhatCannotBeAnImage_data()
    {
        QTest::addColumn<QString>("Kind");
        // A FIFO, an endless device and a 200 MB file each have to be refused without hanging the
        // test or touching the region files.
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("endless device") << "/dev/zero";
        QTest::newRow("200 MB") << "sparse";
    }

    void ImportRefusesWhatCannotBeAnImage()
    {
        QFETCH(QString, Kind);
        Fixture f;
        QTest::mouseClick(f.Title(), Qt::RightButton);
        f.Dialogs.Answers << Image;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("HEX file imported..."));
        QMap<QString, QByteArray> Before;
        for (const QString& Name : RegionNames)
            Before[Name] = f.Region(Name);

        QString Path = Kind;
        if (Kind == QLatin1String("fifo")) {
            Path = f.Work.filePath("pipe.hex");
            // mkfifo returns 0 on success. Mode 0600 makes the pipe readable and writable by the
            // owner only.
            QCOMPARE(::mkfifo(QFile::encodeName(Path).constData(), 0600), 0);
        } else if (Kind == QLatin1String("sparse")) {
            Path = f.Work.filePath("big.hex");
            QFile Big(Path);
            QVERIFY(Big.open(QIODevice::WriteOnly));
            // One data record followed by the end record. The resize then extends the file to 200
            // MiB with zero bytes.
            Big.write(":10080000000102030405060708090A0B0C0D0E0F70\r\n:00000001FF\r\n");
            QVERIFY(Big.resize(qint64(200) * 1024 * 1024));
        }
        f.Dialogs.Answers << Path;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Invalid HEX file..."));
        for (const QString& Name : RegionNames)
            QCOMPARE(f.Region(Name), Before[Name]);
    }

    void ViewFilesOpensFourViewersInOrder()
    {
        Fixture f;
        QTest::mouseClick(f.Title(), Qt::RightButton);
        f.Dialogs.Answers << Image;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        QTest::mouseClick(f.Button("CommandViewDataFiles"), Qt::LeftButton);
        const auto Viewers = f.Viewers();
        QCOMPARE(Viewers.size(), 4);
        // One viewer per region file, opened in RegionNames order.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(QFileInfo(Viewers.at(i)->FilePath()).fileName(), RegionNames.at(i));
        // The viewer's text is the file with CRLF line ends turned into LF.
        QCOMPARE(Viewers.at(0)->Text().toLatin1(), f.Region("PROGMEM.MCP").replace("\r\n", "\n"));
        // Closing the window closes its viewers.
        f.Form.close();
        // The viewers may go away only after the event loop runs, so their absence is polled for.
        QTRY_VERIFY(f.Viewers().isEmpty());
    }

    void FailedExportIsReported_data()
    {
        QTest::addColumn<bool>("Writable");
        QTest::addColumn<QString>("Text");
        QTest::newRow("exported") << true << "HEX file exported...";
        QTest::newRow("folder missing") << false << "Failed to export HEX file...";
    }

    void FailedExportIsReported()
    {
        QFETCH(bool, Writable);
        QFETCH(QString, Text);
        Fixture f;
        QTest::mouseClick(f.Title(), Qt::RightButton);
        f.Dialogs.Answers << Image;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        const QString Target = f.Work.filePath(Writable ? "out.hex" : "no/such/folder/out.hex");
        f.Dialogs.Answers << Target;
        QTest::mouseClick(f.Button("CommandSaveHexFile"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), Text);
        QCOMPARE(QFileInfo::exists(Target), Writable);
        // Exactly two dialogs are expected: one open and one save. The failed export asks no
        // further question.
        QCOMPARE(f.Dialogs.Calls.size(), 2);
        QCOMPARE(f.Dialogs.Calls[0].Title, QStringLiteral("Open HEX File"));
        QVERIFY(!f.Dialogs.Calls[0].Save);
        QCOMPARE(f.Dialogs.Calls[1].Title, QStringLiteral("Save HEX File"));
        QVERIFY(f.Dialogs.Calls[1].Save);
        // An existing file is replaced without a question.
        QVERIFY(f.Dialogs.Calls[1].Existing == FileDialogService::Overwrite::Replace);
    }

    void ReadWithAFailingRegionEndsAsAFailure()
    {
        Fixture f;
        f.Connect();
        // Read requests with command 4 get NoReply. Every other call is left to the fake.
        f.Library.Hook = [](const FakeBootLoader::Call& C) -> std::optional<int> {
            if (C.What == FakeBootLoader::Kind::Read && C.Request.Command == 4)
                return BootLib::NoReply;
            return std::nullopt;
        };
        QTest::mouseClick(f.Button("CommandRead"), Qt::LeftButton);
        // The configuration and user ID were read all the same.
        QVERIFY(f.Region("CONFIG.MCP").startsWith("300000 "));
        QVERIFY(f.Region("USERID.MCP").startsWith("200000 "));
        // Other regions are still read, but one failed region makes the whole read end as a
        // failure.
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Failed to read device..."));
    }

    void VerifyMismatchOpensTheErrorFile()
    {
        Fixture f;
        f.Connect();
        f.Dialogs.Answers << Image;
        QTest::mouseClick(f.Button("CommandOpenHexFile"), Qt::LeftButton);
        // n is post-incremented, so the calls see 0, 1, 2 and the third Verify call is the one
        // that returns VerifyMismatch.
        f.Library.Hook = [n = 0](const FakeBootLoader::Call& C) mutable -> std::optional<int> {
            if (C.What == FakeBootLoader::Kind::Verify && n++ == 2)
                return BootLib::VerifyMismatch;
            return std::nullopt;
        };
        QTest::mouseClick(f.Button("CommandWrite"), Qt::LeftButton);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Verify error received..."));
        QCOMPARE(f.Viewers().size(), 1);
        QCOMPARE(QFileInfo(f.Viewers().at(0)->FilePath()).fileName(), QStringLiteral("ERROR.MCP"));
        // The error file shown holds one line.
        QCOMPARE(f.Viewers().at(0)->Text().count(QLatin1Char('\n')), 1);
        // Write stays enabled after the mismatch, so it can be tried again.
        QVERIFY(f.Button("CommandWrite")->isEnabled());
    }

    void EraseFailureAndAbort_data()
    {
        QTest::addColumn<int>("Code");
        QTest::addColumn<QString>("Text");
        QTest::newRow("no reply") << int(BootLib::NoReply) << "Failed to write device...";
        QTest::newRow("abort") << 0 << "Operation aborted...";
    }

    void EraseFailureAndAbort()
    {
        QFETCH(int, Code);
        QFETCH(QString, Text);
        Fixture f;
        f.Connect();
        QList<QPushButton*> EnabledMeanwhile;
        // n counts packet calls. The fifth one records which buttons are enabled mid-erase, then
        // either fails with Code or, when Code is 0, clicks Abort and lets that packet go through.
        f.Library.Hook = [&, n = 0](const FakeBootLoader::Call& C) mutable -> std::optional<int> {
            if (C.What != FakeBootLoader::Kind::Packet || ++n != 5)
                return std::nullopt;
            EnabledMeanwhile = f.EnabledButtons();
            if (Code != 0)
                return Code;
            f.Button("CommandAbort")->click();
            return std::nullopt;
        };
        QTest::mouseClick(f.Button("CommandErase"), Qt::LeftButton);
        // During an erase, only Abort is enabled.
        QCOMPARE(EnabledMeanwhile, QList<QPushButton*>{f.Button("CommandAbort")});
        QCOMPARE(f.Form.PanelText(1), Text);
        // Erase and Upgrade Firmware are enabled again after both the failure and the abort.
        QVERIFY(f.Button("CommandErase")->isEnabled() && f.Button("CommandUpgradeFirmware")->isEnabled());
    }

    void CloseDuringAnOperationAbortsThenCloses()
    {
        Fixture f;
        f.Connect();
        bool VisibleAfterClose = false;
        f.Library.Hook = [&, n = 0](const FakeBootLoader::Call& C) mutable -> std::optional<int> {
            // The close comes inside the fifth packet call. The window has to stay visible until
            // the erase has wound down.
            if (C.What == FakeBootLoader::Kind::Packet && ++n == 5) {
                f.Form.close();
                VisibleAfterClose = f.Form.isVisible();
            }
            // Any packet after the fifth means the close did not stop the erase.
            if (C.What == FakeBootLoader::Kind::Packet && n > 5)
                QTest::qFail("the erase went on after the close", __FILE__, __LINE__);
            return std::nullopt;
        };
        QTest::mouseClick(f.Button("CommandErase"), Qt::LeftButton);
        QVERIFY(VisibleAfterClose);
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Operation aborted..."));
        QTRY_VERIFY(!f.Form.isVisible());
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Not connected..."));
        // The connection is closed exactly once on the way out.
        QCOMPARE(f.Library.Count(FakeBootLoader::Kind::Close), 1);
        // The next opening starts with the device buttons disabled.
        f.Form.show();
        // Showing the window again gives the compact view with the device operations disabled, as
        // on a first opening.
        QVERIFY(!f.Button("CommandRead")->isEnabled());
        QCOMPARE(f.Form.HeightTwips(), FormUpgradeFirmware::CompactHeight);
    }

    void CloseDuringTheBootModeWaitEndsTheUpgradeQuietly()
    {
        Fixture f;
        // The unit is not in its boot loader, and the Modbus side never answers.
        f.Library.Hook = [](const FakeBootLoader::Call& C) -> std::optional<int> {
            // Packets whose data starts with bytes 00 02 get NoReply. Every other packet is left
            // to the fake.
            if (C.What == FakeBootLoader::Kind::Packet && C.Data.startsWith(QByteArray("\x00\x02", 2)))
                return BootLib::NoReply;
            return std::nullopt;
        };
        // Answers the upgrade's question with Yes, so the sequence goes on to ask the host to go
        // online.
        f.Boxes->Answers << MsgBox::Yes;
        // The close arrives while the sequence waits for the continuous read.
        f.Host.OnGoOnline = [&] { QTimer::singleShot(100, &f.Form, [&] { f.Form.close(); }); };
        QTest::mouseClick(f.Button("CommandUpgradeFirmware"), Qt::LeftButton);
        QCOMPARE(f.Host.Online, 1);
        QCOMPARE(f.Host.Offline, 1);
        // Exactly one box is expected, the question. The close must not produce an error box.
        QCOMPARE(f.Boxes->Boxes.size(), 1); // the question only: no error message
        // The sequence's timeout timer is still running when the click returns, so the wait is
        // still under way at this point.
        QVERIFY(f.Form.Sequence().TimerTimeout.isActive());
        QTRY_VERIFY(!f.Form.isVisible());
    }

    void RunApp_data()
    {
        QTest::addColumn<int>("Answer");
        QTest::addColumn<bool>("RunModeFails");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<bool>("StaysConnected");
        // No keeps the connection. Yes disconnects. Yes with a failing write keeps the connection
        // and reports the failure.
        QTest::newRow("no") << int(MsgBox::No) << false << "Device found..." << true;
        QTest::newRow("yes") << int(MsgBox::Yes) << false << "Not connected..." << false;
        QTest::newRow("yes, run mode refused") << int(MsgBox::Yes) << true << "Failed to put in Run mode..." << true;
    }

    void RunApp()
    {
        QFETCH(int, Answer);
        QFETCH(bool, RunModeFails);
        QFETCH(QString, Text);
        QFETCH(bool, StaysConnected);
        Fixture f;
        f.Connect();
        if (RunModeFails)
            f.Library.Hook = [](const FakeBootLoader::Call& C) -> std::optional<int> {
                return C.What == FakeBootLoader::Kind::Write ? std::optional<int>(BootLib::NoReply) : std::nullopt;
            };
        f.Boxes->Answers << Answer;
        QTest::mouseClick(f.Button("CommandRunApp"), Qt::LeftButton);
        QCOMPARE(f.Boxes->Prompts().first(), QStringLiteral("Are you sure?"));
        QCOMPARE(f.Boxes->Boxes.first().Style, int(MsgBox::YesNo));
        QCOMPARE(f.Form.PanelText(1), Text);
        QCOMPARE(f.Button("CommandRunApp")->isEnabled(), StaysConnected);
        if (RunModeFails) {
            QCOMPARE(f.Boxes->Prompts().last(), QStringLiteral("Failed to place processor in run mode!"));
            QCOMPARE(f.Boxes->Boxes.last().Title, QStringLiteral("Error"));
        }
    }

    // The unit's end of the line closes while the window holds an idle
    // connection: the connection ends as Disconnect ends it, and the dead
    // line costs no processor time meanwhile.
    void IdleLineLostEndsTheConnectionWithoutSpinning()
    {
        ScopedFakeMessageBoxes Boxes;
        FakeHost Host;
        // The unit in a process of its own, as on a real line.
        QProcess Sim;
        // Started with --boot and --quiet. The unit's first line on standard output is the path of
        // its end of the line.
        Sim.start(QStringLiteral(VANTELO_SIM_PATH), {QStringLiteral("--boot"), QStringLiteral("--quiet")});
        QVERIFY(Sim.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(Sim.canReadLine(), 10000);
        const QString Path = QString::fromLocal8Bit(Sim.readLine()).trimmed();
        SerialBootLoader Library([Path](int CommPort) { return CommPort == 3 ? Path : QString(); });
        FormUpgradeFirmware Form(Host, Library);
        Form.show();
        QTest::mouseClick(Child<QLabel>(&Form, "lblTitle"), Qt::RightButton);
        QTest::mouseClick(Child<QPushButton>(&Form, "CommandConnect"), Qt::LeftButton);
        QCOMPARE(Form.PanelText(1), QStringLiteral("Device found..."));

        // Killing the unit hangs up the line while the connection sits idle.
        Sim.kill();
        QVERIFY(Sim.waitForFinished(10000));
        const qint64 CpuBefore = ProcessCpuNs();
        QTest::qWait(1000);
        // Process time used during one second of waiting, converted from nanoseconds to
        // milliseconds. 300 ms or more counts as spinning on the dead line.
        const qint64 CpuMs = (ProcessCpuNs() - CpuBefore) / 1000000;
        QVERIFY2(CpuMs < 300, qPrintable(QStringLiteral("%1 ms of processor time in one second").arg(CpuMs)));

        QTRY_COMPARE_WITH_TIMEOUT(Form.PanelText(1), QStringLiteral("Not connected..."), 10000);
        QCOMPARE(Form.PanelText(2), QStringLiteral(" "));
        QCOMPARE(Form.PanelText(3), QStringLiteral(" "));
        QVERIFY(!Child<QPushButton>(&Form, "CommandRead")->isEnabled());
        // A handle of zero or less means the port has been let go.
        QVERIFY(Form.Tools().Boot().BootPortHandle <= 0);
    }

    // The unit's end of the line closes while a request of an operation waits
    // for its reply: the operation fails and the connection ends with its
    // line, as when it goes while idle. Connect finds the unit back on it.
    void LineLostDuringAnOperationEndsTheConnection_data()
    {
        QTest::addColumn<QString>("Command");
        QTest::newRow("mid-read") << "CommandRead";
        QTest::newRow("mid-write") << "CommandWrite";
    }

    void LineLostDuringAnOperationEndsTheConnection()
    {
        QFETCH(QString, Command);
        ScopedFakeMessageBoxes Boxes;
        FakeHost Host;
        QTemporaryDir Work;
        // The link path lies inside the temporary folder, so it goes away with the test.
        UnitProcess Unit(Work.filePath(QStringLiteral("unit")));
        QVERIFY(Unit.Start());
        SerialBootLoader Library([&Unit](int CommPort) { return CommPort == 3 ? Unit.Link : QString(); });
        FormUpgradeFirmware Form(Host, Library);
        Form.show();
        Form.Tools().Boot().WorkFolder = Work.path();
        QVERIFY(Form.Tools().ImportHexFile(Image));
        QTest::mouseClick(Child<QLabel>(&Form, "lblTitle"), Qt::RightButton);
        QTest::mouseClick(Child<QPushButton>(&Form, "CommandConnect"), Qt::LeftButton);
        QCOMPARE(Form.PanelText(1), QStringLiteral("Device found..."));

        // The line goes once the unit has taken a request and left it unanswered.
        Unit.Process->write("bootfault drop 50\n");
        QTRY_VERIFY_WITH_TIMEOUT(Unit.Logged("done: bootfault"), 10000);
        QTimer Watch;
        // Polls every 5 ms. Once the unit logs a request it left unanswered, the unit is killed,
        // which hangs up the line mid-operation.
        QObject::connect(&Watch, &QTimer::timeout, [&] {
            if (Unit.Logged("boot request left unanswered")) {
                Watch.stop();
                Unit.Process->kill();
            }
        });
        Watch.start(5);
        QTest::mouseClick(Child<QPushButton>(&Form, qPrintable(Command)), Qt::LeftButton);
        // The watch stops only when it kills the unit. If it is still active after the click, the
        // kill never happened during the operation.
        QVERIFY(!Watch.isActive());

        QCOMPARE(Form.PanelText(1), QStringLiteral("Not connected..."));
        QCOMPARE(Form.PanelText(2), QStringLiteral(" "));
        QCOMPARE(Form.PanelText(3), QStringLiteral(" "));
        for (const char* Name : {"CommandRead", "CommandErase", "CommandWrite", "CommandRunApp"})
            QVERIFY2(!Child<QPushButton>(&Form, Name)->isEnabled(), Name);
        QVERIFY(Form.Tools().Boot().BootPortHandle <= 0);

        // Start replaces the QProcess, so the old unit must be gone before a new one is started on
        // the same link.
        QTRY_COMPARE_WITH_TIMEOUT(Unit.Process->state(), QProcess::NotRunning, 10000);
        QVERIFY(Unit.Start());
        QTest::mouseClick(Child<QPushButton>(&Form, "CommandConnect"), Qt::LeftButton);
        QCOMPARE(Form.PanelText(1), QStringLiteral("Device found..."));
        QVERIFY(Child<QPushButton>(&Form, "CommandRead")->isEnabled());
    }

    // Read Device on a real line, against a request that fails, an Abort or
    // a close. The request on its way always ends as the library ends it; an
    // abort or a close then skips the regions not yet started. A region file
    // is replaced only by a region read whole.
    void ReadDeviceFailureAbortAndClose_data()
    {
        QTest::addColumn<int>("Drops");   // replies the unit drops from the 11th read on; -1: all
        QTest::addColumn<int>("ActAt");   // the read request during which the action comes
        QTest::addColumn<QString>("Action");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Frames");  // requests the unit saw during the read
        QTest::addColumn<QString>("Kept"); // program, EEPROM, configuration, user ID: 1 kept as it was

        // Program memory is 368 requests, the EEPROM 8, configuration and user ID one each.
        QTest::newRow("request fails mid-region") << 3 << 0 << "" << "Failed to read device..." << 10 + 3 + 10 << "1000";
        // Abort during read 11 with every reply given: the 11th request finishes, nothing more is
        // sent, and all four files are kept, since program memory was not read whole.
        QTest::newRow("aborted mid-region") << 0 << 11 << "abort" << "Operation aborted..." << 11 << "1111";
        // When every reply from read 11 on is dropped, the unit sees 13 frames instead of 11,
        // because the abort does not cut short the request already under way.
        QTest::newRow("abort while a request fails") << -1 << 11 << "abort" << "Operation aborted..." << 13 << "1111";
        // Read 377 comes after the 368 program and 8 EEPROM requests, so it is the configuration's
        // only request. That request finishes, which replaces the first three files and keeps the
        // user ID, giving "0001".
        QTest::newRow("abort during a region's last request")
            << 0 << 368 + 8 + 1 << "abort" << "Operation aborted..." << 377 << "0001";
        QTest::newRow("Esc while a request fails") << -1 << 11 << "esc" << "Operation aborted..." << 13 << "1111";
    }

    void ReadDeviceFailureAbortAndClose()
    {
        QFETCH(int, Drops);
        QFETCH(int, ActAt);
        QFETCH(QString, Action);
        QFETCH(QString, Text);
        QFETCH(int, Frames);
        QFETCH(QString, Kept);
        SimLineFixture f;
        if (QTest::currentTestFailed())
            return;
        // With Drops 0 every request is answered. Otherwise replies are dropped from the 11th read
        // on, with -1 meaning all of them.
        if (Drops != 0)
            f.Sim.BootLoader().SetFault(SimBootLoader::Fault::DropReply, Drops, 10);
        bool OpenAfterClose = false;
        f.Library.Sent = [&](int Number) {
            if (Number != ActAt)
                return;
            // Posting with a zero delay makes the action run while read ActAt waits for its reply,
            // not before that read is sent.
            QTimer::singleShot(0, &f.Form, [&] {
                if (Action == QLatin1String("abort")) {
                    f.Button("CommandAbort")->click();
                } else {
                    QTest::keyClick(&f.Form, Qt::Key_Escape);
                    // Recorded straight after Esc. The window has to stay open while the read
                    // winds down.
                    OpenAfterClose = f.Form.isVisible();
                }
            });
        };
        // Frames from connecting are left out, so only the read's requests are counted.
        const int FramesBefore = f.Sim.BootLoader().FramesReceived();
        QTest::mouseClick(f.Button("CommandRead"), Qt::LeftButton);

        QCOMPARE(f.Sim.BootLoader().FramesReceived() - FramesBefore, Frames);
        QCOMPARE(f.Form.PanelText(1), Text);
        for (int i = 0; i < RegionNames.size(); ++i) {
            const QString& Name = RegionNames.at(i);
            if (Kept.at(i) == QLatin1Char('1'))
                QCOMPARE(f.Region(Name), f.Before[Name]);
            else
                QVERIFY2(f.Region(Name) != f.Before[Name] && f.Region(Name).endsWith("\r\n"), qPrintable(Name));
        }
        // Nothing of a region left half read lies beside the files.
        QStringList Files = QDir(f.Work.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList Expected = RegionNames;
        Files.sort();
        Expected.sort();
        QCOMPARE(Files, Expected);

        if (Action == QLatin1String("esc")) {
            QVERIFY(OpenAfterClose);
            QTRY_VERIFY(!f.Form.isVisible());
            QCOMPARE(f.Form.PanelText(1), QStringLiteral("Not connected..."));
            return;
        }
        // A failed or stopped read keeps the connection for a retry.
        QCOMPARE(f.Form.PanelText(2), QStringLiteral("V1.5"));
        QVERIFY(f.Button("CommandRead")->isEnabled());
    }

    void UpgradeButtonRunsWithOnlyAbortUsable()
    {
        Fixture f;
        QList<QPushButton*> EnabledAtSuccess;
        f.Boxes->Answers << MsgBox::Yes;
        // Records the enabled buttons at the moment the success box shows, while the upgrade is
        // still in progress.
        f.Boxes->OnShow = [&](const FakeMessageBoxService::Shown& Box) {
            if (Box.Prompt.startsWith(QLatin1String("Firmware has been")))
                EnabledAtSuccess = f.EnabledButtons();
        };
        QTest::mouseClick(f.Button("CommandUpgradeFirmware"), Qt::LeftButton);
        QCOMPARE(EnabledAtSuccess, QList<QPushButton*>{f.Button("CommandAbort")});
        QCOMPARE(f.Form.PanelText(1), QStringLiteral("Run mode is set..."));
        // The host is never asked to go online here, and goes offline once.
        QCOMPARE(f.Host.Online, 0);
        QCOMPARE(f.Host.Offline, 1);
        QVERIFY(f.Button("CommandUpgradeFirmware")->isEnabled() && f.Button("CommandClose")->isEnabled());
        QVERIFY(f.Button("CommandRead")->isEnabled());
        // Checks that the image reached the fake's program memory. 718 & 0xFF is 206, that is
        // 0xCE.
        QCOMPARE(f.Library.Program.at(0x810), quint8(718 & 0xFF));
    }
};

QTEST_MAIN(tst_FormUpgradeFirmware)
#include "tst_FormUpgradeFirmware.moc"
