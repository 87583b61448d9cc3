#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Region files: one text file per memory region of the unit, sixteen bytes to
// a line ("AAAAAA BB BB ... BB"), kept in the firmware work folder.
namespace RegionFile {

constexpr int BytesPerLine = 16;
using LineBytes = std::array<quint8, BytesPerLine>;

// Upper-case hexadecimal digits of Value, "0"-padded in front to Width.
QString HexPad(qint64 Value, int Width);

// The address and the sixteen bytes of a line, taken from the columns the
// format gives (either letter case); false for a short or non-hex line.
bool ParseLine(QByteArrayView Line, quint32& Address, LineBytes& Bytes);

// A line without the trailing blank, as the device read writes it.
QByteArray FormatLine(quint32 Address, const LineBytes& Bytes);

// True for a line that holds nothing but blanks and tabs; such lines carry no
// data and are passed over by every reader.
bool IsBlank(QByteArrayView Line);

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

constexpr bool IsHexDigit(char c)
{
    return HexDigitValue(c) >= 0;
}

// Upper-case digits, for writers that format without QString.
inline constexpr char UpperHexDigits[] = "0123456789ABCDEF";
}

// Where the four region files and the error file live.
struct RegionFileSet
{
    QString Folder;
    QString ProgMemFile = QStringLiteral("PROGMEM.MCP");
    QString EeDataFile = QStringLiteral("EEDATA.MCP");
    QString UserIdFile = QStringLiteral("USERID.MCP");
    QString ConfigFile = QStringLiteral("CONFIG.MCP");
    QString ErrorFile = QStringLiteral("ERROR.MCP");

    // Full path of a region file; creates the folder on demand.
    QString PathOf(const QString& Name) const;
};
