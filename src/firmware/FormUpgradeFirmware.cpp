/*
 * Runs the firmware upgrade dialog. Controls are placed at twip coordinates converted to pixels,
 * and each button is passed to a FirmwareTools object or, for Upgrade Firmware, to an
 * UpgradeSequence built on the same tools. The tools report back through signals: panel texts,
 * whether the device buttons are available, and requests to view a region file. A BusyGuard marks
 * the outermost running operation; its changes re-run UpdateButtons, and a close while it is busy
 * aborts the operation and is held until the operation unwinds. The window opens compact, and a
 * right click on the title switches to the taller view that shows Frame1's buttons.
 */
#include "FormUpgradeFirmware.h"

#include "BusyGuard.h"
#include "CommSettings.h"
#include "FirmwareTools.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "PortResolver.h"
#include "RegionFileViewer.h"
#include "SerialBootLoader.h"
#include "Services.h"
#include "TextFit.h"
#include "UnitParams.h"
#include "UpgradeHost.h"
#include "UpgradeSequence.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

namespace {
// Our file system tells the cases apart; images come with either.
const QString HexFilter = QStringLiteral("INHEX32 Files (*.HEX *.hex);;All Files (*)");

// The status panels' design names, shown as their tooltips.
const QString PanelNames[] = {{},
                              QStringLiteral("Status"),
                              QStringLiteral("Bootloader Firmware Version"),
                              QStringLiteral("Processor"),
                              QStringLiteral("Com Port"),
                              QStringLiteral("Baud Rate")};

// What panels 2 to 5 may hold at their widest: any version the boot loader
// reports, the processor, any port number, any baud rate.
const QStringList WidestPanelTexts[] = {
    {},
    {},
    {QStringLiteral("V255.255")},
    {QStringLiteral("PIC18F2525")},
    {QStringLiteral("COM255")},
    {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
     QStringLiteral("38400")},
};

// The fixed status texts, which panel 1 shows whole beside the other four;
// a text that names a file may be shortened.
const QStringList StatusTexts = {
    QStringLiteral("Not connected..."),
    QStringLiteral("Failed to open port..."),
    QStringLiteral("Searching for device..."),
    QStringLiteral("Device found..."),
    QStringLiteral("Placing in boot mode..."),
    QStringLiteral("Failed to put in Boot mode"),
    QStringLiteral("Importing HEX file..."),
    QStringLiteral("HEX file imported..."),
    QStringLiteral("HEX file not padded properly..."),
    QStringLiteral("Invalid HEX file..."),
    QStringLiteral("Failed to write the region files..."),
    QStringLiteral("Exporting HEX file..."),
    QStringLiteral("HEX file exported..."),
    QStringLiteral("Failed to export HEX file..."),
    QStringLiteral("Failed to erase the region files..."),
    QStringLiteral("Erasing: 49088"),
    QStringLiteral("Writing: 49144"),
    QStringLiteral("Reading: 3145743"),
    QStringLiteral("Finished operation..."),
    QStringLiteral("Operation aborted..."),
    QStringLiteral("Failed to write device..."),
    QStringLiteral("Verify error received..."),
    QStringLiteral("Failed to read device..."),
    QStringLiteral("Run mode is set..."),
    QStringLiteral("Failed to put in Run mode..."),
};

// Integer division, so a twip count is rounded down to whole pixels.
int Pixels(int Twips)
{
    return Twips / UnitParams::TwipsPerPixel;
}
}

// This constructor builds and owns a SerialBootLoader for the port and hands it to the tools. The
// second constructor borrows the caller's library, which must outlive the dialog because the
// destructor still uses it.
FormUpgradeFirmware::FormUpgradeFirmware(UpgradeHost& Host, QWidget* Parent)
    : QDialog(Parent), Host(Host), OwnLibrary(std::make_unique<SerialBootLoader>(PortResolver::DevicePath)),
      ToolsPart(std::make_unique<FirmwareTools>(*OwnLibrary))
{
    Init();
}

FormUpgradeFirmware::FormUpgradeFirmware(UpgradeHost& Host, BootLoaderLibrary& Library, QWidget* Parent)
    : QDialog(Parent), Host(Host), ToolsPart(std::make_unique<FirmwareTools>(Library))
{
    Init();
}

