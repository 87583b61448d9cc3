/*
 * Runs the eight-page setup dialog: each page sits in a stacked widget at the index of its step.
 * WizardRules picks the page after Next or Back and checks each page, while the dialog only
 * gathers its widgets into an Entries snapshot. A one-second timer copies the unit's actual
 * distance into every current-distance caption and into LastReading, which the Record buttons
 * capture. Writes run inside a BusyGuard scope, and while it is busy the navigation buttons and
 * done() do nothing. Form_Load resets everything on each program-requested show and saves the
 * range parameters that Cancel writes back.
 */
#include "frmWizard.h"

#include "BusyGuard.h"
#include "ClassHalvo.h"
#include "ClassMyHtmlHelp.h"
#include "FocusValidator.h"
#include "Global.h"
#include "MessageBoxService.h"
#include "TextBoxFunctions.h"
#include "UnitParams.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Polling period of the actual-distance reading, in milliseconds.
constexpr int RefreshMs = 1000;

QLabel* WrappedLabel(const QString& Text)
{
    auto* label = new QLabel(Text);
    label->setWordWrap(true);
    return label;
}

QLabel* Heading(const QString& Text)
{
    auto* label = new QLabel(Text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* ValueLabel(const QString& Name)
{
    // A right-aligned distance caption that shows the no-reading placeholder until the timer or a
    // recording fills it.
    auto* label = new QLabel(WizardRules::NoReading);
    label->setObjectName(Name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(60);
    return label;
}

// Each page carries a picture; the wizard's own is the style's information sign.
QLabel* PagePicture(QWidget* Owner)
{
    auto* picture = new QLabel;
    picture->setPixmap(Owner->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    return picture;
}

QWidget* Page(QWidget* Owner, const QString& Name, QLayout* Content)
{
    // Lays a page out with the picture on the left and the content in a column that takes the
    // spare width.
    auto* page = new QWidget;
    page->setObjectName(Name);
    auto* row = new QHBoxLayout(page);
    row->addWidget(PagePicture(Owner));
    auto* column = new QWidget;
    column->setLayout(Content);
    row->addWidget(column, 1);
    return page;
}

QString Indexed(const char* Name, int Index)
{
    // Builds names such as cmdNav(3); every indexed widget follows this pattern.
    return QStringLiteral("%1(%2)").arg(QLatin1String(Name)).arg(Index);
}

} // namespace

frmWizard::frmWizard(ClassHalvo& Model, ClassMyHtmlHelp* Help, QWidget* Parent)
    : QDialog(Parent)
    , Halvo(Model)
    , HelpFile(Help)
    , Validator(new FocusValidator(this))
    , Writes(new BusyGuard(this))
{
    setWindowTitle(QStringLiteral("Halvorant Pro Setup Wizard"));
    setModal(true);
    setObjectName(QStringLiteral("frmWizard"));

    auto* layout = new QVBoxLayout(this);
    PageArea = new QStackedWidget;
    layout->addWidget(PageArea, 1);
    BuildPages();

    auto* picNav = new QWidget;
    picNav->setObjectName(QStringLiteral("picNav"));
    auto* nav = new QHBoxLayout(picNav);
    // Captions are matched to buttons by index, so their order must follow the Nav index constants
    // that cmdNav_Click switches on.
    const QStringList captions{QStringLiteral("Help"), QStringLiteral("Cancel"), QStringLiteral("< &Back"),
                               QStringLiteral("&Next >"), QStringLiteral("&Finish")};
    for (int i = 0; i < int(cmdNav.size()); ++i) {
        cmdNav[i] = new QPushButton(captions[i]);
        cmdNav[i]->setObjectName(Indexed("cmdNav", i));
        cmdNav[i]->setAutoDefault(false);
        // A click leaves the focus where it is; the handler validates the box itself.
        cmdNav[i]->setFocusPolicy(Qt::TabFocus);
        connect(cmdNav[i], &QPushButton::clicked, this, [this, i] { cmdNav_Click(i); });
        // The stretch goes before Cancel, so Cancel and the buttons after it gather on the right.
        if (i == NavCancel)
            nav->addStretch(1);
        nav->addWidget(cmdNav[i]);
    }
    layout->addWidget(picNav);

    // Created stopped: Form_Load starts it and CloseWindow stops it, so the unit is polled only
    // while the wizard is open.
    TimerUpdate = new QTimer(this);
    TimerUpdate->setObjectName(QStringLiteral("TimerUpdate"));
    TimerUpdate->setInterval(RefreshMs);
    connect(TimerUpdate, &QTimer::timeout, this, &frmWizard::TimerUpdate_Timer);
}

QLineEdit* frmWizard::EntryBox(const QString& Name, int MaxLength, const QString& FieldName, double MinValue,
                               double MaxValue)
{
    // Each entry box is checked by FocusValidator when the focus leaves it. A text outside
    // MinValue..MaxValue, or no number, shows the field's message and keeps the focus. An accepted
    // text is rewritten to two decimals, so 3 reads 3.00, and the page checks and PlanFinish see
    // that form.
    auto* box = new QLineEdit;
    box->setObjectName(Name);
    box->setMaxLength(MaxLength);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(80);
    Validator->Watch(box, [FieldName, MinValue, MaxValue](QLineEdit* Box) {
        // An empty box is no number either: it keeps the focus like any other.
        if (!TextBoxFunctions::ValidateTextBoxValue(Box, FieldName, MinValue, MaxValue, false))
            return false;
        Box->setText(WizardRules::FormatEntry(Box->text()));
        return true;
    });
    return box;
}

void frmWizard::BuildPages()
{
    {
        auto* content = new QVBoxLayout;
        content->addWidget(WrappedLabel(QStringLiteral(
            "This Wizard will assist you in setting up the Halvorant Pro. Click Next to proceed or Cancel to abort.")));
        content->addStretch(1);
        fraStep[0] = Page(this, Indexed("fraStep", 0), content);
    }
    {
        auto* content = new QVBoxLayout;
        content->addWidget(WrappedLabel(
            QStringLiteral("Please select the desired mode of operation below and then click Next.")));
        // Button ids 0 and 1 equal ModeDistance and ModeDiameter, so checkedId() gives the Entries
        // value directly, or -1 when nothing is checked.
        HalvoModeGroup = new QButtonGroup(this);
        const QStringList captions{QStringLiteral("Distance"), QStringLiteral("Diameter")};
        const QStringList texts{
            QStringLiteral("Select this mode if the Halvorant Pro simply provides a signal proportional to the distance."),
            QStringLiteral("Select this mode if the Halvorant Pro provides a reference DIRECTLY to a velocity or torque "
                           "mode drive in a center-driven winder/unwinder application. NOTE: This method is typically "
                           "NOT selected when interfacing the unit to a Tembrane or Salvenor unit as these devices "
                           "already have diameter compensating setups. In these cases, the Distance method should be "
                           "selected.")};
        for (int i = 0; i < 2; ++i) {
            OptionHalvoMode[i] = new QRadioButton(captions[i]);
            OptionHalvoMode[i]->setObjectName(Indexed("OptionHalvoMode", i));
            HalvoModeGroup->addButton(OptionHalvoMode[i], i);
            content->addWidget(OptionHalvoMode[i]);
            content->addWidget(WrappedLabel(texts[i]));
        }
        content->addStretch(1);
        fraStep[1] = Page(this, Indexed("fraStep", 1), content);
    }
    // Far and Near share one builder; the recording index picks the array slots and the page name
    // 2 + Index.
    fraStep[2] = BuildDistancePage(
        WizardRules::RecordFar, QStringLiteral("Far (Maximum) Distance Calibration"),
        QStringLiteral("Place target at maximum distance from Halvorant Pro and verify current distance reading below. "
                       "Once verified, click the Record button."),
        QStringLiteral("Desired output voltage at maximum distance"));
    fraStep[3] = BuildDistancePage(
        WizardRules::RecordNear, QStringLiteral("Near (Minimum) Distance Calibration"),
        QStringLiteral("Place target at the minimum distance from the Halvorant Pro and verify current distance reading "
                       "below. Once verified, click the Record button."),
        QStringLiteral("Desirerd output voltage at minimum distance"));
    {
        auto* content = new QVBoxLayout;
        content->addWidget(WrappedLabel(QStringLiteral(
            "Enter the Core and Max diameter values below. If multiple size cores and max diameters are used, enter "
            "the smallest Core diameter and the largest Max diameter.")));
        auto* grid = new QGridLayout;
        // Both diameters accept 0.01 to 200 with at most six characters.
        TextCoreDia = EntryBox(QStringLiteral("TextCoreDia"), 6, QStringLiteral("Core Diameter"), 0.01, 200);
        TextCoreDia->setToolTip(QStringLiteral("Diameter of an empty core"));
        TextMaxDia = EntryBox(QStringLiteral("TextMaxDia"), 6, QStringLiteral("Max Diameter"), 0.01, 200);
        TextMaxDia->setToolTip(QStringLiteral("Diameter of a full roll"));
        grid->addWidget(new QLabel(QStringLiteral("Core Diameter")), 0, 0);
        grid->addWidget(TextCoreDia, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Inches")), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Max Diameter")), 1, 0);
        grid->addWidget(TextMaxDia, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Inches")), 1, 2);
        grid->setColumnStretch(3, 1);
        content->addLayout(grid);
        content->addStretch(1);
        fraStep[4] = Page(this, Indexed("fraStep", 4), content);
    }
    fraStep[5] = BuildCoreDistancePage();
    {
        auto* content = new QVBoxLayout;
        content->addWidget(WrappedLabel(QStringLiteral("Select the drive mode that will be used.")));
        DriveModeGroup = new QButtonGroup(this);
        const QStringList captions{QStringLiteral("Torque (winders or unwinders)"),
                                   QStringLiteral("Velocity (winders only)")};
        for (int i = 0; i < 2; ++i) {
            OptionDriveMode[i] = new QRadioButton(captions[i]);
            OptionDriveMode[i]->setObjectName(Indexed("OptionDriveMode", i));
            // Ids 0 and 1 match DriveTorque and DriveVelocity.
            DriveModeGroup->addButton(OptionDriveMode[i], i);
            content->addWidget(OptionDriveMode[i]);
        }
        content->addStretch(1);
        fraStep[6] = Page(this, Indexed("fraStep", 6), content);
    }
    {
        auto* content = new QVBoxLayout;
        content->addWidget(WrappedLabel(
            QStringLiteral("Congratulations! You have completed the setup wizard for the Halvorant Pro. Click Finish to "
                           "accept these settings or Cancel to abort.")));
        // Its checked state is set in Form_Load on every opening.
        chkSaveSettings = new QCheckBox(QStringLiteral("Save Changes in Halvorant Pro when Wizard closes."));
        chkSaveSettings->setObjectName(QStringLiteral("chkSaveSettings"));
        chkSaveSettings->setToolTip(QStringLiteral("Save parameter changes in Halvorant Pro"));
        content->addWidget(chkSaveSettings);
        content->addStretch(1);
        fraStep[7] = Page(this, Indexed("fraStep", 7), content);
    }
    // Pages are added in step order, so a page's stack index equals its step number. All start
    // disabled, and ShowWizardStep enables only the shown one.
    for (QWidget* page : fraStep) {
        page->setEnabled(false);
        PageArea->addWidget(page);
    }
}

QWidget* frmWizard::BuildDistancePage(int Index, const QString& HeadingText, const QString& Instruction,
                                      const QString& VoltageTip)
{
    auto* content = new QVBoxLayout;
    content->addWidget(Heading(HeadingText));
    content->addWidget(WrappedLabel(Instruction));
    auto* grid = new QGridLayout;
    // Each recording index owns one current and one recorded caption; the timer writes the same
    // text into every current caption.
    LabelActualDistance[Index] = ValueLabel(Indexed("LabelActualDistance", Index));
    LabelRecordedDistance[Index] = ValueLabel(Indexed("LabelRecordedDistance", Index));
    grid->addWidget(new QLabel(QStringLiteral("Current Distance:")), 0, 0);
    grid->addWidget(LabelActualDistance[Index], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Inches")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Recorded Distance:")), 1, 0);
    grid->addWidget(LabelRecordedDistance[Index], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Inches")), 1, 2);
    CommandRecordDistance[Index] = new QPushButton(QStringLiteral("&Record"));
    CommandRecordDistance[Index]->setObjectName(Indexed("CommandRecordDistance", Index));
    CommandRecordDistance[Index]->setFocusPolicy(Qt::TabFocus);
    CommandRecordDistance[Index]->setAutoDefault(false);
    connect(CommandRecordDistance[Index], &QPushButton::clicked, this,
            [this, Index] { CommandRecordDistance_Click(Index); });
    // The Record button spans both reading rows.
    grid->addWidget(CommandRecordDistance[Index], 0, 3, 2, 1);
    grid->setColumnStretch(4, 1);
    content->addLayout(grid);
    content->addWidget(WrappedLabel(QStringLiteral(
        "Enter the desired output voltage level from the Halvorant Pro when at the above distance and then click Next.")));
    auto* row = new QHBoxLayout;
    // The voltage accepts 0 to 10 with at most five characters.
    TextVoltageOutput[Index] =
        EntryBox(Indexed("TextVoltageOutput", Index), 5, QStringLiteral("Voltage Level"), 0, 10);
    TextVoltageOutput[Index]->setToolTip(VoltageTip);
    row->addWidget(TextVoltageOutput[Index]);
    row->addWidget(new QLabel(QStringLiteral("Volts")));
    row->addStretch(1);
    content->addLayout(row);
    content->addStretch(1);
    return Page(this, Indexed("fraStep", 2 + Index), content);
}

QWidget* frmWizard::BuildCoreDistancePage()
{
    auto* content = new QVBoxLayout;
    content->addWidget(Heading(QStringLiteral("Core Distance Calibration")));
    content->addWidget(WrappedLabel(QStringLiteral(
        "Load an empty Core and verify current distance reading below. Once verified, click the Record button.")));
    auto* grid = new QGridLayout;
    // The core page uses the third slot of the shared reading and recording arrays.
    const int i = WizardRules::RecordCore;
    LabelActualDistance[i] = ValueLabel(Indexed("LabelActualDistance", i));
    LabelRecordedDistance[i] = ValueLabel(Indexed("LabelRecordedDistance", i));
    LabelDistToCore = ValueLabel(QStringLiteral("LabelDistToCore"));
    LabelDistToMax = ValueLabel(QStringLiteral("LabelDistToMax"));
    const std::array<std::pair<QString, QLabel*>, 4> rows{{{QStringLiteral("Current Distance:"), LabelActualDistance[i]},
                                                           {QStringLiteral("Recorded Distance:"), LabelRecordedDistance[i]},
                                                           {QStringLiteral("Distance to Core:"), LabelDistToCore},
                                                           {QStringLiteral("Distance to Max:"), LabelDistToMax}}};
    for (int r = 0; r < int(rows.size()); ++r) {
        grid->addWidget(new QLabel(rows[r].first), r, 0);
        grid->addWidget(rows[r].second, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("Inches")), r, 2);
    }
    CommandRecordDistance[i] = new QPushButton(QStringLiteral("&Record"));
    CommandRecordDistance[i]->setObjectName(Indexed("CommandRecordDistance", i));
    CommandRecordDistance[i]->setFocusPolicy(Qt::TabFocus);
    CommandRecordDistance[i]->setAutoDefault(false);
    connect(CommandRecordDistance[i], &QPushButton::clicked, this, [this] { CommandRecordDistance_Click(i); });
    grid->addWidget(CommandRecordDistance[i], 0, 3, 2, 1);

    // The sensor above a core and a full roll, with the four values.
    auto* FrameGraphic = new QGroupBox;
    FrameGraphic->setObjectName(QStringLiteral("FrameGraphic"));
    auto* drawing = new QGridLayout(FrameGraphic);
    const QStringList names{QStringLiteral("Core Dia"), QStringLiteral("Max Dia"), QStringLiteral("To Core"),
                            QStringLiteral("To Max")};
    // Slots 0 to 3 hold core dia, max dia, to core and to max, the order CurrentEntries copies
    // into Entries::Graphic for PlanFinish.
    for (int k = 0; k < int(LabelGraphic.size()); ++k) {
        LabelGraphic[k] = ValueLabel(Indexed("LabelGraphic", k));
        drawing->addWidget(new QLabel(names[k]), k, 0);
        drawing->addWidget(LabelGraphic[k], k, 1);
    }
    grid->addWidget(FrameGraphic, 0, 4, 4, 1);
    content->addLayout(grid);
    content->addStretch(1);
    return Page(this, Indexed("fraStep", 5), content);
}

