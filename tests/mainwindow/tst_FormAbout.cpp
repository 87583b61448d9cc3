/*
 * Qt Test cases for the About dialog, built either from a model and its Modbus object or from a
 * loaded main window. They check the labels filled from the model, and that a Ctrl+click on the
 * toolbar button adds the Checkout tab to the main window exactly once. They also check that the
 * system-information button either starts a program found through a fake lookup or shows a
 * message, that a double-click on the logo opens the maker's web address, and that the Modbus
 * button shows one box. Fakes record program starts, URL opens and message boxes instead of
 * performing them, and init() resets them before each test function.
 */
#include "CheckoutTab.h"
#include "Child.h"
#include "ClassHalvo.h"
#include "CommandLine.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormAbout.h"
#include "FormMain.h"
#include "Global.h"
#include "Mbaxp1.h"
#include "OnlineRig.h"
#include "PresetsModel.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// The About box over a model of the shipped presets, offline.
struct Model : PresetsModel
{
    // Handed to FormAbout together with the model's Halvo in the tests that do not need a main
    // window.
    Mbaxp1 Modbus;
    Model() : PresetsModel(false) {}
};

// The toolbar's one button as the mouse finds it.
QWidget* ToolbarButton(const FormAbout& About)
{
    // widgetForAction returns the widget that holds the action in the toolbar, so QTest mouse
    // events carry real keyboard modifiers, which trigger() cannot.
    return Child<QToolBar>(&About, "Toolbar1")->widgetForAction(Child<QAction>(&About, "Toolbar1Button"));
}

} // namespace

// Each slot runs with a fresh dialog; the fake starter is a member so every test sees the same
// recording object.
class TestFormAbout : public QObject
{
    Q_OBJECT

    // Start-up registers the file type; no program is started here.
    FakeProgramStarter Starter;

private Q_SLOTS:
    // Points the program folder at the build's binary folder, given by the VANTELO_BIN_DIR macro,
    // once for all tests.
    void initTestCase() { ProgramFolder::SetOverride(VANTELO_BIN_DIR); }
    // Qt Test calls init() before every test function, so start-up state and the starter's record
    // from one test cannot leak into the next; Result defaults to true, and SysInfo overrides it
    // per row.
    void init()
    {
        ResetStartup();
        Starter.Started.clear();
        Starter.Result = true;
    }

    void LabelsFromTheModel();
    void CtrlClickAddsTheCheckoutTab_data();
    void CtrlClickAddsTheCheckoutTab();
    void AddedTabShowsTheCheckoutFrame();
    void SysInfo_data();
    void SysInfo();
    void LogoOpensTheWebSite();
    void ModbusAbout();
};

void TestFormAbout::LabelsFromTheModel()
{
    Model m;
    // The third argument is an empty callable; none of these tests needs it to do anything.
    FormAbout about(m.Halvo, m.Modbus, [] {});
    QCOMPARE(about.windowTitle(), QString("About Vantelo"));
    QCOMPARE(Child<QLabel>(&about, "lblTitle")->text(), QString("Halvorant Pro"));
    QCOMPARE(Child<QLabel>(&about, "lblCircleR")->text(), QString(QChar(0xAE)));
    // Joined with dots from the build's version macros, so major 1, minor 4 and patch 0 would read
    // "1.4.0".
    QCOMPARE(Child<QLabel>(&about, "lblSwVersion1")->text(), QStringLiteral("%1.%2.%3")
                                                .arg(VANTELO_VERSION_MAJOR)
                                                .arg(VANTELO_VERSION_MINOR)
                                                .arg(VANTELO_VERSION_PATCH));
    // Only the prefix is fixed; the rest of the label is not checked.
    QVERIFY(Child<QLabel>(&about, "lblSwVersion0")->text().startsWith("Software Version ..."));
    // Presets: firmware 107 and boot 100 with two decimals, processor 2525, revision 1, PCB 3.
    QCOMPARE(Child<QLabel>(&about, "lblFwVersion1")->text(), QString("1.07"));
    QCOMPARE(Child<QLabel>(&about, "lblBootVersion1")->text(), QString("1.00"));
    QCOMPARE(Child<QLabel>(&about, "lblProcID1")->text(), QString("2525"));
    QCOMPARE(Child<QLabel>(&about, "lblProcRevision1")->text(), QString("1"));
    QCOMPARE(Child<QLabel>(&about, "lblPCBRev1")->text(), QString("3"));
    // Six lines, meaning the notes text holds exactly five line breaks.
    QCOMPARE(Child<QLabel>(&about, "lblNotes")->text().split('\n').size(), 6);

    // Shown again later: the values the unit reported meanwhile.
    m.Halvo.ParamUpdate(8, 212);
    // Showing the dialog again must re-read the model: 212 with two decimals reads 2.12, as 107
    // read 1.07.
    about.show();
    QCOMPARE(Child<QLabel>(&about, "lblFwVersion1")->text(), QString("2.12"));
}