FormUpgradeFirmware::~FormUpgradeFirmware()
{
    // The port is closed on destruction whichever constructor was used.
    ToolsPart->Boot().ClosePort();
}

void FormUpgradeFirmware::Init()
{
    // The sequence needs both Host and the tools, so it is made here after the initializer list
    // has built ToolsPart.
    SequencePart = std::make_unique<UpgradeSequence>(Host, *ToolsPart);
    // The busy pointer and the refusal of every button but Abort, for as long
    // as the outermost operation runs.
    Busy = new BusyGuard(this, BusyGuard::Pointer::Busy);
    // Every change in the busy state re-runs UpdateButtons, so the buttons follow the start and
    // end of each operation.
    connect(Busy, &BusyGuard::BusyChanged, this, &FormUpgradeFirmware::UpdateButtons);
    setWindowTitle(QStringLiteral("Upgrade Firmware"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CreateControls();

    // Every panel change from the tools goes through ShowPanelText, so the status panel's text is
    // shortened to its width.
    connect(ToolsPart.get(), &FirmwareTools::PanelChanged, this, [this](int Index, const QString& Text) {
        ShowPanelText(Index, Text);
        // The text must show before a long step that does not yield.
        StatusPanels[size_t(Index)]->repaint();
    });
    connect(ToolsPart.get(), &FirmwareTools::DeviceButtonsChanged, this, [this] { UpdateButtons(); });
    connect(ToolsPart.get(), &FirmwareTools::ViewFileRequested, this, &FormUpgradeFirmware::OpenViewer);
    // The window starts compact, with Frame1 hidden.
    SetHeightTwips(CompactHeight);
    UpdateButtons();
}

QPushButton* FormUpgradeFirmware::AddButton(QWidget* Parent, const char* Name, const QString& Caption,
                                            const QString& Tip, int Left, int Top, int Width, int Height)
{
    auto* Button = new QPushButton(Caption, Parent);
    Button->setObjectName(QLatin1String(Name));
    Button->setToolTip(Tip);
    Button->setAutoDefault(false);
    // Each button's layout is given in twips and converted with Pixels.
    Button->setGeometry(Pixels(Left), Pixels(Top), Pixels(Width), Pixels(Height));
    return Button;
}

void FormUpgradeFirmware::CreateControls()
{
    lblTitle = new QLabel(QStringLiteral("Halvorant Pro"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont TitleFont(QStringLiteral("Sans Serif"), 18, QFont::Bold);
    TitleFont.setStyleHint(QFont::SansSerif);
    lblTitle->setFont(TitleFont);
    lblTitle->setGeometry(Pixels(240), Pixels(120), Pixels(2565), Pixels(480));
    // The title keeps its box; the font gives way where the platform's is wider.
    TitleFont = TextFit::FittingFont(lblTitle, {lblTitle->text()});
    lblTitle->setFont(TitleFont);
    lblTitle->installEventFilter(this);

    lblCircleR = new QLabel(this);
    lblCircleR->setObjectName(QStringLiteral("lblCircleR"));
    QFont MarkFont(TitleFont);
    MarkFont.setPointSize(12);
    MarkFont.setBold(false);
    lblCircleR->setFont(MarkFont);
    lblCircleR->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // TitleEnd is the title's left edge plus the width of its text in the fitted font. The mark
    // label starts one pixel past it, level with the title's top, so it follows the text at
    // whatever size was fitted.
    const int TitleEnd = lblTitle->x() + QFontMetrics(TitleFont).horizontalAdvance(lblTitle->text());
    lblCircleR->setGeometry(TitleEnd + 1, lblTitle->y(), Pixels(600), Pixels(255));

    CommandUpgradeFirmware = AddButton(this, "CommandUpgradeFirmware", QStringLiteral("Upgrade Firmware"),
                                       QStringLiteral("Upgrade HVR410-010 Firmware"), 1440, 720, 1575, 495);
    CommandClose = AddButton(this, "CommandClose", QStringLiteral("Close"), QStringLiteral("Close window"), 3240, 720,
                             1575, 495);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    Frame1->setGeometry(Pixels(1440), Pixels(1920), Pixels(3375), Pixels(3495));
    CommandConnect = AddButton(Frame1, "CommandConnect", QStringLiteral("Connect"),
                               QStringLiteral("Establishes communication with the bootloader"), 120, 240, 1455, 375);
    CommandDisconnect = AddButton(Frame1, "CommandDisconnect", QStringLiteral("Disconnect"),
                                  QStringLiteral("Closes communication with the bootloader"), 1800, 240, 1455, 375);
    CommandRead = AddButton(Frame1, "CommandRead", QStringLiteral("Read Device"),
                            QStringLiteral("Read device's program into memory (.MCP files)"), 120, 960, 1455, 375);
    CommandOpenHexFile = AddButton(Frame1, "CommandOpenHexFile", QStringLiteral("Open Hex File"),
                                   QStringLiteral("Reads and converts a hex file into memory (.MCP file)"), 1800, 960,
                                   1455, 375);
    CommandErase = AddButton(Frame1, "CommandErase", QStringLiteral("Erase Device"),
                             QStringLiteral("Erases the device's Flash memory"), 120, 1440, 1455, 375);
    CommandSaveHexFile = AddButton(Frame1, "CommandSaveHexFile", QStringLiteral("Save Hex File"),
                                   QStringLiteral("Save the current memory (.MCP files) to a hex file"), 1800, 1440,
                                   1455, 375);
    CommandWrite = AddButton(Frame1, "CommandWrite", QStringLiteral("Write Device"),
                             QStringLiteral("Writes current memory (.MCP files) to the device"), 120, 1920, 1455, 375);
    CommandEraseFiles = AddButton(Frame1, "CommandEraseFiles", QStringLiteral("Erase Files"),
                                  QStringLiteral("Erases all .MCP files"), 1800, 1920, 1455, 375);
    CommandRunApp = AddButton(Frame1, "CommandRunApp", QStringLiteral("Run App"),
                              QStringLiteral("Disable bootloader and run application code"), 120, 2400, 1455, 375);
    CommandViewDataFiles = AddButton(Frame1, "CommandViewDataFiles", QStringLiteral("View Files"),
                                     QStringLiteral("View current memory (located in .MCP files)"), 1800, 2400, 1455,
                                     375);
    CommandAbort = AddButton(Frame1, "CommandAbort", QStringLiteral("Abort"), QStringLiteral("Aborts current operation"),
                             960, 3000, 1455, 375);

    // This must run after every button exists, because it gathers every QPushButton child.
    FitButtonCaptions();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // PanelNames and WidestPanelTexts are indexed by the same panel numbers as StatusPanels.
    for (int i = FirmwareTools::PanelStatus; i <= FirmwareTools::PanelBaud; ++i) {
        auto* Panel = new QLabel(StatusBar1);
        Panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        Panel->setToolTip(PanelNames[i]);
        Panel->setFrameShape(QFrame::Panel);
        Panel->setFrameShadow(QFrame::Sunken);
        StatusPanels[size_t(i)] = Panel;
    }
    // Panel 1 takes what the others leave, whatever its text: a long text is
    // shortened to it rather than squeezing the others.
    QLabel* Status = StatusPanels[FirmwareTools::PanelStatus];
    // With an Ignored horizontal policy, the label's text does not raise its width; the stretch of
    // 1 below gives it whatever the fixed-width panels leave.
    Status->setSizePolicy(QSizePolicy::Ignored, Status->sizePolicy().verticalPolicy());
    // Watching resizes lets eventFilter shorten the status text again to the new width.
    Status->installEventFilter(this);
    StatusBar1->addWidget(Status, 1);
    for (int i = FirmwareTools::PanelVersion; i <= FirmwareTools::PanelBaud; ++i)
        StatusBar1->addWidget(StatusPanels[size_t(i)]);
    // Fitting measures the panels inside the bar, so it must come after they are added.
    FitStatusPanels();

    connect(CommandUpgradeFirmware, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandUpgradeFirmware_Click);
    connect(CommandClose, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandClose_Click);
    connect(CommandAbort, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandAbort_Click);
    connect(CommandConnect, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandConnect_Click);
    connect(CommandDisconnect, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandDisconnect_Click);
    connect(CommandRead, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandRead_Click);
    connect(CommandErase, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandErase_Click);
    connect(CommandWrite, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandWrite_Click);
    connect(CommandRunApp, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandRunApp_Click);
    connect(CommandOpenHexFile, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandOpenHexFile_Click);
    connect(CommandSaveHexFile, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandSaveHexFile_Click);
    connect(CommandEraseFiles, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandEraseFiles_Click);
    connect(CommandViewDataFiles, &QPushButton::clicked, this, &FormUpgradeFirmware::CommandViewDataFiles_Click);
}

// One font for every button, small enough for the longest caption.
void FormUpgradeFirmware::FitButtonCaptions()
{
    QList<QPair<QWidget*, QStringList>> captions;
    for (QPushButton* button : findChildren<QPushButton*>())
        captions.append({button, {button->text()}});
    TextFit::FitAlike(captions);
}

// One font for the panels, the largest at which panel 1 holds every fixed
// status text whole while the others hold their widest.
void FormUpgradeFirmware::FitStatusPanels()
{
    QLabel* Status = StatusPanels[FirmwareTools::PanelStatus];
    // The bar is given the full client width here, so the panels can be measured before the first
    // resizeEvent places it.
    StatusBar1->setGeometry(0, 0, Pixels(ClientWidth), Pixels(StatusBarHeight));
    QFont Font = Status->font();
    // The loop starts at the current size and steps down by half a point, for example 9, 8.5, 8,
    // until every fixed status text fits, or stops at the floor. If nothing fits, the last size
    // tried stays in place.
    for (double Size = Font.pointSizeF(); Size >= TextFit::FloorPointSize; Size -= 0.5) {
        Font.setPointSizeF(Size);
        for (int i = FirmwareTools::PanelStatus; i <= FirmwareTools::PanelBaud; ++i)
            StatusPanels[size_t(i)]->setFont(Font);
        // The other four panels get fixed widths for their widest texts first, so the status
        // panel's width is whatever remains.
        for (int i = FirmwareTools::PanelVersion; i <= FirmwareTools::PanelBaud; ++i)
            StatusPanels[size_t(i)]->setFixedWidth(
                TextFit::FittingWidth(StatusPanels[size_t(i)], WidestPanelTexts[i], Font));
        // Activating the layout now applies the new widths before Overflow measures the status
        // panel.
        StatusBar1->layout()->activate();
        if (std::all_of(StatusTexts.begin(), StatusTexts.end(),
                        [&](const QString& Text) { return TextFit::Overflow(Status, Text, Font) <= 0; }))
            break;
    }
}

void FormUpgradeFirmware::ShowPanelText(int Index, const QString& Text)
{
    QLabel* Panel = StatusPanels[size_t(Index)];
    // Panels other than the status panel show their text unchanged.
    if (Index != FirmwareTools::PanelStatus) {
        Panel->setText(Text);
        return;
    }
    // When the status text is shortened, its tooltip holds the full text; otherwise the tooltip
    // shows the panel's name.
    const QString Shown = TextFit::ElidedToFit(Panel, Text);
    Panel->setText(Shown);
    Panel->setToolTip(Shown == Text ? PanelNames[Index] : Text);
}

int FormUpgradeFirmware::HeightTwips() const
{
    return height() * UnitParams::TwipsPerPixel;
}

QString FormUpgradeFirmware::PanelText(int Index) const
{
    return ToolsPart->PanelText(Index);
}

QList<RegionFileViewer*> FormUpgradeFirmware::Viewers() const
{
    // Only direct children are returned, which are the viewers OpenViewer parents to this dialog.
    return findChildren<RegionFileViewer*>(QString(), Qt::FindDirectChildrenOnly);
}

void FormUpgradeFirmware::SetHeightTwips(int Twips)
{
    // The width is fixed at ClientWidth and only the height changes.
    setFixedSize(Pixels(ClientWidth), Pixels(Twips));
    // The expert frame lies below the compact view; hidden, it takes no focus.
    Frame1->setVisible(Twips != CompactHeight);
}

void FormUpgradeFirmware::resizeEvent(QResizeEvent* Event)
{
    QDialog::resizeEvent(Event);
    const int BarHeight = Pixels(StatusBarHeight);
    // The bar is pinned to the bottom edge at every resize. raise keeps it drawn above the other
    // children.
    StatusBar1->setGeometry(0, height() - BarHeight, width(), BarHeight);
    StatusBar1->raise();
}

void FormUpgradeFirmware::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!Event->spontaneous())
        Form_Load();
}

bool FormUpgradeFirmware::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lblTitle && Event->type() == QEvent::MouseButtonPress) {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // Maps the mouse button to 1 for left, 2 for right and 4 for any other; only 2 has an
        // effect.
        lblTitle_MouseDown(Mouse->button() == Qt::RightButton ? 2 : Mouse->button() == Qt::LeftButton ? 1 : 4);
    }
    // The full text is taken from the tools rather than the label, so a text shortened earlier can
    // grow back when the panel widens.
    if (Watched == StatusPanels[FirmwareTools::PanelStatus] && Event->type() == QEvent::Resize)
        ShowPanelText(FirmwareTools::PanelStatus, PanelText(FirmwareTools::PanelStatus));
    // The event is always passed on, so the title and panel still get their own handling.
    return QDialog::eventFilter(Watched, Event);
}

