/*
 * Loads parameter definitions and unit texts from a SQLite presets database, then serves
 * per-parameter reads and the single-value write path. Loading builds the rows and unit tables in
 * locals and assigns them to Params and LookUp only after every check has passed, so a failed load
 * leaves the model as it was. Getters go through Param, which answers an unknown tag with an empty
 * row; setters check ValidTag first. SetParamValue sets the write-pending mark before sending, and
 * ParamUpdate honours that mark, so a reading taken before the write lands cannot undo the new
 * value.
 */
#include "ClassHalvo.h"

#include "ConnectionContext.h"
#include "Global.h"
#include "SqliteFile.h"
#include "UnitParams.h"

#include <limits>

namespace {

// UnitTextFields is the number of UnitText columns the Units query selects.
constexpr int LookUpTexts = ParamFormat::UnitTextCount;
constexpr int UnitTextFields = 5;

// Row is the zero-based position in rowid order, the same counter the loader advances.
QString RowError(int Row, const char* Field)
{
    return QStringLiteral("Table \"Parameters\", row %1: the field \"%2\" is empty or not a valid number.")
        .arg(Row)
        .arg(QLatin1String(Field));
}

QString TextRowError(int Row, const char* Field)
{
    return QStringLiteral("Table \"Parameters\", row %1: the field \"%2\" is empty or not text.")
        .arg(Row)
        .arg(QLatin1String(Field));
}

} // namespace

ClassHalvo::ClassHalvo(ConnectionContext& Connection)
    : Conn(Connection)
{
}

bool ClassHalvo::Class_Initialize(const QString& PresetsPath, QString* ErrorText)
{
    return InitParamsFromPresetsFile(PresetsPath, ErrorText) == 0;
}

