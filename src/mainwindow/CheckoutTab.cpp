/*
 * Builds the Checkout tab's grid of group boxes, wires its controls to handlers that write unit
 * parameters through the ClassHalvo model, and reads those parameters back into indicator pictures
 * and text boxes. Analog output and range choices go through ApplyChoice, which lets a newer
 * choice cut short the writes of an older one that is still under way. Relay and clock-out
 * pictures toggle their test parameter between 0 and 1. Indicator pictures are drawn on demand and
 * tagged with their key, so UpdateDisplay redraws only those whose state changed. Refresh emits
 * Refreshing before the indicators are read again.
 */
#include "CheckoutTab.h"

#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "UnitParams.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Edge in pixels of every indicator picture; the tool buttons' icon size uses it too.
constexpr int PictureSize = 20;

// The indicator pictures, keyed "Gray", "Red", "Green", "Off" and "On".
QPixmap ImageListCheckout(const QString& Key)
{
    QPixmap picture(PictureSize, PictureSize);
    // Transparent, so only the lamp or lever shows and the corners take the background.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 2.5 px on each side so the 1.5 px outline stays inside the picture: for 20 px the
    // lamp spans 2.5 to 17.5, 15 px wide.
    const QRectF lamp(2.5, 2.5, PictureSize - 5, PictureSize - 5);
    if (Key == QLatin1String("Off") || Key == QLatin1String("On")) {
        // A switch lever: down for off, up for on.
        const bool on = Key == QLatin1String("On");
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(on ? QColor(255, 200, 0) : QColor(160, 160, 160));
        painter.drawRoundedRect(lamp, 3, 3);
        painter.setBrush(Qt::black);
        // The knob is a 6 px circle, centred across. When on, its top is lamp.top() + 2 = 4.5.
        // When off, its top is lamp.bottom() - 8 = 9.5, so it spans 9.5 to 15.5.
        painter.drawEllipse(QRectF(lamp.center().x() - 3, on ? lamp.top() + 2 : lamp.bottom() - 8, 6, 6));
        return picture;
    }
    // Any key other than Red or Green, "Gray" included, gives the gray lamp.
    const QColor fill = Key == QLatin1String("Red") ? QColor(220, 30, 30)
                        : Key == QLatin1String("Green") ? QColor(30, 180, 60)
                                                        : QColor(150, 150, 150);
    painter.setPen(QPen(fill.darker(160), 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(lamp);
    return picture;
}

// The picture's key is kept beside it, so the display can be read back.
void ShowPicture(QLabel* Image, const QString& Key)
{
    // Unchanged key: nothing is redrawn, so a refresh repaints only the pictures whose state
    // changed.
    if (Image->property("ImageKey").toString() == Key)
        return;
    Image->setPixmap(ImageListCheckout(Key));
    Image->setProperty("ImageKey", Key);
}

// Same as the label overload, but sets the button's icon.
void ShowPicture(QToolButton* Image, const QString& Key)
{
    if (Image->property("ImageKey").toString() == Key)
        return;
    Image->setIcon(ImageListCheckout(Key));
    Image->setProperty("ImageKey", Key);
}

// Sets the object name and hands the widget back, so creating and naming fit in one expression.
template <class Control> Control* Named(Control* Widget, const QString& Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

QLabel* Picture(const QString& Name, const QString& Key)
{
    auto* image = Named(new QLabel, Name);
    ShowPicture(image, Key);
    return image;
}

QToolButton* ClickablePicture(const QString& Name, const QString& Key)
{
    auto* image = Named(new QToolButton, Name);
    image->setAutoRaise(true);
    image->setIconSize(QSize(PictureSize, PictureSize));
    ShowPicture(image, Key);
    return image;
}

// The boxes only show values from the model; they are right-aligned and at most 80 px wide.
QLineEdit* DisplayBox(const QString& Name)
{
    auto* box = Named(new QLineEdit, Name);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(80);
    return box;
}

// The On and Off legends beside a switch picture.
QWidget* Legend()
{
    // Two rows, On then Off, with the picture in column 0 and the caption in column 1; these
    // pictures get empty object names.
    auto* legend = new QWidget;
    auto* layout = new QGridLayout(legend);
    layout->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const char* key : {"On", "Off"}) {
        layout->addWidget(Picture(QString(), QString::fromLatin1(key)), row, 0);
        layout->addWidget(new QLabel(QString::fromLatin1(key)), row, 1);
        ++row;
    }
    return legend;
}

} // namespace

CheckoutTab::CheckoutTab(ClassHalvo& Model, QWidget* Parent)
    : QWidget(Parent)
    , Halvo(Model)
{
    setObjectName(QStringLiteral("CheckoutTab"));
    // ApplyChoice dereferences Running, so both guards must exist before any option can be
    // toggled.
    AnalogChoice.Running = new BusyGuard(this);
    RangeChoice.Running = new BusyGuard(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildAnalogOutput(), 0, 0, 2, 1);
    auto* input = Named(new QGroupBox(QStringLiteral("Analog Input")), QStringLiteral("FrameAnalogInput"));
    TextCheckoutVoltageIn = DisplayBox(QStringLiteral("TextCheckoutVoltageIn"));
    (new QVBoxLayout(input))->addWidget(TextCheckoutVoltageIn);
    layout->addWidget(input, 2, 0);
    layout->addWidget(BuildRelays(), 0, 1);
    layout->addWidget(BuildClockOut(), 1, 1);
    layout->addWidget(BuildInputs(), 0, 2);
    layout->addWidget(BuildClockSelect(), 1, 2);
    layout->addWidget(BuildDistance(), 0, 3, 2, 1);
    CommandReInit = Named(new QPushButton(QStringLiteral("Re-Initialize")), QStringLiteral("CommandReInit"));
    connect(CommandReInit, &QPushButton::clicked, this, &CheckoutTab::CommandReInit_Click);
    // The Re-Initialize button sits at the bottom of row 2, column 3, under the Distance frame,
    // which spans rows 0 and 1.
    layout->addWidget(CommandReInit, 2, 3, Qt::AlignBottom);
    // Row 3 and column 4 hold nothing; stretching them gathers spare space below and to the right,
    // so the frames keep their size.
    layout->setRowStretch(3, 1);
    layout->setColumnStretch(4, 1);
}

QWidget* CheckoutTab::BuildAnalogOutput()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Analog Output")), QStringLiteral("FrameAnalogOutput"));
    auto* layout = new QVBoxLayout(frame);
    // Button ids equal the indices 0 to 5, which idToggled passes on. Index 5 is Distance,
    // matching DistanceOption.
    AnalogGroup = new QButtonGroup(this);
    const char* const captions[6] = {"&0.0 V", "&2.5 V", "&5.0 V", "&7.5 V", "&10.0 V", "&Distance"};
    for (int i = 0; i < 6; ++i) {
        OptionAnalogOut[i] = Named(new QRadioButton(QString::fromLatin1(captions[i])),
                                   QStringLiteral("OptionAnalogOut%1").arg(i));
        AnalogGroup->addButton(OptionAnalogOut[i], i);
        layout->addWidget(OptionAnalogOut[i]);
    }
    // A handler runs only when the selection changes, whether by a click or from code.
    connect(AnalogGroup, &QButtonGroup::idToggled, this, [this](int Index, bool Checked) {
        // idToggled fires both for the button being unchecked and for the one being checked; only
        // the checked one acts.
        if (Checked)
            OptionAnalogOut_Click(Index);
    });
    CommandNext = Named(new QPushButton(QStringLiteral("&Next")), QStringLiteral("CommandNext"));
    connect(CommandNext, &QPushButton::clicked, this, &CheckoutTab::CommandNext_Click);
    layout->addWidget(CommandNext);
    TextCheckoutVoltageOut = DisplayBox(QStringLiteral("TextCheckoutVoltageOut"));
    layout->addWidget(TextCheckoutVoltageOut);
    return frame;
}

