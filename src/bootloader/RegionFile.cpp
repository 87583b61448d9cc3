/*
 * Reads and writes the region-file line format. ParseLine takes the address and sixteen bytes from
 * fixed columns, FormatLine builds the same layout through HexPad, and IsBlank lets readers skip
 * empty lines. PathOf creates the work folder before it returns a path in it.
 */
#include "RegionFile.h"

#include <QDir>

namespace RegionFile {

QString HexPad(qint64 Value, int Width)
{
    return QString::number(Value, 16).toUpper().rightJustified(Width, QLatin1Char('0'));
}

bool ParseLine(QByteArrayView Line, quint32& Address, LineBytes& Bytes)
{
    // The value is 54: six address digits, then a separator and two digits per byte. Byte i sits
    // at columns 7+3i and 8+3i, so byte 15 ends at column 53.
    constexpr int MinLength = 6 + 3 * BytesPerLine;
    if (Line.size() < MinLength)
        return false;
    quint32 Value = 0;
    for (int k = 0; k < 6; ++k) {
        const int d = HexDigitValue(Line.at(k));
        if (d < 0)
            return false;
        Value = Value * 16 + quint32(d);
    }
    for (int i = 0; i < BytesPerLine; ++i) {
        const int Hi = HexDigitValue(Line.at(7 + 3 * i));
        const int Lo = HexDigitValue(Line.at(8 + 3 * i));
        if (Hi < 0 || Lo < 0)
            return false;
        Bytes[size_t(i)] = quint8(Hi * 16 + Lo);
    }
    Address = Value;
    return true;
}

QByteArray FormatLine(quint32 Address, const LineBytes& Bytes)
{
    QString Text = HexPad(Address, 6);
    for (const quint8 b : Bytes)
        Text += QLatin1Char(' ') + HexPad(b, 2);
    return Text.toLatin1();
}

bool IsBlank(QByteArrayView Line)
{
    for (const char c : Line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

}

QString RegionFileSet::PathOf(const QString& Name) const
{
    QDir().mkpath(Folder);
    return QDir(Folder).filePath(Name);
}
