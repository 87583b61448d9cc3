#pragma once

// The connection session's state, shared by the connection controller, the
// model's connection context and the communications dialog.
struct ConnectionState
{
    int CommPort = 1;        // 1..255
    int BaudRate = 4;        // baud index 0..4
    int ParityStop = 1;      // parity/stop index 0..3
    int ModbusAddress = 1;   // 1..247
    int AddressingMode = 0;  // parameter p lives in register p - AddressingMode (0 or 1)
    int TimeoutCount = 0;    // failed continuous reads by time-out, stops at 32767
    int CrcErrorCount = 0;   // failed continuous reads by CRC error, stops at 32767
    bool WriteOnConnect = false;     // send the whole set once the probe is answered
};

// The line settings the communications dialog hands back on OK; the window
// that opened it applies them to the session.
struct LineSettings
{
    int CommPort = 1;
    int ModbusAddress = 1;
    int BaudRate = 4;
    int ParityStop = 1;
};
