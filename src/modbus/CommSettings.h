#pragma once

#include <QString>

class Mbaxp1;

// The per-baud tables and the translation of the program's connection settings
// into the Modbus control's settings and of its error codes into texts.
namespace CommSettings {

inline constexpr int TimeoutTable[5] = {1200, 600, 350, 200, 100};
inline constexpr int CycleTimeTable[5] = {1500, 700, 500, 300, 200};

// Indexes outside 0..4 use the row of index 4.
int TimeoutFor(int BaudIndex);
int CycleTimeFor(int BaudIndex);

void SetMbaxp1CommProperties(Mbaxp1& Control, int PortCode, int BaudRateCode, int ParityStopCode, int Timeout = 0);
QString MbaxpErrorDesc(int ErrorCode);

}
