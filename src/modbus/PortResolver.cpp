/*
 * Maps a port number to a device path. A value stored under the settings key "Ports/<n>" wins.
 * Otherwise the available serial ports of the three known families are sorted by family and then
 * by trailing number, and the n-th one (counting from 1) is taken. Numbers outside 1..255, or past
 * the end of the sorted list, give an empty string.
 */
#include "PortResolver.h"

#include <QSerialPortInfo>
#include <QSettings>

#include <algorithm>

namespace PortResolver {

namespace {

// Gives the sort rank of a port family; -1 drops a port from the list entirely.
int FamilyRank(const QString& Name)
{
    if (Name.startsWith(QLatin1String("ttyUSB")))
        return 0;
    if (Name.startsWith(QLatin1String("ttyACM")))
        return 1;
    if (Name.startsWith(QLatin1String("ttyS")))
        return 2;
    return -1;
}

// ttyS10 after ttyS9.
int NumberOf(const QString& Name)
{
    // Walks back over the trailing digits; a name with none gives toInt of an empty string, which
    // is 0.
    qsizetype Start = Name.size();
    while (Start > 0 && Name.at(Start - 1).isDigit())
        --Start;
    return Name.mid(Start).toInt();
}

}

QString DevicePath(int CommPort)
{
    if (CommPort < 1 || CommPort > 255)
        return {};

    QSettings Store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
    const QString Mapped = Store.value(PortsSection + QLatin1Char('/') + QString::number(CommPort)).toString();
    if (!Mapped.isEmpty())
        return Mapped;

    QList<QSerialPortInfo> Ports;
    for (const QSerialPortInfo& Info : QSerialPortInfo::availablePorts()) {
        if (FamilyRank(Info.portName()) >= 0)
            Ports.append(Info);
    }
    // Example: ttyS0, ttyUSB1, ttyACM0 and ttyUSB0 sort to ttyUSB0, ttyUSB1, ttyACM0, ttyS0, so
    // port 3 is ttyACM0.
    std::sort(Ports.begin(), Ports.end(), [](const QSerialPortInfo& A, const QSerialPortInfo& B) {
        const int RankA = FamilyRank(A.portName());
        const int RankB = FamilyRank(B.portName());
        if (RankA != RankB)
            return RankA < RankB;
        return NumberOf(A.portName()) < NumberOf(B.portName());
    });
    if (CommPort > Ports.size())
        return {};
    return Ports.at(CommPort - 1).systemLocation();
}

}