QWidget* CheckoutTab::BuildRelays()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Relays")), QStringLiteral("FrameRelays"));
    auto* layout = new QGridLayout(frame);
    for (int i = 0; i < 2; ++i) {
        // Both relays show Off until the first UpdateDisplay.
        imgRelay[i] = ClickablePicture(QStringLiteral("imgRelay%1").arg(i), QStringLiteral("Off"));
        // i is captured by value, so each button passes its own relay index.
        connect(imgRelay[i], &QToolButton::clicked, this, [this, i] { imgRelay_Click(i); });
        layout->addWidget(new QLabel(QString::number(i + 1)), 0, i, Qt::AlignHCenter);
        layout->addWidget(imgRelay[i], 1, i, Qt::AlignHCenter);
    }
    layout->addWidget(Legend(), 0, 2, 2, 1);
    return frame;
}

QWidget* CheckoutTab::BuildClockOut()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Clock Out")), QStringLiteral("FrameClockOut"));
    auto* layout = new QHBoxLayout(frame);
    imgClkOut = ClickablePicture(QStringLiteral("imgClkOut"), QStringLiteral("Off"));
    connect(imgClkOut, &QToolButton::clicked, this, &CheckoutTab::imgClkOut_Click);
    layout->addWidget(imgClkOut);
    layout->addWidget(Legend());
    return frame;
}

