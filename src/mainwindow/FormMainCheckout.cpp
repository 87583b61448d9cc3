// The Checkout tab's place in the main window, the About box's way of adding
// it, and the value entry dialog opened from the parameter list.
#include "FormMain.h"

#include "BasicTabWidget.h"
#include "CheckoutTab.h"
#include "ClassHalvo.h"
#include "FormEdit.h"
#include "UnitParams.h"

#include <QFrame>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

const QString CheckoutKey = QStringLiteral("Checkout");

} // namespace

void FormMain::CreateCheckoutTab()
{
    Q_ASSERT(Halvo && !Checkout);
    Checkout = new CheckoutTab(*Halvo, TabFrame(TabCheckout));
    auto* layout = new QVBoxLayout(TabFrame(TabCheckout));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Checkout);
}

// Added from the About box: no access key, and it stays for the rest of the run.
void FormMain::AddCheckoutTab()
{
    if (TabIndexOfKey(CheckoutKey) >= 0)
        return;
    const int position = TabStrip1->addTab(CheckoutKey);
    TabStrip1->setTabData(position, CheckoutKey);
}

void FormMain::UpdateCheckoutIndicators()
{
    // The Basic tab's Manual Output box follows the levels chosen here.
    if (BasicTab)
        BasicTab->UpdateValueBox(BasicTabWidget::ManualOutputBox);
    if (Checkout)
        Checkout->UpdateDisplay();
}

// Entering the tab puts the unit into distance operation.
void FormMain::SelectCheckoutDistanceOption()
{
    if (Checkout)
        Checkout->SelectAnalogOption(CheckoutTab::DistanceOption);
}

void FormMain::ShowFormEdit(int Tag, const QString& CellText)
{
    FormEdit::EditValue(this, *Halvo, Tag, CellText, [this](int ParamTag, const QString& Text) {
        return ValidateAndWriteTextBoxVal(ParamTag, Text);
    });
}