bool FormUpgradeFirmware::IsBusy() const
{
    return Busy->IsBusy();
}

void FormUpgradeFirmware::UpdateButtons()
{
    const bool Idle = !IsBusy();
    // These buttons need only an idle form.
    for (QPushButton* Button : {CommandUpgradeFirmware, CommandClose, CommandConnect, CommandDisconnect,
                                CommandOpenHexFile, CommandSaveHexFile, CommandEraseFiles, CommandViewDataFiles})
        Button->setEnabled(Idle);
    // The device buttons also need the tools' own flag, which is re-read whenever
    // DeviceButtonsChanged fires.
    for (QPushButton* Button : {CommandRead, CommandErase, CommandWrite, CommandRunApp})
        Button->setEnabled(Idle && ToolsPart->DeviceButtonsEnabled());
    // Abort stays enabled while busy, because it is the way to stop a running operation.
    CommandAbort->setEnabled(true);
}

void FormUpgradeFirmware::OpenViewer(const QString& Path)
{
    // Viewers are parented to the dialog, so Viewers finds them and Form_Unload closes them. They
    // open modeless, and there is one per call.
    auto* Viewer = new RegionFileViewer(Path, this);
    Viewer->show();
    Viewer->raise();
    Viewer->activateWindow();
}

void FormUpgradeFirmware::reject()
{
    // Stop the running operation; the close follows once it has unwound.
    if (Busy->HoldClose()) {
        // Both the sequence and the tools are told to stop, since either may be running.
        SequencePart->Cancel();
        ToolsPart->Abort();
        return;
    }
    QDialog::reject();
}