int ClassHalvo::InitParamsFromPresetsFile(const QString& Path, QString* ErrorText)
{
    // Fills ErrorText only when the caller passed one, and always yields -1, so each failure path
    // is a single return.
    auto fail = [&](const QString& Text) {
        if (ErrorText)
            *ErrorText = QStringLiteral("Cannot read the presets database \"%1\".\n%2").arg(Path, Text);
        return -1;
    };

    QVector<ParamDef> rows;
    QVector<std::array<QString, LookUpTexts>> lookUp;
    {
        SqliteFile file(Path, SqliteFile::Mode::ReadOnly);
        if (!file.IsOpen())
            return fail(file.ErrorText());

        // Both tables are checked before any query runs; a non-empty error text ends the load.
        for (const QString& table : {QStringLiteral("Parameters"), QStringLiteral("Units")}) {
            const QString error = file.StoredTableError(table);
            if (!error.isEmpty())
                return fail(error);
        }

        // Bracketed names: a missing field is an error, never a quoted string.
        // The count is 16 bits, so no more rows than that can be used.
        SqliteFile::Statement query(file, QStringLiteral("SELECT [Min], [Max], [Preset], [Value], [ReadOnly], [Signed], "
                                                         "[Name], [Units], [DecimalPlaces] FROM [Parameters] ORDER BY rowid LIMIT 32767"));
        if (!query.ErrorText().isEmpty())
            return fail(query.ErrorText());
        // Every row up to the count is needed, and the count sits in row 12.
        int row = 0;
        // A count of -1 means the count row has not been reached yet, so reading continues.
        int count = -1;
        // Once the count is known, reading stops at that many rows, and any rows after it are
        // never examined.
        while ((count < 0 || row < count) && query.Next()) {
            ParamDef r;
            // Out is written only when the column holds an integer within the bounds; otherwise
            // false is returned and Out is left alone.
            const auto int32Field = [&](int Column, qint32& Out) {
                const auto v = SqliteFile::IntegerField(query.Value(Column), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
                if (v)
                    Out = static_cast<qint32>(*v);
                return v.has_value();
            };
            const auto int16Field = [&](int Column, int& Out) {
                const auto v = SqliteFile::IntegerField(query.Value(Column), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
                if (v)
                    Out = static_cast<int>(*v);
                return v.has_value();
            };
            // Any nonzero 32-bit integer is true; a value outside that range is an error, not
            // true.
            const auto boolField = [&](int Column, bool& Out) {
                const auto v = SqliteFile::IntegerField(query.Value(Column), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
                if (v)
                    Out = *v != 0;
                return v.has_value();
            };
            if (!int32Field(0, r.Min))
                return fail(RowError(row, "Min"));
            if (!int32Field(1, r.Max))
                return fail(RowError(row, "Max"));
            if (!int32Field(2, r.Preset))
                return fail(RowError(row, "Preset"));
            if (!int32Field(3, r.Value))
                return fail(RowError(row, "Value"));
            if (!boolField(4, r.ReadOnly))
                return fail(RowError(row, "ReadOnly"));
            if (!boolField(5, r.Signed))
                return fail(RowError(row, "Signed"));
            const auto name = SqliteFile::TextField(query.Value(6), false);
            if (!name)
                return fail(TextRowError(row, "Name"));
            r.Name = *name;
            if (!int16Field(7, r.Units))
                return fail(RowError(row, "Units"));
            if (!int16Field(8, r.DecimalPlaces))
                return fail(RowError(row, "DecimalPlaces"));
            rows.append(r);
            // The row whose index equals ParamParameterCount carries the parameter count in its
            // Value field.
            if (row == UnitParams::ParamParameterCount) {
                // The count must lie in 1..32767.
                if (r.Value < 1 || r.Value > std::numeric_limits<qint16>::max())
                    return fail(QStringLiteral("The parameter count %1 in row 12 of \"Parameters\" is out of range.")
                                    .arg(r.Value));
                count = r.Value;
            }
            ++row;
        }
        // A stepping error ends the load even when some rows were already read.
        if (!query.ErrorText().isEmpty())
            return fail(query.ErrorText());
        // The table ended before the count row was reached.
        if (count < 0)
            return fail(QStringLiteral("Table \"Parameters\" has %1 rows; at least 13 are needed.").arg(row));
        if (row < count)
            return fail(QStringLiteral("Table \"Parameters\" has %1 rows, fewer than its count %2.").arg(row).arg(count));
        // Example: a count of 5 found at row 12 stops the loop with 13 rows read, and this cuts
        // them back to 5; a count of 20 leaves exactly 20 rows.
        rows.resize(count);

        // Unit codes are 16 bits as well.
        SqliteFile::Statement units(file, QStringLiteral("SELECT [UnitText0], [UnitText1], [UnitText2], [UnitText3], "
                                                         "[UnitText4] FROM [Units] ORDER BY rowid LIMIT 32768"));
        if (!units.ErrorText().isEmpty())
            return fail(units.ErrorText());
        // The position of a Units row is its unit code, the index used by ParamLookUp and
        // UnitTexts.
        while (units.Next()) {
            std::array<QString, LookUpTexts> texts;
            for (int k = 0; k < UnitTextFields; ++k) {
                const auto text = SqliteFile::TextField(units.Value(k), true);
                if (!text)
                    return fail(QStringLiteral("Table \"Units\", row %1: the field \"UnitText%2\" is not text.")
                                    .arg(lookUp.size())
                                    .arg(k));
                texts[k] = *text;
            }
            lookUp.append(texts);
        }
        if (!units.ErrorText().isEmpty())
            return fail(units.ErrorText());
        if (lookUp.isEmpty())
            return fail(QStringLiteral("Table \"Units\" is empty."));
    }

    // Every parameter's unit code must name a Units row, so unit lookups for valid tags always
    // find a row.
    for (int p = 0; p < rows.size(); ++p) {
        if (rows[p].Units < 0 || rows[p].Units >= lookUp.size())
            return fail(QStringLiteral("Parameter %1 uses the unit code %2, which is not a row of \"Units\".")
                            .arg(p)
                            .arg(rows[p].Units));
    }

    // The model changes only here, after every check has passed.
    Params = rows;
    LookUp = lookUp;
    return 0;
}

const ParamDef& ClassHalvo::Param(int Tag) const
{
    // A default row shared by all out-of-range lookups, so the returned reference stays valid.
    static const ParamDef None;
    return ValidTag(Tag) ? Params[Tag] : None;
}

qint32 ClassHalvo::ParamMin(int Tag) const
{
    return Param(Tag).Min;
}

qint32 ClassHalvo::ParamMax(int Tag) const
{
    return Param(Tag).Max;
}

qint32 ClassHalvo::ParamPreset(int Tag) const
{
    return Param(Tag).Preset;
}

qint32 ClassHalvo::ParamValue(int Tag) const
{
    return Param(Tag).Value;
}

// Indexed by parameter number and including parameter 0, the layout that WriteAll expects.
QVector<qint32> ClassHalvo::ParamValues() const
{
    QVector<qint32> values;
    values.reserve(Params.size());
    for (const ParamDef& p : Params)
        values.append(p.Value);
    return values;
}

// Read-only and unchanged values do nothing at all. Online, the single write is
// sent first (after waiting for the slot, pumping events), then the value is
// stored and the file marked as changed, online or not.
void ClassHalvo::SetParamValue(int Tag, qint32 NewValue)
{
    if (!ValidTag(Tag) || Params[Tag].ReadOnly || NewValue == Params[Tag].Value)
        return;
    // A value with no 16-bit image could never reach the unit or a block write.
    if (!Global::HasWordImage(NewValue))
        return;

    // When offline this returns false at once; the value is then only stored locally, with no
    // pending mark.
    if (Conn.WaitForWriteSlot()) {
        // Set before sending, so that ParamUpdate ignores readings until the mark is cleared
        // through SetParamWritePending.
        Params[Tag].WritePending = true;
        Conn.WriteParam(Tag, NewValue);
    }
    // Stored and marked as changed whether or not a write was sent.
    Params[Tag].Value = NewValue;
    FileChangesMark = true;
}

void ClassHalvo::ParamUpdate(int Tag, qint32 NewValue)
{
    // An unknown tag, or one whose write is still pending, keeps its current value.
    if (ValidTag(Tag) && !Params[Tag].WritePending)
        Params[Tag].Value = NewValue;
}

bool ClassHalvo::ParamReadOnly(int Tag) const
{
    return Param(Tag).ReadOnly;
}

bool ClassHalvo::ParamSigned(int Tag) const
{
    return Param(Tag).Signed;
}

bool ClassHalvo::ParamWritePending(int Tag) const
{
    return Param(Tag).WritePending;
}

void ClassHalvo::SetParamWritePending(int Tag, bool NewValue)
{
    if (ValidTag(Tag))
        Params[Tag].WritePending = NewValue;
}

QString ClassHalvo::ParamName(int Tag) const
{
    return Param(Tag).Name;
}

int ClassHalvo::ParamUnits(int Tag) const
{
    return Param(Tag).Units;
}

QString ClassHalvo::ParamLookUp(int UnitCode, qint32 TextIndex) const
{
    // A negative enumeration value or an unknown code has no text.
    if (UnitCode < 0 || UnitCode >= LookUp.size() || TextIndex < 0 || TextIndex >= LookUpTexts)
        return QString();
    return LookUp[UnitCode][TextIndex];
}

int ClassHalvo::ParamDecimalPlaces(int Tag) const
{
    return Param(Tag).DecimalPlaces;
}

// Returns a copy of the row; an unknown code gives value-initialized, empty texts.
std::array<QString, ParamFormat::UnitTextCount> ClassHalvo::UnitTexts(int UnitCode) const
{
    if (UnitCode < 0 || UnitCode >= LookUp.size())
        return {};
    return LookUp[UnitCode];
}

ParamFormat ClassHalvo::FormatOf(int Tag) const
{
    const int unit = ParamUnits(Tag);
    // Max travels with the format because ApplyUnitText clamps an enumeration value to it.
    return ParamFormat{ParamDecimalPlaces(Tag), unit, ParamMax(Tag), UnitTexts(unit)};
}

QString ClassHalvo::FormatRaw(qint32 Raw, int Tag) const
{
    // Example: raw 1234 with 2 decimal places becomes "12.34", and ApplyUnitText then adds a unit
    // symbol or replaces the number with an enumeration text.
    return Global::ApplyUnitText(FormatOf(Tag), Global::RawToText(Raw, ParamDecimalPlaces(Tag)));
}
