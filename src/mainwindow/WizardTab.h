#pragma once

#include "MainTab.h"

#include <QWidget>

class QLabel;
class QPushButton;

// The Wizard tab: what the wizard is for and the button that starts it,
// usable only online.
class WizardTab : public QWidget, public MainTab
{
    Q_OBJECT
public:
    explicit WizardTab(QWidget* Parent = nullptr);

    void SetOnline(bool Online);

    void Refresh() override {}

Q_SIGNALS:
    void cmdStartWizard_Click();

private:
    QLabel* lblWizDesc = nullptr;
    QPushButton* cmdStartWizard = nullptr;
};
