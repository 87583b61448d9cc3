// Start-up, settings and shut-down of the main window.
#include "FormMain.h"

#include "BasicTab.h"
#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "CommSettings.h"
#include "CommandLine.h"
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "FileAssociation.h"
#include "FileCommands.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "PortResolver.h"
#include "ProgramFolder.h"
#include "SettingsStore.h"
#include "UnitParams.h"
#include "WindowPlacement.h"
#include "WizardTab.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTabBar>

namespace {

const QString AppName = QString::fromLatin1(Global::AppTitle);
const QString Options = QStringLiteral("Options");
const QString Startup = QStringLiteral("Startup");

// Placement values beyond this many twips cannot be a window on any screen;
// they are pulled in so that no size arithmetic overflows.
constexpr qint64 PlacementLimit = 16777215LL * UnitParams::TwipsPerPixel;

int TwipsToPixels(qint64 Twips)
{
    return static_cast<int>(Global::RoundHalfEven(static_cast<double>(Twips) / UnitParams::TwipsPerPixel));
}

} // namespace

bool FormMain::Form_Load(const QStringList& Arguments)
{
    QCoreApplication::setApplicationName(AppName);
    // Message boxes are owned by this window from now on; keep whichever service is installed.
    Global::SetMessageBoxService(Global::SetMessageBoxService(nullptr), this);
    setWindowTitle(AppName);
    ShownTab = TabBasic;
    SetOfflineCommandState();
    SetStatusText(ConnectionController::StatusText(QStringLiteral("Offline")));
    SetupTabFrames();
    const CommandLine::Options Options = CommandLine::ParseCommandLine(Arguments);
    if (CtrlKey() || Options.ClearRegistry)
        AskToClearSettings();
    ReadConnectionSettings();
    ReadWindowPlacement();
    if (!CreateModel())
        return false;
    BuildTabs(TabBuilt::AtStart);
    Session().ApplyStateCommProperties();
    UpdateStatusDisplay();
    // Registering may write files and start the MIME database update, none of
    // which the window needs: it runs once the event loop has shown the window.
    QMetaObject::invokeMethod(this, &FormMain::RegisterFileType, Qt::QueuedConnection);
    if (!Options.CommandLineFile.isEmpty()) {
        QString error;
        Session().Model().OpenFile(Options.CommandLineFile, &error);
        if (!error.isEmpty())
            Global::ShowMessageBox(error, MsgBox::OkOnly);
    }
    if (!Options.CheckoutMode)
        TabStrip1->removeTab(TabIndexOfKey(QStringLiteral("Checkout")));
    Basic->Shown();
    ApplyModeLayout();
    // The boxes were filled before the command line's file was loaded.
    UpdateStatusDisplay();
    return true;
}

void FormMain::SetOfflineCommandState()
{
    ToolbarButton(QStringLiteral("Offline"))->setEnabled(false);
    ToolbarButton(QStringLiteral("Save HVR"))->setEnabled(false);
    mnuReinit->setEnabled(false);
    Wizard->SetOnline(false);
}

void FormMain::SetupTabFrames()
{
    for (int k = 1; k <= TabCount; ++k) {
        TabFrame(k)->hide();
        TabFrame(k)->setFrameShape(QFrame::NoFrame);
    }
    TabFrame(ShownTab)->show();
    TabStrip1->setCurrentIndex(ShownTab - 1);
}

void FormMain::AskToClearSettings()
{
    const int answer = Global::ShowMessageBox(QStringLiteral("Clear all ") + AppName + QStringLiteral(" Registry Settings?"),
                                              MsgBox::YesNo | MsgBox::Question);
    if (answer == MsgBox::Yes)
        SettingsStore(AppName).DeleteAllSettings(PortResolver::PortsSection);
}

void FormMain::ReadConnectionSettings()
{
    ConnectionState& state = Session().State();
    state.CommPort = GetSettingInRange(AppName, Options, QStringLiteral("CommPort"), 1, 255, 1);
    state.BaudRate = GetSettingInRange(AppName, Options, QStringLiteral("BaudRate"), 0, CommSettings::LastBaudIndex,
                                       CommSettings::LastBaudIndex);
    state.ParityStop = GetSettingInRange(AppName, Options, QStringLiteral("ParityStop"), 0, CommSettings::LastParityStopIndex, 1);
    state.ModbusAddress = GetSettingInRange(AppName, Options, QStringLiteral("NetworkAddress"), 1, 247, 1);
}