// Every way the dialog ends passes through done, so disconnecting and closing the viewers happen
// once per close.
void FormUpgradeFirmware::done(int Result)
{
    Form_Unload();
    QDialog::done(Result);
}

void FormUpgradeFirmware::Form_Load()
{
    SetHeightTwips(CompactHeight);
    // The port and baud come from the host at each showing, with the baud choice converted to bits
    // per second.
    ToolsPart->LoadSettings(Host.CommPort(), CommSettings::BitsPerSecond(Host.BaudRate()));
    // Clears the panels from Status through Processor; the port and baud panels are not cleared
    // here.
    for (int i = FirmwareTools::PanelStatus; i <= FirmwareTools::PanelProcessor; ++i)
        ToolsPart->SetPanelText(i, QString());
    lblCircleR->setText(QStringLiteral("\u00AE"));
    UpdateButtons();
}

void FormUpgradeFirmware::Form_Unload()
{
    ToolsPart->DisconnectBootloader();
    for (RegionFileViewer* Viewer : Viewers())
        Viewer->close();
}

void FormUpgradeFirmware::lblTitle_MouseDown(int Button)
{
    // Only the right button is handled.
    if (Button != 2)
        return;
    // Toggles the view: compact switches to expert, and any other height switches back to compact.
    SetHeightTwips(HeightTwips() != CompactHeight ? CompactHeight : ExpertHeight);
}