// Only Ctrl on its own adds the tab; any extra modifier blocks it, and with /CHECKOUT on the
// command line the tab already exists, so nothing new is added.
void TestFormAbout::CtrlClickAddsTheCheckoutTab_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("added");
    QTest::newRow("Ctrl") << QStringList() << int(Qt::ControlModifier) << true;
    QTest::newRow("plain click") << QStringList() << int(Qt::NoModifier) << false;
    QTest::newRow("Ctrl+Shift") << QStringList() << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt") << QStringList() << int(Qt::ControlModifier | Qt::AltModifier) << false;
    QTest::newRow("/CHECKOUT: already there") << QStringList({"/CHECKOUT"}) << int(Qt::ControlModifier) << false;
}

void TestFormAbout::CtrlClickAddsTheCheckoutTab()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, modifiers);
    QFETCH(bool, added);
    ScopedFakeMessageBoxes boxes;
    FormMain main;
    QVERIFY(main.Form_Load(arguments));
    const int tabsBefore = Child<QTabBar>(&main, "TabStrip1")->count();
    // This constructor ties the dialog to the main window, whose tab strip the Ctrl+click changes.
    FormAbout about(main);
    QWidget* button = ToolbarButton(about);

    // A click with no press on the toolbar before it is no Ctrl+click.
    Child<QAction>(&about, "Toolbar1Button")->trigger();
    QCOMPARE(Child<QTabBar>(&main, "TabStrip1")->count(), tabsBefore);

    // Clicking twice proves that a second Ctrl+click does not add a second tab: the count stays at
    // one above the start.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(button, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Child<QTabBar>(&main, "TabStrip1")->count(), tabsBefore + (added ? 1 : 0));
    }
    // The tab exists either because the click added it or because /CHECKOUT created it at load.
    QCOMPARE(main.TabIndexOfKey("Checkout") >= 0, added || !arguments.isEmpty());
    if (added)
        QCOMPARE(Child<QTabBar>(&main, "TabStrip1")->tabText(main.TabIndexOfKey("Checkout")), QString("Checkout"));
}

void TestFormAbout::AddedTabShowsTheCheckoutFrame()
{
    ScopedFakeMessageBoxes boxes;
    FormMain main;
    QVERIFY(main.Form_Load({}));
    // Set to 0 first so the final check shows that showing the tab switched it to 1.
    main.Session().Model().ParamUpdate(39, 0);
    FormAbout about(main);
    QTest::mouseClick(ToolbarButton(about), Qt::LeftButton, Qt::ControlModifier);

    Child<QTabBar>(&main, "TabStrip1")->setCurrentIndex(main.TabIndexOfKey("Checkout"));
    QCOMPARE(main.CurrentTab(), int(FormMain::TabCheckout));
    auto* checkout = Child<CheckoutTab>(&main, "CheckoutTab");
    // The checkout widget must sit inside the TabCheckout frame, not merely exist.
    QVERIFY(checkout->isVisibleTo(Child<QFrame>(&main, "TabFrame", FormMain::TabCheckout)));
    QVERIFY(Child<QRadioButton>(checkout, "OptionAnalogOut", CheckoutTab::DistanceOption)->isChecked());
    // Offline the model alone takes distance mode.
    QCOMPARE(main.Session().Model().ParamValue(39), 1);
}

