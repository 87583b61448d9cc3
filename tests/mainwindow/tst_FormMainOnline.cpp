/*
 * Qt Test cases that put the main window online against a simulated unit running on its own
 * thread, and check the model, the enabled commands and the frames the unit receives. Each case
 * starts the simulator with a layout, builds and loads a FormMain, and gives the unit a value the
 * model lacks, so that a later read can be seen to arrive. SimUnitThread::FrameHandled reports
 * each frame the unit handles, which lets a case count write frames. Sim is reset after every
 * case, so no simulator outlives its case.
 */
#include "Child.h"
#include "ClassHalvo.h"
#include "ConnectionSession.h"
#include "UnitParams.h"
#include "CommandLine.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FileCommands.h"
#include "FormMainFixture.h"
#include "FormMain.h"
#include "FormReadWrite.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"
#include "SimUnitThread.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Timeout in milliseconds for every QTRY wait on the unit.
constexpr int Wait = 10000;  // sanitizer builds on a busy machine
// Function code counted among the frames the unit takes when a file is sent to it as one block.
constexpr int WriteMultiple = 16;
// The online status has two spaces after the colon, unlike the offline text.
const QString StatusOnline = "Communication Status:  Online";
const QString OnlineQuestion =
    "Opening a file when online will load\nthe Halvorant Pro with the new settings.\n\nContinue?";

} // namespace