void frmWizard::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    // Only a show requested by the program resets the wizard. A spontaneous show from the window
    // system, such as restoring a minimized window, keeps the entries.
    if (!Event->spontaneous())
        Form_Load();
}

void frmWizard::Form_Load()
{
    // Resets every entry, recording and caption so a reopened wizard starts blank.
    FinishAllowed = false;
    RecordedTag = {};
    LastReading.reset();
    for (QLabel* label : LabelActualDistance)
        label->setText(WizardRules::NoReading);
    for (QLabel* label : LabelRecordedDistance)
        label->setText(WizardRules::NoReading);
    for (QLabel* label : LabelGraphic)
        label->setText(WizardRules::NoReading);
    LabelDistToCore->setText(WizardRules::NoReading);
    LabelDistToMax->setText(WizardRules::NoReading);
    for (QButtonGroup* group : {HalvoModeGroup, DriveModeGroup}) {
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // dropped while the options are cleared and then restored.
        group->setExclusive(false);
        for (QAbstractButton* option : group->buttons())
            option->setChecked(false);
        group->setExclusive(true);
    }
    for (QLineEdit* box : {TextVoltageOutput[0], TextVoltageOutput[1], TextCoreDia, TextMaxDia})
        box->clear();
    chkSaveSettings->setChecked(true);
    for (QWidget* page : fraStep)
        page->setEnabled(false);
    ShowWizardStep(WizardRules::FirstStep);
    // Taken after showing the welcome page, which writes nothing, so these are the unit's ranges
    // before the mode page sets presets; Cancel writes them back.
    SavedMinRange = Halvo.ParamValue(UnitParams::ParamMinRange);
    SavedMaxRange = Halvo.ParamValue(UnitParams::ParamMaxRange);
    TimerUpdate->start();
}

