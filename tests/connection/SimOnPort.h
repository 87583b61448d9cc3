#pragma once

#include "SimUnit.h"

#include <QSettings>
#include <QString>

// A simulated unit on a fresh pty, reachable as serial port number Port
// through the settings key the port resolver reads.
class SimOnPort
{
public:
    explicit SimOnPort(int Port = 1)
    {
        QString Error;
        Started = Sim.Start(QString(), &Error);
        QSettings Store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
        Store.setValue(QStringLiteral("Ports/%1").arg(Port), Sim.DevicePath());
    }

    SimUnit Sim;
    bool Started = false;
};