QWidget* CheckoutTab::BuildInputs()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Digital Inputs")), QStringLiteral("FrameDigitalInputs"));
    auto* layout = new QGridLayout(frame);
    // The inputs start gray until UpdateDisplay reads them.
    ImageExtClkInStatus = Picture(QStringLiteral("ImageExtClkInStatus"), QStringLiteral("Gray"));
    ImageTeachInput = Picture(QStringLiteral("ImageTeachInput"), QStringLiteral("Gray"));
    layout->addWidget(ImageExtClkInStatus, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Ext Clk In")), 0, 1);
    layout->addWidget(ImageTeachInput, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Teach")), 1, 1);
    return frame;
}

QWidget* CheckoutTab::BuildClockSelect()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Clock Select")), QStringLiteral("FrameClockSelect"));
    auto* layout = new QVBoxLayout(frame);
    const char* const captions[2] = {"Internal", "External"};
    for (int i = 0; i < 2; ++i) {
        OptionClockSel[i] = Named(new QRadioButton(QString::fromLatin1(captions[i])),
                                  QStringLiteral("OptionClockSel%1").arg(i));
        // Shows the unit's clock source; nothing to choose here.
        OptionClockSel[i]->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Also kept out of keyboard focus, so the display cannot be changed from the keyboard.
        OptionClockSel[i]->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(OptionClockSel[i]);
    }
    return frame;
}