void frmWizard::cmdNav_Click(int Index)
{
    // Events keep running while writes wait for the write slot, so a click then is dropped, and a
    // second write sequence can never start.
    if (Writes->IsBusy())
        return;
    switch (Index) {
    case NavHelp:
        if (HelpFile)
            HelpFile->HHDisplayTopicID(this, HelpContext);
        return;
    case NavCancel: {
        const int answer = Global::ShowMessageBox(QStringLiteral("Are you sure?"), MsgBox::YesNo | MsgBox::Question,
                                                  QStringLiteral("Cancel?"));
        if (answer != MsgBox::Yes)
            return;
        {
            // Restores both ranges that entering the mode page set to presets. The scope keeps
            // done() and the buttons blocked until the writes finish, and only then does the
            // window close.
            BusyGuard::Scope busy(*Writes);
            Halvo.SetParamValue(UnitParams::ParamMinRange, SavedMinRange);
            Halvo.SetParamValue(UnitParams::ParamMaxRange, SavedMaxRange);
        }
        CloseWindow(QDialog::Rejected);
        return;
    }
    default:
        break;
    }
    // Alt+key clicks without the focus leaving the box: check it first.
    if (!Validator->ValidateFocused())
        return;
    // Taken after the focused box has been validated and reformatted, so the rules see accepted
    // texts.
    const WizardRules::Entries entered = CurrentEntries();
    if (Index == NavBack) {
        if (CurrentStep == WizardRules::FirstStep)
            return;
        // Going back from the core page discards its recording, so entering that page again needs
        // a new core reading.
        if (CurrentStep == 5)
            ClearCoreRecording();
        ShowWizardStep(WizardRules::BackStep(CurrentStep, entered));
    } else if (Index == NavNext) {
        if (CurrentStep == WizardRules::LastStep || !ValidateStep(CurrentStep))
            return;
        if (CurrentStep == 4) {
            // Leaving the diameter page copies the accepted diameters into graphic slots 0 and 1.
            // The snapshot was taken before this, but NextStep reads only the mode.
            LabelGraphic[0]->setText(TextCoreDia->text());
            LabelGraphic[1]->setText(TextMaxDia->text());
        }
        ShowWizardStep(WizardRules::NextStep(CurrentStep, entered));
    } else if (Index == NavFinish) {
        // Set only while the finish page is shown.
        if (!FinishAllowed)
            return;
        const auto values = WizardRules::PlanFinish(Halvo, entered);
        // The page checks leave every planned entry present; if one were missing, Finish would
        // stop here without writing.
        Q_ASSERT(values);
        if (!values)
            return;
        {
            // All finish writes run inside one busy scope, and the window closes accepted only
            // after they finish.
            BusyGuard::Scope busy(*Writes);
            WizardRules::WriteFinish(Halvo, *values);
        }
        CloseWindow(QDialog::Accepted);
    }
}

