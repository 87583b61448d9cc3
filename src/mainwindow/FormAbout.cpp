/*
 * Builds the About dialog in code and fills it from three sources: the build's version macros, the
 * unit's values read through ClassHalvo, and fixed contact notes. Form_Load does the filling; it
 * runs from the constructor and again on each non-spontaneous show, so a kept dialog shows current
 * values. Event filters on the logo and the toolbar catch two things: the double-click that opens
 * the web page, and the press that records the modifier keys. The toolbar's action then adds the
 * Checkout tab only when that recorded state was Ctrl alone.
 */
#include "FormAbout.h"

#include "ClassHalvo.h"
#include "FormMain.h"
#include "Global.h"
#include "ConnectionSession.h"
#include "Mbaxp1.h"
#include "MessageBoxService.h"
#include "Services.h"
#include "UnitParams.h"

#include <QAction>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace {


// System information programs, in the order they are looked for.
const char* const SysInfoPrograms[] = {"hardinfo", "kinfocenter"};

const char* const ContactNotes = "Quendral, 14 Harbour Lane\n"
                                 "Eastfield, EX 01234\n"
                                 "Telephone: +1 555 0100\n"
                                 "Fax: +1 555 0101\n"
                                 "www.quendral.example\n"
                                 "support@quendral.example";

// The maker's mark: a transducer sending rings of sound.
QPixmap MakerLogo()
{
    // A 96-pixel square, transparent except for a rounded bar at the left and three arcs around
    // the point (24, 48).
    QPixmap logo(96, 96);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(20, 70, 140);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(8, 36, 16, 24), 3, 3);
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < 3; ++ring) {
        // Radii grow as 18, 36 and 54 while pen widths shrink as 5, 4 and 3. Qt arc angles are in
        // sixteenths of a degree, so each arc runs from -50 to +50 degrees around the rightward
        // direction; the outermost arc stays inside the pixmap.
        painter.setPen(QPen(blue, 5 - ring, Qt::SolidLine, Qt::RoundCap));
        const qreal r = 18 + ring * 18;
        painter.drawArc(QRectF(24 - r, 48 - r, 2 * r, 2 * r), -50 * 16, 100 * 16);
    }
    return logo;
}

QPixmap ToolbarPicture()
{
    // Draws a circle with a short vertical line and a dot above it, used as the icon of a toolbar
    // action that has no text.
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 70, 140), 2));
    painter.setBrush(QColor(200, 220, 245));
    painter.drawEllipse(QRectF(3, 3, 18, 18));
    painter.drawLine(QPointF(12, 10), QPointF(12, 17));
    painter.drawPoint(QPointF(12, 7));
    return picture;
}

int ShiftState(Qt::KeyboardModifiers Modifiers)
{
    // The weights 1, 2 and 4 add up, so Ctrl alone gives 2 and Ctrl+Shift gives 3; other modifiers
    // are ignored.
    return (Modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) + (Modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) +
           (Modifiers.testFlag(Qt::AltModifier) ? 4 : 0);
}

} // namespace

// The lambda keeps a reference to Main, and the dialog is parented to Main, so Qt deletes the
// dialog together with the window.
FormAbout::FormAbout(FormMain& Main)
    : FormAbout(Main.Session().Model(), Main.Session().Control(), [&Main] { Main.AddCheckoutTab(); }, &Main)
{
}

