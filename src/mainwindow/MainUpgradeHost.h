#pragma once

#include "UpgradeHost.h"

#include <functional>

class ConnectionSession;

// The firmware window's way to the main window's connection, model and port.
class MainUpgradeHost : public UpgradeHost
{
public:
    // GoOnline and GoOffline are the main window's own, which also set its
    // toolbar and status line.
    MainUpgradeHost(ConnectionSession& Session, ClassHalvo& Halvo, std::function<void()> GoOnline,
                    std::function<void()> GoOffline)
        : Connection(Session), Model(Halvo), Online(std::move(GoOnline)), Offline(std::move(GoOffline))
    {
    }

    void GoOnline() override;
    void GoOffline() override;
    bool IsWriteInFlight() const override;
    bool IsCycleRunning() const override;
    bool IsOpen() const override;
    ClassHalvo& Halvo() override;
    int CommPort() const override;
    int BaudRate() const override;
    QString FirmwareImagePath() const override;

private:
    ConnectionSession& Connection;
    ClassHalvo& Model;
    std::function<void()> Online;
    std::function<void()> Offline;
};
