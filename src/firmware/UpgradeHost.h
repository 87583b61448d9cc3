#pragma once

#include <QString>

class ClassHalvo;

// What the firmware upgrade needs of the main window: its Modbus connection
// (to put the unit into the boot loader), its model (to write the command),
// its port settings (to reach the boot loader on the same line) and where the
// shipped image lies. The main window implements it; tests implement it over
// the real connection controller and the simulated unit.
class UpgradeHost
{
public:
    virtual ~UpgradeHost() = default;

    // Opens the Modbus connection without the read-or-write question.
    virtual void GoOnline() = 0;
    // Stops the continuous read and closes; harmless when already offline.
    virtual void GoOffline() = 0;
    // The connection's state: a parameter write in flight, the continuous
    // read running, the port open.
    virtual bool IsWriteInFlight() const = 0;
    virtual bool IsCycleRunning() const = 0;
    virtual bool IsOpen() const = 0;

    virtual ClassHalvo& Halvo() = 0;
    // Serial port number 1..255 and baud index 0..4 of the connection.
    virtual int CommPort() const = 0;
    virtual int BaudRate() const = 0;
    // Full path of the shipped image (Firmware/K40718.hex in the program folder).
    virtual QString FirmwareImagePath() const = 0;
};