void TestFormAbout::SysInfo_data()
{
    // Names the fake lookup reports as found; any other name counts as absent.
    QTest::addColumn<QStringList>("onPath");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("started"); // empty: the message instead
    QTest::newRow("nothing on PATH") << QStringList() << true << "";
    // The second name is started even though the lookup lists it last, so the preference does not
    // follow the list order.
    QTest::newRow("hardinfo first") << QStringList({"kinfocenter", "hardinfo"}) << true << "/usr/bin/hardinfo";
    QTest::newRow("kinfocenter") << QStringList({"kinfocenter"}) << true << "/usr/bin/kinfocenter";
    // A program is found but the starter reports failure, which falls back to the message.
    QTest::newRow("cannot be started") << QStringList({"hardinfo"}) << false << "";
}

void TestFormAbout::SysInfo()
{
    QFETCH(QStringList, onPath);
    QFETCH(bool, starts);
    QFETCH(QString, started);
    ScopedFakeMessageBoxes boxes;
    FakeProgramLookup lookup;
    lookup.Present = onPath;
    Starter.Result = starts;
    Model m;
    FormAbout about(m.Halvo, m.Modbus, [] {});
    QTest::mouseClick(Child<QPushButton>(&about, "cmdSysInfo"), Qt::LeftButton);

    if (started.isEmpty()) {
        // The same message covers both nothing found and a failed start.
        QCOMPARE(boxes->Prompts(), QStringList({"System Information Is Unavailable At This Time"}));
        QCOMPARE(boxes->Boxes.last().Style, int(MsgBox::OkOnly));
        QCOMPARE(boxes->Boxes.last().Title, QString("Vantelo"));
    } else {
        QVERIFY(boxes->Boxes.isEmpty());
        QCOMPARE(Starter.Started.size(), 1);
        // Each recorded start pairs the program path with its arguments; none are passed.
        QCOMPARE(Starter.Started.first().first, started);
        QVERIFY(Starter.Started.first().second.isEmpty());
    }
}

void TestFormAbout::LogoOpensTheWebSite()
{
    FakeUrlOpener opener;
    opener.Result = false; // not reported
    ScopedFakeMessageBoxes boxes;
    Model m;
    FormAbout about(m.Halvo, m.Modbus, [] {});
    // A single click must not open anything; only the double-click below does.
    QTest::mouseClick(Child<QLabel>(&about, "Picture1"), Qt::LeftButton);
    QVERIFY(opener.Opened.isEmpty());
    QTest::mouseDClick(Child<QLabel>(&about, "Picture1"), Qt::LeftButton);
    QCOMPARE(opener.Opened, QStringList({FormAbout::MakerWebAddress}));
    // The failed open still produces no message box.
    QVERIFY(boxes->Boxes.isEmpty());
}

void TestFormAbout::ModbusAbout()
{
    Model m;
    FormAbout about(m.Halvo, m.Modbus, [] {});
    // The fake is installed only after the dialog is built, so the one box counted comes from the
    // click.
    ScopedFakeMessageBoxes boxes;
    QTest::mouseClick(Child<QPushButton>(&about, "cmdMbaxpAbout"), Qt::LeftButton);
    QCOMPARE(boxes->Boxes.size(), 1);
    QVERIFY(boxes->Boxes.at(0).Prompt.contains("Modbus"));
}

// QTEST_MAIN supplies main(), which creates the application and runs every private slot of the
// test object.
QTEST_MAIN(TestFormAbout)
#include "tst_FormAbout.moc"