void FormUpgradeFirmware::CommandUpgradeFirmware_Click()
{
    // Start may finish on its own; only a NeedsAnswer result asks the user a question and runs the
    // rest.
    UpgradeSequence::Result Step = SequencePart->Start();
    if (Step.Kind != UpgradeSequence::Outcome::NeedsAnswer)
        return;
    // The busy scope opens only after the question is answered.
    const int Answer = Global::ShowMessageBox(Step.Message);
    // Busy until the outcome's message is closed: the unit may be touched.
    BusyGuard::Scope Working(*Busy);
    Step = SequencePart->Run(Answer);
    if (!Step.Message.IsEmpty())
        Global::ShowMessageBox(Step.Message);
    // Finish receives the outcome after its message, if any, has been closed.
    SequencePart->Finish(Step);
}

void FormUpgradeFirmware::CommandClose_Click()
{
    // close() ends in reject and then done, so Form_Unload runs on this path too.
    close();
}

void FormUpgradeFirmware::CommandAbort_Click()
{
    // No busy scope, so Abort works while another operation holds the busy state.
    ToolsPart->Abort();
}

void FormUpgradeFirmware::CommandConnect_Click()
{
    // The scope ends the busy state on return, and BusyChanged then re-enables the buttons.
    BusyGuard::Scope Working(*Busy);
    ToolsPart->ConnectBootloader();
}

