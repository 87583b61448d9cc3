#pragma once

#include "UpgradeHost.h"

class FormMain;

// The firmware window's way to the main window's connection, model and port.
class MainUpgradeHost : public UpgradeHost
{
public:
    explicit MainUpgradeHost(FormMain& Owner) : Main(Owner) {}

    void GoOnline() override;
    void GoOffline() override;
    bool IsBusy(int Handle) const override;
    bool IsOpen() const override;
    ClassHalvo& Halvo() override;
    int CommPort() const override;
    int BaudRate() const override;
    QString FirmwareImagePath() const override;

private:
    FormMain& Main;
};
