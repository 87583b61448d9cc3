// The Advanced tab's list and its in-place editors, the Distance tab, the
// refresh of the visible tab and the tab switching.
#include "FormMain.h"

#include "AdvancedTab.h"
#include "ClassHalvo.h"
#include "DistanceTab.h"
#include "FormEdit.h"
#include "Global.h"
#include "InPlaceEditors.h"
#include "TextBoxFunctions.h"
#include "UnitParams.h"
#include "ValueCommitRules.h"

#include <QFrame>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Drop-downs are short lists; a presets row with far-apart limits cannot make one huge.
constexpr int MostChoices = 64;

// Help context of each tab by its key; the Checkout tab keeps the one before.
struct TabHelp
{
    const char* Key;
    int Tab;
    int HelpContext;
};

const TabHelp TabHelps[] = {
    {"Basic", FormMain::TabBasic, 1020},       {"Advanced", FormMain::TabAdvanced, 1030},
    {"Wizard", FormMain::TabWizard, 1040},     {"Distance", FormMain::TabDistance, 1050},
    {"Checkout", FormMain::TabCheckout, 0},
};

QWidget* FillFrame(QFrame* Frame, QWidget* Content)
{
    auto* layout = new QVBoxLayout(Frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Content);
    return Content;
}

} // namespace

void FormMain::CreateInPlaceEditors()
{
    InPlaceEditors::Hooks hooks;
    hooks.Commit = [this](int Tag, const QString& Text) { return ValidateAndWriteTextBoxVal(Tag, Text); };
    hooks.CommitChoice = [this](int Tag, qint32 Value) { Combo1_Commit(Tag, Value); };
    hooks.Text1LostFocus = [this] {
        UpdateStatusDisplay();
        PositionRelayMarkers();
    };
    Editors = new InPlaceEditors(this, std::move(hooks));
    Text1 = Editors->Text1;
    Combo1 = Editors->Combo1;
}

// The first window needs only the Basic tab, so the others are built when
// first shown; the parameter list then starts with the "All" view.
void FormMain::EnsureTabBuilt(int Tab)
{
    if (Tab == TabAdvanced && !Advanced) {
        Advanced = new AdvancedTab(TabFrame(TabAdvanced));
        FillFrame(TabFrame(TabAdvanced), Advanced);
        connect(Advanced, &AdvancedTab::ViewRequested, this, &FormMain::OptionViewParameters_Click);
        connect(Advanced, &AdvancedTab::ValueCellDoubleClicked, this, &FormMain::ListView1_DblClick);
        Advanced->Fill(*Halvo, 0);
    } else if (Tab == TabDistance && !Distance) {
        Distance = new DistanceTab(TabFrame(TabDistance));
        FillFrame(TabFrame(TabDistance), Distance);
    } else if (Tab == TabCheckout && !Checkout) {
        CreateCheckoutTab();
    }
}

void FormMain::OptionViewParameters_Click(int Index)
{
    if (Advanced)
        Advanced->Fill(*Halvo, Index);
    UpdateStatusDisplay();
}

void FormMain::OpenText1(int Tag, const QRect& Rect, const QString& Text, const QString& Typed, QWidget* Origin)
{
    Editors->OpenText1(Tag, Rect, Text, Typed, Origin);
}

bool FormMain::ValidateAndWriteTextBoxVal(int Tag, const QString& Text, QLineEdit* Box)
{
    const ValueCommitRules::CommitResult result = ValueCommitRules(*Halvo).ValidateAndWriteTextBoxVal(Tag, Text);
    if (!result.Written) {
        Global::ShowMessageBox(result.Message);
        if (Box)
            TextBoxFunctions::SelectAllText(Box);
        return false;
    }
    // A list not built yet shows the model's values once it is.
    for (const ValueCommitRules::CellUpdate& cell : result.Cells) {
        if (Advanced)
            Advanced->SetValueCell(cell.Tag, cell.Text);
    }
    return true;
}

void FormMain::Combo1_Commit(int Tag, qint32 Value)
{
    Halvo->SetParamValue(Tag, Value);
    // The model's own value: the write is ignored when it cannot be sent.
    Advanced->SetValueCell(Tag, Halvo->FormatRaw(Halvo->ParamValue(Tag), Tag));
}

bool FormMain::LeaveEditors()
{
    return !Editors || Editors->LeaveEditors();
}

void FormMain::ListView1_DblClick(int Tag, QTreeWidgetItem* Row)
{
    if (Halvo->ParamReadOnly(Tag))
        return;
    const QString cellText = Row->text(AdvancedTab::ColumnValue);
    if (FormEdit::IsVoltageParameter(Tag)) {
        ShowFormEdit(Tag, cellText);
        return;
    }
    const QRect cell = Advanced->ValueCellRect(Row, this);
    Advanced->NoteFirstVisibleRow();
    const int units = Halvo->ParamUnits(Tag);
    if (!UnitParams::IsUnitDropDownCode(units)) {
        Editors->OpenText1(Tag, cell.adjusted(0, 0, 0, -1), cellText, QString(), Advanced->ListView1);
        return;
    }
    QVector<InPlaceEditors::Choice> choices;
    for (qint64 value = Halvo->ParamMin(Tag); value <= Halvo->ParamMax(Tag) && choices.size() < MostChoices; ++value)
        choices.append({Halvo->ParamLookUp(units, static_cast<qint32>(value)), static_cast<qint32>(value)});
    Editors->OpenCombo1(Tag, cell, choices, Halvo->ParamValue(Tag), Advanced->ListView1);
}

void FormMain::UpdateStatusDisplay()
{
    switch (CurrentTab) {
    case TabBasic:
        UpdateBasicValueBoxes();
        break;
    case TabAdvanced:
        // Another row at the top: an open edit is dropped.
        if (Advanced->RefreshValues(*Halvo))
            Editors->CloseEditors();
        break;
    case TabDistance:
        Distance->UpdateDisplay(*Halvo);
        break;
    case TabCheckout:
        UpdateCheckoutIndicators();
        break;
    default:
        break;
    }
}

void FormMain::TabStrip1_Click(int Position)
{
    const QString key = TabStrip1->tabData(Position).toString();
    const auto help = std::find_if(std::begin(TabHelps), std::end(TabHelps),
                                   [&key](const TabHelp& Entry) { return key == QLatin1String(Entry.Key); });
    if (help == std::end(TabHelps) || help->Tab == CurrentTab)
        return;
    const auto showOnStrip = [this](int Index) {
        if (TabStrip1->currentIndex() != Index) {
            const QSignalBlocker blocker(TabStrip1);
            TabStrip1->setCurrentIndex(Index);
        }
    };
    // The strip takes no focus, so an open editor is left here; until its value
    // is in, and for good when it is refused, the strip shows the old tab.
    const auto shown = std::find_if(std::begin(TabHelps), std::end(TabHelps),
                                    [this](const TabHelp& Entry) { return Entry.Tab == CurrentTab; });
    showOnStrip(TabIndexOfKey(QLatin1String(shown->Key)));
    if (!LeaveEditors())
        return;
    showOnStrip(Position);
    const int k = help->Tab;
    EnsureTabBuilt(k);
    TabFrame(CurrentTab)->hide();
    TabFrame(k)->show();
    if (k != TabCheckout)
        HelpContextID = help->HelpContext;
    CurrentTab = k;
    Form_Resize();
    if (k == TabBasic)
        Timer1->start();
    else
        Timer1->stop();
    if (k == TabCheckout)
        SelectCheckoutDistanceOption();
    ApplyModeLayout();
    UpdateStatusDisplay();
}
