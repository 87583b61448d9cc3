/*
 * Builds the Basic tab in the given frame: a picture widget at its top left, a 50 ms timer that
 * updates the picture while shown, and key handling for the value boxes. Shown starts the timer
 * and Hidden stops it. A key on a box opens the shared editor over it; a commit writes through the
 * value rules, then refreshes the boxes and re-places the relay markers.
 */
#include "BasicTab.h"

#include "BasicTabWidget.h"
#include "InPlaceEditors.h"
#include "ValueCommitRules.h"

#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

BasicTab::BasicTab(ClassHalvo& Model, InPlaceEditors& SharedEditors, QFrame* Frame)
    : QObject(Frame)
    , Halvo(Model)
    , Editors(SharedEditors)
{
    // Parented to Frame, yet deleted by the destructor, so it goes with the tab.
    Graph = new BasicTabWidget(Halvo, Frame);
    auto* layout = new QVBoxLayout(Frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Graph, 0, Qt::AlignLeft | Qt::AlignTop);
    connect(Graph, &BasicTabWidget::TextParamKeyDown, this, &BasicTab::TextParam_KeyDown);
    // Leaving a box shows the model's values again in every box.
    connect(Graph, &BasicTabWidget::TextParamLostFocus, this, [this] { Refresh(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &BasicTab::Timer1_Timer);
}

BasicTab::~BasicTab()
{
    delete Graph;
}

void BasicTab::Refresh()
{
    Graph->UpdateValueBoxes();
}

void BasicTab::ApplyModeLayout()
{
    Graph->ApplyModeLayout();
}

bool BasicTab::LeaveEditors()
{
    return Editors.LeaveEditors();
}

void BasicTab::Shown()
{
    Timer1->start();
}

void BasicTab::Hidden()
{
    Timer1->stop();
}

void BasicTab::Timer1_Timer()
{
    Graph->UpdateBasicDisplay();
}

// A digit opens Text1 over the box with that digit typed; Left and Right open
// it with the box's text; other keys open nothing.
void BasicTab::TextParam_KeyDown(int Index, int Key)
{
    QString typed;
    // Digit key codes run in order, so Qt::Key_7 gives the text "7".
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        typed = QString(QChar(u'0' + (Key - Qt::Key_0)));
    else if (Key != Qt::Key_Left && Key != Qt::Key_Right)
        return;
    QLineEdit* box = Graph->ValueBox(Index);
    QWidget* window = box->window();
    const InPlaceEditors::Text1Hooks hooks{
        [this](int Tag, const QString& Text) { return ValueCommitRules(Halvo).ValidateAndWriteTextBoxVal(Tag, Text); },
        [this] {
            Refresh();
            Graph->PositionRelayMarkers();
        }};
    // The rectangle is in the box's window's coordinates, where the editor is placed.
    Editors.OpenText1(BasicGraphGeometry::TextParamTags[Index], Graph->ValueBoxEditorRect(Index, window), box->text(),
                      hooks, typed, box);
}