FormAbout::FormAbout(const ClassHalvo& Model, ::Mbaxp1& ModbusControl, std::function<void()> AddTab,
                     QWidget* Parent)
    : QDialog(Parent)
    , Halvo(Model)
    , Modbus(ModbusControl)
    , AddCheckoutTab(std::move(AddTab))
{
    // AddCheckoutTab is called without a check on a Ctrl click, so it must hold a callable.
    Q_ASSERT(AddCheckoutTab);
    setObjectName(QStringLiteral("FormAbout"));
    setModal(true);
    auto* layout = new QGridLayout(this);

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(MakerLogo());
    Picture1->setToolTip(QString::fromLatin1(MakerWebAddress));
    Picture1->installEventFilter(this);
    layout->addWidget(Picture1, 0, 0, 2, 1, Qt::AlignTop);

    auto* title = new QHBoxLayout;
    lblTitle = new QLabel(QStringLiteral("Halvorant Pro"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont large = lblTitle->font();
    large.setPointSizeF(large.pointSizeF() * 2);
    large.setBold(true);
    lblTitle->setFont(large);
    lblCircleR = new QLabel(this);
    lblCircleR->setObjectName(QStringLiteral("lblCircleR"));
    title->addWidget(lblTitle);
    title->addWidget(lblCircleR, 0, Qt::AlignTop);
    title->addStretch(1);
    layout->addLayout(title, 0, 1);

    lblDescription = new QLabel(QStringLiteral("This software is designed to be used with Quendral's HVR410-010 "
                                               "Halvorant Pro ultrasound ranging unit."),
                                this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    layout->addWidget(lblDescription, 1, 1);

    auto* versions = new QGridLayout;
    lblSwVersion = VersionRow(QStringLiteral("Software Version"), QStringLiteral("lblSwVersion"));
    lblFwVersion = VersionRow(QStringLiteral("Firmware Version"), QStringLiteral("lblFwVersion"));
    lblBootVersion = VersionRow(QStringLiteral("Boot Version"), QStringLiteral("lblBootVersion"));
    lblProcID = VersionRow(QStringLiteral("Processor ID"), QStringLiteral("lblProcID"));
    lblProcRevision = VersionRow(QStringLiteral("Processor Revision"), QStringLiteral("lblProcRevision"));
    lblPCBRev = VersionRow(QStringLiteral("PCB Revision"), QStringLiteral("lblPCBRev"));
    int row = 0;
    for (const auto& pair : {lblSwVersion, lblFwVersion, lblBootVersion, lblProcID, lblProcRevision, lblPCBRev}) {
        versions->addWidget(pair[0], row, 0);
        versions->addWidget(pair[1], row, 1);
        ++row;
    }
    versions->setColumnStretch(2, 1);
    layout->addLayout(versions, 2, 1);

    lblNotes = new QLabel(this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lblNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblNotes, 3, 1);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));
    Toolbar1Button = Toolbar1->addAction(QIcon(ToolbarPicture()), QString());
    Toolbar1Button->setObjectName(QStringLiteral("Toolbar1Button"));
    Toolbar1->installEventFilter(this);
    // The filter goes on both the toolbar and the button's own widget, so a press on either
    // records the modifiers.
    Toolbar1->widgetForAction(Toolbar1Button)->installEventFilter(this);
    // The action triggers after the press has set Toolbar1Tag, so the click reads the modifiers of
    // that same press.
    connect(Toolbar1, &QToolBar::actionTriggered, this, &FormAbout::Toolbar1_ButtonClick);
    layout->addWidget(Toolbar1, 2, 0, 2, 1, Qt::AlignBottom | Qt::AlignHCenter);

    auto* buttons = new QVBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // OK is the default button, so Enter closes the dialog; the other two buttons have autoDefault
    // turned off and never take that role.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(false);
    connect(cmdSysInfo, &QPushButton::clicked, this, &FormAbout::StartSysInfo);
    cmdMbaxpAbout = new QPushButton(QStringLiteral("MBAXP Info..."), this);
    cmdMbaxpAbout->setObjectName(QStringLiteral("cmdMbaxpAbout"));
    cmdMbaxpAbout->setAutoDefault(false);
    connect(cmdMbaxpAbout, &QPushButton::clicked, this, &FormAbout::cmdMbaxpAbout_Click);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addWidget(cmdMbaxpAbout);
    buttons->addStretch(1);
    layout->addLayout(buttons, 2, 2, 2, 1);

    Form_Load();
}

// The dot leader shortens as the caption grows, so the values roughly line up. Software Version
// (16 characters) gets 16 dots, Processor Revision (18) gets 12, and a caption of 22 or more gets
// the minimum of 4.
std::array<QLabel*, 2> FormAbout::VersionRow(const QString& Caption, const QString& Name)
{
    // The caption with a leader of dots up to the value.
    const QString leader(qMax(4, 48 - 2 * Caption.size()), QLatin1Char('.'));
    std::array<QLabel*, 2> pair{new QLabel(Caption + QLatin1Char(' ') + leader, this), new QLabel(this)};
    // Appends the index to the name: Name0 is the caption label, and Name1 is the value label that
    // Form_Load fills.
    for (int i = 0; i < 2; ++i)
        pair[i]->setObjectName(QStringLiteral("%1%2").arg(Name).arg(i));
    return pair;
}

QString FormAbout::SoftwareVersion()
{
    return QStringLiteral("%1.%2.%3").arg(VANTELO_VERSION_MAJOR).arg(VANTELO_VERSION_MINOR).arg(VANTELO_VERSION_PATCH);
}

// exec and show give non-spontaneous show events; shows from the window system, such as a restore,
// leave the labels unchanged.
void FormAbout::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Shown again later: the model's values may have changed since.
    if (!Event->spontaneous())
        Form_Load();
}