void FormMain::ReadWindowPlacement()
{
    const SettingsStore store(AppName);
    const auto twips = [&store](const char* Key, qint64 Default) {
        return store.GetNumberInRange(Startup, QString::fromLatin1(Key), -PlacementLimit, PlacementLimit, Default);
    };
    const int top = TwipsToPixels(twips("Top", 0));
    const int left = TwipsToPixels(twips("Left", 0));
    const int height = TwipsToPixels(twips("Height", 8940));
    const int width = TwipsToPixels(twips("Width", 10200));
    const qint64 state = store.GetNumberInRange(Startup, QStringLiteral("WindowState"), -1, 3, 0);

    // Brought onto a screen before the window is made: a size far beyond it is
    // a window the display cannot take, and would be written back at every close.
    const QRect stored(left, top, std::max(width, 0), std::max(height, 0));
    const QScreen* screen = QGuiApplication::screenAt(stored.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize minimum = QSize(MinimumWidth, MinimumHeight) / UnitParams::TwipsPerPixel;
    const QRect placed = screen ? WindowPlacement::OnScreen(stored, minimum, screen->availableGeometry()) : stored;
    move(placed.topLeft());
    resize(placed.size());
    StoredWindowState = state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState;
    PlacementPending = true;
}

void FormMain::showEvent(QShowEvent* Event)
{
    QMainWindow::showEvent(Event);
    if (!PlacementPending)
        return;
    PlacementPending = false;
    // Sizes are outer ones: take the frame off before the state hides the normal placement.
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(QSize(MinimumWidth, MinimumHeight) / UnitParams::TwipsPerPixel - frame);
    resize(size() - frame);
    if (StoredWindowState != Qt::WindowNoState)
        setWindowState(StoredWindowState);
}

bool FormMain::CreateModel()
{
    QString error;
    if (Session().Model().Class_Initialize(ProgramFolder::Path() + QStringLiteral("/Presets.fil"), &error)) {
        ModelLoaded = true;
        return true;
    }
    Global::ShowMessageBox(error, MsgBox::Exclamation);
    return false;
}

void FormMain::RegisterFileType()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    FileAssociation::CreateFileAssociation(QStringLiteral(".hvr"), AppName, QStringLiteral("HalvorantPro File"),
                                           program.absoluteFilePath());
}

bool FormMain::CtrlKey() const
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

bool FormMain::Form_Unload()
{
    // A save that was cancelled or failed keeps the window, so the changes
    // are not lost; a termination signal meanwhile ends it all the same.
    if (ModelLoaded && !Files().SaveBeforeClose([this] { return QuestionsSkipped; }))
        return true;
    WriteSettings();
    return false;
}

void FormMain::CloseWithoutQuestions()
{
    QuestionsSkipped = true;
    // A close held while a write waits for the line follows once the write ends.
    const bool held = CloseGuard->IsBusy();
    close();
    // A close already under way may wait on its question, which close() leaves
    // alone: ending every loop ends the box, and that close goes on.
    if (!held)
        QCoreApplication::exit(0);
}

void FormMain::WriteSettings()
{
    SettingsStore store(AppName);
    const ConnectionState& state = Session().State();
    store.SaveSetting(Options, QStringLiteral("CommPort"), state.CommPort);
    store.SaveSetting(Options, QStringLiteral("BaudRate"), state.BaudRate);
    store.SaveSetting(Options, QStringLiteral("ParityStop"), state.ParityStop);
    store.SaveSetting(Options, QStringLiteral("NetworkAddress"), state.ModbusAddress);
    if (!isMinimized()) {
        store.SaveSetting(Startup, QStringLiteral("WindowState"), isMaximized() ? 2 : 0);
        if (!isMaximized()) {
            const QRect outer = frameGeometry();
            store.SaveSetting(Startup, QStringLiteral("Top"), qint64(outer.top()) * UnitParams::TwipsPerPixel);
            store.SaveSetting(Startup, QStringLiteral("Left"), qint64(outer.left()) * UnitParams::TwipsPerPixel);
            store.SaveSetting(Startup, QStringLiteral("Height"), qint64(outer.height()) * UnitParams::TwipsPerPixel);
            store.SaveSetting(Startup, QStringLiteral("Width"), qint64(outer.width()) * UnitParams::TwipsPerPixel);
        }
    }
    store.Sync();
}

void FormMain::closeEvent(QCloseEvent* Event)
{
    if (CloseGuard->HoldClose()) {
        Event->ignore();
        return;
    }
    if (QuestionsSkipped) {
        // An edit still open is dropped: committing it could end in a question.
        Form_Unload();
        Event->accept();
        // Also ends the loop of a box or dialog still open, which would keep the program.
        QCoreApplication::exit(0);
        return;
    }
    // The edit in an open editor is committed first; a refused value keeps the window.
    if (!LeaveEditors() || Form_Unload())
        Event->ignore();
    else
        Event->accept();
}

