#pragma once

#include <QString>

class Mbaxp1;

// The line settings by index (baud 0..4, parity/stop 0..3, as the unit and the
// stored settings number them), their per-baud tables, and the translation of
// the program's connection settings into the Modbus control's settings and of
// its error codes into texts.
namespace CommSettings {

inline constexpr int BaudRateTable[5] = {2400, 4800, 9600, 19200, 38400};  // bit/s
inline constexpr const char* ParityStopTable[4] = {"N1", "N2", "E1", "O1"};
inline constexpr int LastBaudIndex = 4;
inline constexpr int LastParityStopIndex = 3;

inline constexpr int TimeoutTable[5] = {1200, 600, 350, 200, 100};
inline constexpr int CycleTimeTable[5] = {1500, 700, 500, 300, 200};

// Outside the tables: 0 bit/s and empty texts.
int BitsPerSecond(int BaudIndex);
QString BaudRateString(int BaudIndex);
QString ParityStopString(int ParityStopIndex);

// Indexes outside 0..4 use the row of index 4.
int TimeoutFor(int BaudIndex);
int CycleTimeFor(int BaudIndex);

void SetMbaxp1CommProperties(Mbaxp1& Control, int PortCode, int BaudRateCode, int ParityStopCode, int Timeout = 0);
QString MbaxpErrorDesc(int ErrorCode);

}