QWidget* CheckoutTab::BuildDistance()
{
    auto* frame = Named(new QGroupBox(QStringLiteral("Distance")), QStringLiteral("FrameDistance"));
    auto* layout = new QGridLayout(frame);
    ImageNoEcho = Picture(QStringLiteral("ImageNoEcho"), QStringLiteral("Gray"));
    layout->addWidget(ImageNoEcho, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Echo Received")), 0, 1);
    LabelDist = Named(new QLabel, QStringLiteral("LabelDist"));
    layout->addWidget(LabelDist, 1, 0, 1, 2);

    auto* range = Named(new QGroupBox(QStringLiteral("Range")), QStringLiteral("FrameRange"));
    auto* rangeLayout = new QVBoxLayout(range);
    RangeGroup = new QButtonGroup(this);
    const char* const captions[2] = {"60\" (5 ft)", "420.00\" (35 ft)"};
    for (int i = 0; i < 2; ++i) {
        OptionRange[i] = Named(new QRadioButton(QString::fromLatin1(captions[i])),
                               QStringLiteral("OptionRange%1").arg(i));
        // Id 0 is the 60" option and id 1 the 420.00" option, as RangeWrites expects.
        RangeGroup->addButton(OptionRange[i], i);
        rangeLayout->addWidget(OptionRange[i]);
    }
    connect(RangeGroup, &QButtonGroup::idToggled, this, [this](int Index, bool Checked) {
        if (Checked)
            OptionRange_Click(Index);
    });
    layout->addWidget(range, 2, 0, 1, 2);
    return frame;
}

void CheckoutTab::SelectAnalogOption(int Index)
{
    // Checking a button that is already checked emits no toggle, so no handler runs and nothing is
    // sent.
    OptionAnalogOut[Index]->setChecked(true);
}

CheckoutTab::Writes CheckoutTab::AnalogWrites(int Index)
{
    // 0 to 4095 spans 0 to 10 V.
    static const qint32 Levels[5] = {0, 1024, 2048, 3072, 4095};
    // Indices 0 to 4 write Mode = Manual, then the level. For example, index 2 (5.0 V) writes
    // ManualOutput = 2048.
    if (Index >= 0 && Index < 5)
        return {{UnitParams::ParamMode, UnitParams::ModeManual}, {UnitParams::ParamManualOutput, Levels[Index]}};
    // Index 5 (Distance), or any other index, writes only Mode = Distance.
    return {{UnitParams::ParamMode, UnitParams::ModeDistance}};
}

// Raising the range writes Max Range first, lowering it Far Distance first.
CheckoutTab::Writes CheckoutTab::RangeWrites(int Index)
{
    // Any index other than 0 picks the long range and writes 42000 to both parameters; index 0
    // writes 6000 and 6200.
    if (Index != 0)
        return {{UnitParams::ParamMaxRange, 42000}, {UnitParams::ParamFarDistance, 42000}};
    return {{UnitParams::ParamFarDistance, 6000}, {UnitParams::ParamMaxRange, 6200}};
}

void CheckoutTab::ApplyChoice(LatestChoice& Choice, int Index, Writes (*WritesOf)(int))
{
    // Stored before the busy check, so a call made while writes are running leaves its index for
    // the running loop.
    Choice.Pending = Index;
    // A write of an earlier choice is waiting for the line; its loop takes this one up.
    if (Choice.Running->IsBusy())
        return;
    // Running stays busy while this loop runs, so calls arriving during SetParamValue only set
    // Pending.
    BusyGuard::Scope busy(*Choice.Running);
    while (Choice.Pending >= 0) {
        // exchange takes the newest index and resets Pending to -1. For example, a click on 7.5 V
        // during the 2.5 V Mode write sets Pending to 3. The inner loop then stops before
        // ManualOutput = 1024, and the next pass writes Mode and 3072.
        const Writes writes = WritesOf(std::exchange(Choice.Pending, -1));
        for (const auto& [param, value] : writes) {
            // Checked before each write, so a superseded choice's remaining writes are dropped.
            if (Choice.Pending >= 0)
                break;
            Halvo.SetParamValue(param, value);
        }
    }
}

void CheckoutTab::OptionAnalogOut_Click(int Index)
{
    // Every selection updates NextTag, whether it comes from a click, from Next or from code, so
    // Next steps on from the current option.
    NextTag = Index;
    ApplyChoice(AnalogChoice, Index, &CheckoutTab::AnalogWrites);
}

void CheckoutTab::CommandNext_Click()
{
    // Wraps after Distance: 4 goes to 5, and 5 goes back to 0.
    NextTag = NextTag + 1 > DistanceOption ? 0 : NextTag + 1;
    // The change of selection runs OptionAnalogOut_Click, which writes the new option's
    // parameters.
    SelectAnalogOption(NextTag);
}

void CheckoutTab::OptionRange_Click(int Index)
{
    ApplyChoice(RangeChoice, Index, &CheckoutTab::RangeWrites);
}

// No confirmation here: this is the service page.
void CheckoutTab::CommandReInit_Click()
{
    // An exclusive group cannot have all its buttons unchecked, so exclusivity is lifted while
    // both range options are cleared. Unchecking passes Checked = false, so no range writes are
    // sent.
    RangeGroup->setExclusive(false);
    for (QRadioButton* option : OptionRange)
        option->setChecked(false);
    RangeGroup->setExclusive(true);
    // Writes Mode = Distance only if Distance was not already selected; the reinitialize command
    // is sent after it.
    SelectAnalogOption(DistanceOption);
    Halvo.SetParamValue(UnitParams::ParamCommand, UnitParams::CommandReinitialize);
}

void CheckoutTab::imgClkOut_Click()
{
    // Selects the 10.0 V option (index 4) before toggling the clock-out test.
    SelectAnalogOption(4);
    Toggle(UnitParams::ParamClockOutTest);
}

void CheckoutTab::imgRelay_Click(int Index)
{
    // Relay test parameters follow one another: index 1 writes the parameter after
    // ParamRelay1Test.
    Toggle(UnitParams::ParamRelay1Test + Index);
}

void CheckoutTab::Toggle(int Param)
{
    // Any nonzero value counts as on and becomes 0; 0 becomes 1.
    Halvo.SetParamValue(Param, Halvo.ParamValue(Param) != 0 ? 0 : 1);
}

void CheckoutTab::Refresh()
{
    // The signal is emitted before the indicators are read again.
    Q_EMIT Refreshing();
    UpdateDisplay();
}

void CheckoutTab::UpdateDisplay()
{
    // Only exactly 1 counts as on here; any other value shows as off or gray.
    const auto is1 = [this](int Param) { return Halvo.ParamValue(Param) == 1; };
    const auto text = [this](int Param) { return Halvo.FormatRaw(Halvo.ParamValue(Param), Param); };
    // The clock source value 1 checks External, anything else Internal. The two radio buttons
    // share a frame, so checking one unchecks the other.
    OptionClockSel[is1(UnitParams::ParamClockSource) ? 1 : 0]->setChecked(true);
    ShowPicture(ImageTeachInput, is1(UnitParams::ParamTeachInput) ? QStringLiteral("Red") : QStringLiteral("Gray"));
    ShowPicture(ImageExtClkInStatus, is1(UnitParams::ParamExtClkIn) ? QStringLiteral("Red") : QStringLiteral("Gray"));
    for (int i = 0; i < 2; ++i)
        ShowPicture(imgRelay[i], is1(UnitParams::ParamRelay1State + i) ? QStringLiteral("On") : QStringLiteral("Off"));
    // The clock-out picture shows the same test parameter that a click on it toggles.
    ShowPicture(imgClkOut, is1(UnitParams::ParamClockOutTest) ? QStringLiteral("On") : QStringLiteral("Off"));
    // FormatRaw gets both the raw value and its parameter, so each value is formatted for its own
    // parameter.
    LabelDist->setText(text(UnitParams::ParamActualDistance));
    ShowPicture(ImageNoEcho, is1(UnitParams::ParamEchoStatus) ? QStringLiteral("Green") : QStringLiteral("Gray"));
    TextCheckoutVoltageOut->setText(text(UnitParams::ParamOutputVoltage));
    TextCheckoutVoltageIn->setText(text(UnitParams::ParamInputVoltage));
}
