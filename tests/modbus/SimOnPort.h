#pragma once

#include "OnlineRig.h"
#include "SimUnit.h"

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
        MapPort(Port, Sim.DevicePath());
    }

    SimUnit Sim;
    bool Started = false;
};
