/*
 * Builds the Wizard tab: a wrapped description above a centred start button, with stretch below so
 * both stay at the top. A click is passed on as the tab's own signal, for whatever connects to it.
 */
#include "WizardTab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

WizardTab::WizardTab(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("WizardTab"));
    auto* layout = new QVBoxLayout(this);
    lblWizDesc = new QLabel(QStringLiteral("A Wizard has been provided to assist users in setting up the Halvorant Pro. "
                                           "Click the 'Start Wizard' button below to begin. You must be online to "
                                           "run the wizard."),
                            this);
    lblWizDesc->setObjectName(QStringLiteral("lblWizDesc"));
    lblWizDesc->setWordWrap(true);
    cmdStartWizard = new QPushButton(QStringLiteral("Start Wizard"), this);
    cmdStartWizard->setObjectName(QStringLiteral("cmdStartWizard"));
    layout->addWidget(lblWizDesc);
    layout->addWidget(cmdStartWizard, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    connect(cmdStartWizard, &QPushButton::clicked, this, &WizardTab::cmdStartWizard_Click);
}

void WizardTab::SetOnline(bool Online)
{
    // Disabled offline, so the button cannot emit the click signal then. Like any widget, it is
    // enabled until this is first called.
    cmdStartWizard->setEnabled(Online);
}
