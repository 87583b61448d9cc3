// The Basic tab: its picture and display timer, the layout for the operating
// mode, the relay markers and the value boxes that open Text1.
#include "FormMain.h"

#include "BasicTabWidget.h"
#include "ClassHalvo.h"

#include <QFrame>
#include <QLineEdit>
#include <QVBoxLayout>

void FormMain::CreateBasicTab()
{
    BasicTab = new BasicTabWidget(*Halvo, TabFrame(TabBasic));
    auto* layout = new QVBoxLayout(TabFrame(TabBasic));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BasicTab, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(BasicTab, &BasicTabWidget::TextParamKeyDown, this, &FormMain::TextParam_KeyDown);
    connect(BasicTab, &BasicTabWidget::TextParamLostFocus, this, [this] { UpdateStatusDisplay(); });
}

void FormMain::Timer1_Timer()
{
    if (BasicTab)
        BasicTab->UpdateBasicDisplay();
}

void FormMain::ApplyModeLayout()
{
    if (BasicTab)
        BasicTab->ApplyModeLayout();
}

void FormMain::PositionRelayMarkers()
{
    if (BasicTab)
        BasicTab->PositionRelayMarkers();
}

void FormMain::UpdateBasicValueBoxes()
{
    if (BasicTab)
        BasicTab->UpdateValueBoxes();
}

// A digit opens Text1 over the box with that digit typed; Left and Right open
// it with the box's text; other keys open nothing.
void FormMain::TextParam_KeyDown(int Index, int Key)
{
    QString typed;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        typed = QString(QChar(u'0' + (Key - Qt::Key_0)));
    else if (Key != Qt::Key_Left && Key != Qt::Key_Right)
        return;
    QLineEdit* box = BasicTab->TextParam[Index];
    OpenText1(box->property("ParamTag").toInt(), BasicTab->ValueBoxEditorRect(Index, this), box->text(), typed, box);
}