void FormAbout::Form_Load()
{
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(Global::AppTitle));
    lblSwVersion[1]->setText(SoftwareVersion());
    const std::pair<QLabel*, int> unitValues[] = {
        {lblFwVersion[1], UnitParams::ParamFirmwareVersion}, {lblBootVersion[1], UnitParams::ParamBootVersion},
        {lblProcID[1], UnitParams::ParamProcessorId},        {lblProcRevision[1], UnitParams::ParamProcessorRevision},
        {lblPCBRev[1], UnitParams::ParamPcbRevision},
    };
    // Each value is read and formatted with the same parameter, so it follows the model's format
    // for that parameter.
    for (const auto& [label, param] : unitValues)
        label->setText(Halvo.FormatRaw(Halvo.ParamValue(param), param));
    lblNotes->setText(QString::fromLatin1(ContactNotes));
    lblCircleR->setText(QChar(174));
}

bool FormAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    // Besides the logo, the filter watches only the toolbar and its button widget, so any press
    // there counts as a press on the button.
    if (Watched == Picture1 && Event->type() == QEvent::MouseButtonDblClick)
        Picture1_DblClick();
    else if (Watched != Picture1 && Event->type() == QEvent::MouseButtonPress)
        Toolbar1_MouseDown(static_cast<QMouseEvent*>(Event)->modifiers());
    // Nothing is consumed here; each event goes on to the dialog's own filtering and then to its
    // target.
    return QDialog::eventFilter(Watched, Event);
}

void FormAbout::Toolbar1_MouseDown(Qt::KeyboardModifiers Shift)
{
    Toolbar1Tag = QString::number(ShiftState(Shift));
}

// Ctrl held alone during the press; the main window adds the tab only once.
void FormAbout::Toolbar1_ButtonClick()
{
    if (Toolbar1Tag == QLatin1String("2"))
        AddCheckoutTab();
}

// The shell's answer is not examined.
void FormAbout::Picture1_DblClick()
{
    Services::UrlOpener().OpenUrl(QString::fromLatin1(MakerWebAddress));
}

void FormAbout::cmdMbaxpAbout_Click()
{
    Global::MessageBoxes().Show(Global::MessageBoxOwner(), Modbus.AboutBoxText(), MsgBox::OkOnly | MsgBox::Information,
                                Mbaxp1::AboutBoxTitle);
}

void FormAbout::StartSysInfo()
{
    // Programs are looked for in list order, but only the first one found is started. If that
    // start fails, the loop stops and the message is shown without trying the next.
    for (const char* name : SysInfoPrograms) {
        const QString path = Services::ProgramLookup().FindProgram(QString::fromLatin1(name));
        if (path.isEmpty())
            continue;
        if (Services::ProgramStarter().StartDetached(path, {}))
            return;
        break;
    }
    Global::ShowMessageBox(QStringLiteral("System Information Is Unavailable At This Time"), MsgBox::OkOnly);
}
