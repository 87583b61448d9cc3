/*
 * Translates the stored line-setting indexes into rates, texts, per-baud timings and the Modbus
 * control's settings, and the control's error codes into texts. Each lookup range-checks its index
 * before reading a table.
 */
#include "CommSettings.h"

#include "Mbaxp1.h"

#include <QHash>

namespace CommSettings {

namespace {

// Keeps the timing tables from being read out of bounds. Example: index 7 or −1 reads row 4,
// giving a 100 ms timeout and a 200 ms cycle.
int RowOf(int BaudIndex)
{
    return (BaudIndex >= 0 && BaudIndex <= LastBaudIndex) ? BaudIndex : LastBaudIndex;
}

}

int BitsPerSecond(int BaudIndex)
{
    return (BaudIndex >= 0 && BaudIndex <= LastBaudIndex) ? BaudRateTable[BaudIndex] : 0;
}

QString BaudRateString(int BaudIndex)
{
    const int Bits = BitsPerSecond(BaudIndex);
    // An index outside the table gives an empty string, not "0".
    return Bits != 0 ? QString::number(Bits) : QString();
}

QString ParityStopString(int ParityStopIndex)
{
    return (ParityStopIndex >= 0 && ParityStopIndex <= LastParityStopIndex)
        ? QString::fromLatin1(ParityStopTable[ParityStopIndex])
        : QString();
}

int TimeoutFor(int BaudIndex)
{
    return TimeoutTable[RowOf(BaudIndex)];
}

int CycleTimeFor(int BaudIndex)
{
    return CycleTimeTable[RowOf(BaudIndex)];
}

void SetMbaxp1CommProperties(Mbaxp1& Control, int PortCode, int BaudRateCode, int ParityStopCode, int Timeout)
{
    // Baud indexes 0 to 3 map to control codes 3, 4, 5 and 7; anything else, index 4 included,
    // gets code 8. Mbaxp1 reads codes 3, 4, 5, 7 and 8 as 2400, 4800, 9600, 19200 and 38400 bit/s.
    static constexpr qint32 BaudCodes[4] = {3, 4, 5, 7};
    Control.SetSerialPort(PortCode);
    Control.SetPortOptionB(1);
    Control.SetPortOptionA(0);
    Control.SetBaudCode(BaudRateCode >= 0 && BaudRateCode <= 3 ? BaudCodes[BaudRateCode] : 8);
    // Parity/stop indexes 0 to 3 (N1, N2, E1, O1) become the control's parity code (0 none, 2
    // even, 1 odd) and stop code (0 one bit, 1 two), as Mbaxp1's OpenConnection reads them. Any
    // other index falls to odd parity with one stop bit.
    switch (ParityStopCode) {
    case 0:
        Control.SetParityCode(0);
        Control.SetStopBitsCode(0);
        break;
    case 1:
        Control.SetParityCode(0);
        Control.SetStopBitsCode(1);
        break;
    case 2:
        Control.SetParityCode(2);
        Control.SetStopBitsCode(0);
        break;
    default:
        Control.SetParityCode(1);
        Control.SetStopBitsCode(0);
        break;
    }
    // A Timeout of 0 means the per-baud default. Example: baud index 2 gives 350 ms.
    Control.SetResponseTimeout(Timeout != 0 ? Timeout : TimeoutFor(BaudRateCode));
}

QString MbaxpErrorDesc(int ErrorCode)
{
    static const QHash<int, QString> Texts = {
        {0, QStringLiteral("No Error")},
        {1, QStringLiteral("Illegal Function")},
        {2, QStringLiteral("Illegal Data Address")},
        {3, QStringLiteral("Slave Device Failure")},
        {4, QStringLiteral("Acknowledge")},
        {5, QStringLiteral("Slave Device Busy")},
        {6, QStringLiteral("Negative Acknowledge")},
        {7, QStringLiteral("Memory Parity Error")},
        {10, QStringLiteral("Timeout")},
        {11, QStringLiteral("CRC Error")},
        {12, QStringLiteral("Not the expected response received")},
        {13, QStringLiteral("Expected amount of bytes not received")},
        {14, QStringLiteral("Write error")},
        {15, QStringLiteral("Read Error")},
        {20, QStringLiteral("Handle Error")},
        {21, QStringLiteral("Reserved")},
        {22, QStringLiteral("Index Error")},
        {23, QStringLiteral("Data Not initialized")},
        {30, QStringLiteral("WSA Startup error")},
        {31, QStringLiteral("TCP/IP Conection failed")},
        {32, QStringLiteral("Set IP Address error")},
        {40, QStringLiteral("Set timeout error")},
        {41, QStringLiteral("Set connection error")},
        {42, QStringLiteral("Set baud rate error")},
        {43, QStringLiteral("Set parity error")},
        {44, QStringLiteral("Set stop bits error")},
        {45, QStringLiteral("Set data bits error")},
        {46, QStringLiteral("Set protocol mode error")},
        {47, QStringLiteral("The com port could not be opened.  The port does not exist or is in use by another application.")},
        {48, QStringLiteral("Connection already open")},
    };
    // Codes without an entry give an empty string.
    return Texts.value(ErrorCode);
}

}
