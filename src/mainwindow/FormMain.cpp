#include "FormMain.h"

#include "BasicTabWidget.h"
#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "ClassMyHtmlHelp.h"
#include "CommSettings.h"
#include "ConnectionSession.h"
#include "FormComms.h"
#include "MainUpgradeHost.h"
#include "Mbaxp1.h"
#include "UnitParams.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

FormMain::FormMain(QWidget* Parent) : QMainWindow(Parent)
{
    setObjectName(QStringLiteral("FormMain"));
    SessionPart = new ConnectionSession(*this, this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &FormMain::Timer1_Timer);
    // A parameter write waiting for the request slot runs a nested event loop
    // that a close could arrive in; the close waits until that request ends.
    CloseGuard = new BusyGuard(this);
    CloseGuard->SetBusyTest([this] {
        const Mbaxp1& control = Session().Control();
        return control.IsOpen() && control.IsBusy(UnitParams::SingleWriteHandle);
    });
    connect(&Session().Control(), &Mbaxp1::RequestDone, CloseGuard, &BusyGuard::RetryLater);
    connect(&Session().Control(), &Mbaxp1::RequestError, CloseGuard, &BusyGuard::RetryLater);

    CreateMenus();
    CreateToolbar();
    CreateTabs();
    CreateInPlaceEditors();
    CreateStatusBar();
    ConnectCommands();
    setMinimumSize(QSize(MinimumWidth, MinimumHeight) / UnitParams::TwipsPerPixel);
}

FormMain::~FormMain()
{
    // The Basic tab reads the model, and its boxes call back here as they lose the focus.
    delete BasicTab;
    // The model goes with the session; from here on nothing of the window reaches it.
    Halvo = nullptr;
    // The communications dialog and its search hold the session, the first child and so the first to go.
    delete Comms;
}

void FormMain::SetMbaxp1CommProperties(int PortCode, int BaudRateCode, int ParityStopCode, int Timeout)
{
    Session().SetCommProperties(PortCode, BaudRateCode, ParityStopCode, Timeout);
}

QString FormMain::MbaxpErrorDesc(int ErrorCode) const
{
    return CommSettings::MbaxpErrorDesc(ErrorCode);
}

void FormMain::SetStatusText(const QString& Text)
{
    StatusBar1->setText(Text);
}

QString FormMain::StatusText() const
{
    return StatusBar1->text();
}

QFrame* FormMain::TabFrame(int Index) const
{
    Q_ASSERT(Index >= 1 && Index <= TabCount);
    return TabFrames[Index];
}

int FormMain::TabIndexOfKey(const QString& Key) const
{
    for (int position = 0; position < TabStrip1->count(); ++position) {
        if (TabStrip1->tabData(position).toString() == Key)
            return position;
    }
    return -1;
}

QAction* FormMain::ToolbarButton(const QString& Key) const
{
    const auto buttons = Toolbar1->actions();
    for (QAction* button : buttons) {
        if (button->data().toString() == Key)
            return button;
    }
    return nullptr;
}

void FormMain::Form_Resize()
{
    // The layouts follow every size change; a newly shown frame is laid out at once.
    if (QLayout* layout = centralWidget()->layout())
        layout->activate();
}