void frmWizard::CommandRecordDistance_Click(int Index)
{
    // No reading has been taken since the window opened: nothing to record.
    if (!LastReading || !Validator->ValidateFocused())
        return;
    // The timer sets this caption and LastReading in the same tick, so the recorded text shown and
    // the raw value stored agree.
    LabelRecordedDistance[Index]->setText(LabelActualDistance[Index]->text());
    RecordedTag[Index] = LastReading;
    if (Index != WizardRules::RecordCore) {
        // For Far and Near, the next entry is the voltage for the distance just recorded.
        TextVoltageOutput[Index]->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The core recording becomes the distance to core, and the distance to max follows from the
    // diameter texts. When a text is no number, NoReading is shown, which the core page's check
    // then rejects.
    LabelDistToCore->setText(LabelRecordedDistance[Index]->text());
    const QString toMax = WizardRules::DistanceToMax(LabelDistToCore->text(), TextCoreDia->text(), TextMaxDia->text());
    LabelDistToMax->setText(toMax.isEmpty() ? WizardRules::NoReading : toMax);
    // Mirrors both distances into the graphic, from where PlanFinish takes them as Far and Near
    // Distance.
    LabelGraphic[2]->setText(LabelDistToCore->text());
    LabelGraphic[3]->setText(LabelDistToMax->text());
}

void frmWizard::TimerUpdate_Timer()
{
    // Polls the model on every tick whichever page is shown; LastReading keeps the raw value for
    // Record.
    const qint32 raw = Halvo.ParamValue(UnitParams::ParamActualDistance);
    LastReading = raw;
    const QString caption =
        WizardRules::ReadingText(raw, Halvo.ParamDecimalPlaces(UnitParams::ParamActualDistance));
    for (QLabel* label : LabelActualDistance)
        label->setText(caption);
}

bool frmWizard::ValidateStep(int Step)
{
    // On a failing check, shows that check's message and keeps the current page.
    const QString message = WizardRules::ValidateStep(Step, CurrentEntries());
    if (message.isEmpty())
        return true;
    Global::ShowMessageBox(message, MsgBox::OkOnly | MsgBox::Exclamation);
    return false;
}

void frmWizard::ShowWizardStep(int nStep)
{
    // Cleared first and set again only for the finish page, so Finish is off on every other page.
    FinishAllowed = false;
    // Every entry to the mode page, forward from the welcome page or back from a later page,
    // resets the range parameters to presets. That is why Cancel restores the values saved at
    // load.
    if (nStep == 1) {
        BusyGuard::Scope busy(*Writes);
        WizardRules::PresetRanges(Halvo);
    }
    if (nStep == WizardRules::LastStep)
        FinishAllowed = true;
    // CurrentStep still holds the previous page here; UpdateNavButtons moves it on to nStep.
    fraStep[CurrentStep]->setEnabled(false);
    PageArea->setCurrentIndex(nStep);
    fraStep[nStep]->setEnabled(true);
    UpdateNavButtons(nStep);
}

void frmWizard::UpdateNavButtons(int nStep)
{
    CurrentStep = nStep;
    const WizardRules::NavButtons states = WizardRules::NavButtonStates(nStep);
    cmdNav[NavBack]->setEnabled(states.Back);
    cmdNav[NavNext]->setEnabled(states.Next);
    // Finish follows FinishAllowed, which is true on exactly the page where states.Finish is.
    cmdNav[NavFinish]->setEnabled(FinishAllowed);
    cmdNav[NavHelp]->setEnabled(true);
    cmdNav[NavCancel]->setEnabled(true);
}

void frmWizard::ClearCoreRecording()
{
    // Diameter slots 0 and 1 are left as they are, since they come from the diameter page.
    RecordedTag[WizardRules::RecordCore].reset();
    for (QLabel* label : {LabelRecordedDistance[WizardRules::RecordCore], LabelDistToCore, LabelDistToMax,
                          LabelGraphic[2], LabelGraphic[3]})
        label->setText(WizardRules::NoReading);
}

WizardRules::Entries frmWizard::CurrentEntries() const
{
    // Builds a fresh snapshot on each call, so the rules never touch the widgets.
    WizardRules::Entries entered;
    entered.HalvoMode = HalvoModeGroup->checkedId();
    entered.DriveMode = DriveModeGroup->checkedId();
    entered.Recorded = RecordedTag;
    entered.VoltageOutput = {TextVoltageOutput[0]->text(), TextVoltageOutput[1]->text()};
    entered.CoreDia = TextCoreDia->text();
    entered.MaxDia = TextMaxDia->text();
    // The caption, NoReading included, stands in for the distance to max that the core page check
    // parses.
    entered.DistToMax = LabelDistToMax->text();
    for (int k = 0; k < int(LabelGraphic.size()); ++k)
        entered.Graphic[k] = LabelGraphic[k]->text();
    entered.SaveSettings = chkSaveSettings->isChecked();
    return entered;
}

void frmWizard::CloseWindow(int Result)
{
    // Stops polling before the dialog ends, whichever way it closes.
    TimerUpdate->stop();
    QDialog::done(Result);
}

void frmWizard::done(int Result)
{
    // A close requested while writes are still waiting is ignored, so the window stays open until
    // they finish.
    if (Writes->IsBusy())
        return;
    CloseWindow(Result);
}

void frmWizard::reject()
{
    // Escape and the title-bar close both call reject(), so they go through the Cancel
    // confirmation and the range restore.
    cmdNav_Click(NavCancel);
}