void FormUpgradeFirmware::CommandDisconnect_Click()
{
    // Disconnect runs without a busy scope.
    ToolsPart->DisconnectBootloader();
}

void FormUpgradeFirmware::CommandRead_Click()
{
    BusyGuard::Scope Working(*Busy);
    ToolsPart->ReadDevice();
}

void FormUpgradeFirmware::CommandErase_Click()
{
    BusyGuard::Scope Working(*Busy);
    ToolsPart->EraseDevice();
}

void FormUpgradeFirmware::CommandWrite_Click()
{
    BusyGuard::Scope Working(*Busy);
    ToolsPart->WriteDevice();
}

void FormUpgradeFirmware::CommandRunApp_Click()
{
    // Anything other than Yes cancels without touching the device.
    if (Global::ShowMessageBox(QStringLiteral("Are you sure?"), MsgBox::YesNo) != MsgBox::Yes)
        return;
    BusyGuard::Scope Working(*Busy);
    if (!ToolsPart->RunApplication())
        Global::ShowMessageBox(QStringLiteral("Failed to place processor in run mode!"),
                               MsgBox::OkOnly | MsgBox::Exclamation, QStringLiteral("Error"));
}

void FormUpgradeFirmware::CommandOpenHexFile_Click()
{
    const QString FileName = Services::FileDialogs().GetOpenFileName(this, QStringLiteral("Open HEX File"), HexFilter,
                                                                     QString(), QString());
    // An empty name ends the click before the busy scope opens.
    if (FileName.isEmpty())
        return;
    BusyGuard::Scope Working(*Busy);
    ToolsPart->ImportHexFile(FileName);
}

void FormUpgradeFirmware::CommandSaveHexFile_Click()
{
    const QString FileName = Services::FileDialogs().GetSaveFileName(
        this, QStringLiteral("Save HEX File"), HexFilter, QString(), QString(), FileDialogService::Overwrite::Replace);
    if (FileName.isEmpty())
        return;
    BusyGuard::Scope Working(*Busy);
    ToolsPart->ExportHexFile(FileName);
}

void FormUpgradeFirmware::CommandEraseFiles_Click()
{
    // Erase Files runs without a busy scope.
    ToolsPart->EraseDataFiles();
}

void FormUpgradeFirmware::CommandViewDataFiles_Click()
{
    // Opens one viewer for each data file path, and none when the list is empty.
    for (const QString& Path : ToolsPart->DataFilePaths())
        OpenViewer(Path);
}