// The window against the simulated unit on a pty, reached as port 1.
class TestFormMainOnline : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;
    QTemporaryDir Dir;
    // Holds the simulated unit of the current case; cleanup resets it.
    std::unique_ptr<SimUnitThread> Sim;

    // Returns false when the simulator could not be started, so the case fails at its QVERIFY.
    bool StartUnit(int Layout)
    {
        Sim = StartSimulatedUnit(Layout);
        return Sim != nullptr;
    }

    // The model's Far Distance and one the unit holds instead.
    static qint32 OtherFarDistance(const ClassHalvo& Halvo, qint32 Than)
    {
        // The result always differs from Than by 7. It moves down when Than lies more than 7 above
        // the minimum and up otherwise, so it never goes below the minimum: with a minimum of 10,
        // Than 30 gives 23 and Than 15 gives 22.
        return Than > Halvo.ParamMin(UnitParams::ParamFarDistance) + 7 ? Than - 7 : Than + 7;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
    }

    void init() { ResetStartup(); }

    void cleanup() { Sim.reset(); }

    // Rows for the two addressing layouts; the online cases' _data slots reuse them.
    void Layouts_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("layout 0") << 0;
        QTest::newRow("layout 1") << 1;
    }

    void GoingOnlineFillsTheModel_data() { Layouts_data(); }

    // QTRY waits for the unit's Far Distance because the read finishes only after the trigger
    // returns. The session's addressing mode must match the layout the unit started with, and no
    // box may be shown.
    void GoingOnlineFillsTheModel()
    {
        QFETCH(int, layout);
        QVERIFY(StartUnit(layout));
        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        const qint32 unitValue = OtherFarDistance(w.Session().Model(), w.Session().Model().ParamValue(UnitParams::ParamFarDistance));
        Sim->SetValue(UnitParams::ParamFarDistance, quint16(unitValue));

        AnswerPrompt("Read");
        Child<QAction>(&w, "Online")->trigger();
        QVERIFY(w.Session().Control().IsOpen());
        QVERIFY(Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(!Child<QAction>(&w, "Online")->isEnabled());
        QVERIFY(Child<QAction>(&w, "Offline")->isEnabled());
        QVERIFY(Child<QAction>(&w, "Save HVR")->isEnabled());
        QVERIFY(Child<QAction>(&w, "mnuReinit")->isEnabled());
        QVERIFY(!Child<QAction>(&w, "mnuOptionsUpgradeFirmware")->isEnabled());
        QVERIFY(Child<QPushButton>(&w, "cmdStartWizard")->isEnabled());

        QTRY_COMPARE_WITH_TIMEOUT(w.Session().Model().ParamValue(UnitParams::ParamFarDistance), unitValue, Wait);
        QCOMPARE(w.StatusText(), StatusOnline);
        QCOMPARE(w.Session().State().AddressingMode, layout);
        QVERIFY(boxes->Boxes.isEmpty());

        // Tools > Online with its check mark goes offline.
        Child<QAction>(&w, "mnuOnline")->trigger();
        // Triggering the checked item closes the control and restores the offline states.
        QVERIFY(!w.Session().Control().IsOpen());
        QVERIFY(!Child<QAction>(&w, "mnuOnline")->isChecked());
        QVERIFY(Child<QAction>(&w, "Online")->isEnabled());
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
    }

    void FileOpenedOnlineSendsOneBlock_data() { Layouts_data(); }

    // The file holds one Far Distance, and the unit is then given other Far and Near values.
    // Opening the file online must ask once, send the file as exactly one write-multiple frame,
    // then reconnect and read the file's values back.
    void FileOpenedOnlineSendsOneBlock()
    {
        QFETCH(int, layout);
        QVERIFY(StartUnit(layout));
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        const QString path = Dir.filePath(QString("online%1.hvr").arg(layout));
        const qint32 inFile = OtherFarDistance(w.Session().Model(), w.Session().Model().ParamValue(UnitParams::ParamFarDistance));
        w.Session().Model().SetParamValue(UnitParams::ParamFarDistance, inFile);
        const qint32 nearInFile = w.Session().Model().ParamValue(UnitParams::ParamNearDistance);
        // Success is expected as a false result from SaveFile.
        QVERIFY(!w.Session().Model().SaveFile(path));
        Sim->SetValue(UnitParams::ParamFarDistance, quint16(OtherFarDistance(w.Session().Model(), inFile)));
        Sim->SetValue(UnitParams::ParamNearDistance, quint16(nearInFile + 3));

        w.GoOnline(true);
        // Seeing the unit's Near Distance plus 3 in the model shows the first read finished before
        // the file is opened.
        QTRY_COMPARE_WITH_TIMEOUT(w.Session().Model().ParamValue(UnitParams::ParamNearDistance), nearInFile + 3, Wait);
        QVERIFY(!w.Session().Model().FileChangesNeedSaving());

        QList<int> functions;
        connect(Sim.get(), &SimUnitThread::FrameHandled, this,
                [&functions](int, int Function, bool Taken) {
                    if (Taken)
                        functions << Function;
                });
        // Answers are queued before the click: Yes to the online question, then the path for the
        // file dialog.
        boxes->Answers << MsgBox::Yes;
        files.Answers << path;
        w.mnuFileOpen_Click();
        QCOMPARE(boxes->Prompts().value(0), OnlineQuestion);
        QCOMPARE(boxes->Boxes[0].Style, MsgBox::YesNo | MsgBox::Exclamation);
        QCOMPARE(w.Files().CurrentFile(), path);

        QTRY_VERIFY_WITH_TIMEOUT(boxes->Prompts().contains("Parameters downloaded successfully!"), Wait);
        // The unit's report of the frame comes over from its thread, maybe after the reply did.
        QTRY_COMPARE_WITH_TIMEOUT(functions.count(WriteMultiple), 1, Wait);
        QCOMPARE(int(Sim->Value(UnitParams::ParamFarDistance)), inFile);
        QCOMPARE(int(Sim->Value(UnitParams::ParamNearDistance)), nearInFile);
        // The reconnect after the block keeps the window online and reading.
        QVERIFY(Child<QAction>(&w, "mnuOnline")->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(), StatusOnline, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(w.Session().Model().ParamValue(UnitParams::ParamNearDistance), nearInFile, Wait);
        // The unit and the window both take the layout the file carries.
        QCOMPARE(w.Session().State().AddressingMode, int(w.Session().Model().ParamValue(68)));
        QCOMPARE(Sim->Layout(), w.Session().State().AddressingMode);
        QCOMPARE(functions.count(WriteMultiple), 1);
        w.GoOffline();
    }

    // Answering No to the online question must stop before any file dialog is asked for, leaving
    // only that one prompt.
    void NoToTheOnlineQuestionOpensNothing()
    {
        QVERIFY(StartUnit(1));
        ScopedFakeMessageBoxes boxes;
        FakeFileDialogs files;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        w.GoOnline(true);
        QVERIFY(w.Session().Control().IsOpen());
        boxes->Answers << MsgBox::No;
        w.mnuFileOpen_Click();
        QCOMPARE(boxes->Prompts(), QStringList({OnlineQuestion}));
        QVERIFY(files.Calls.isEmpty());
        w.GoOffline();
    }
};

QTEST_MAIN(TestFormMainOnline)
#include "tst_FormMainOnline.moc"
