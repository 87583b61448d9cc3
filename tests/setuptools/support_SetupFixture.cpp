/*
 * Builds the SQLite presets file the fixture loads: a Parameters table with Count rows and a
 * one-row Units table, all in one transaction. Rows listed in SpecialRows get their own limits,
 * presets, start values, read-only flag and decimal places; every other row uses the defaults of
 * Row. The constructor writes the file into the temporary directory and then initializes the model
 * from it, recording success in Loaded, and Writes reformats the connection's recorded writes.
 */
#include "SetupFixture.h"

#include "Global.h"
#include "SqliteFile.h"

#include <QDebug>

namespace {

// One parameter row; the defaults make a writable whole number from 0 to 65535 with preset and
// value 0.
struct Row
{
    qint32 Min = 0;
    qint32 Max = 65535;
    qint32 Preset = 0;
    qint32 Value = 0;
    bool ReadOnly = false;
    int DecimalPlaces = 0;
};

// Rows are numbered 0 to Count - 1.
constexpr int Count = 91;

QMap<int, Row> SpecialRows()
{
    // Keyed by row number. The range rows 24, 25, 28 and 29 start at values that differ from their
    // presets, and row 32 is the only read-only row.
    return {
        {1, {0, 1, 0, 0, false, 0}},
        {21, {0, 65535, 3000, 0, false, 0}},
        {22, {0, 65535, 0, 5, false, 0}},
        {24, {0, 30000, SetupFixture::PresetMinRange, SetupFixture::StartMinRange, false, 2}},
        {25, {0, 30000, SetupFixture::PresetMaxRange, SetupFixture::StartMaxRange, false, 2}},
        {28, {0, 30000, SetupFixture::PresetNear, 2000, false, 2}},
        {29, {0, 30000, SetupFixture::PresetFar, 16000, false, 2}},
        {32, {0, 30000, 0, 0, true, 2}},
        {33, {1, 20000, 300, 1, false, 2}},
        {34, {1, 20000, 3000, 1, false, 2}},
        {36, {0, 1000, 0, 250, false, 2}},
        {37, {0, 1000, 1000, 750, false, 2}},
        {39, {0, 2, 1, 0, false, 0}},
    };
}

bool WritePresets(const QString& Path)
{
    SqliteFile db(Path, SqliteFile::Mode::Create);
    // The first error is kept and every later step through execute is skipped, including COMMIT,
    // so the warning names the first cause.
    QString error = db.IsOpen() ? db.Execute(QStringLiteral("BEGIN")) : db.ErrorText();
    const auto execute = [&](const QString& Sql) {
        if (error.isEmpty())
            error = db.Execute(Sql);
    };
    execute(QStringLiteral("CREATE TABLE Parameters (Min INTEGER, Max INTEGER, Preset INTEGER, Value "
                           "INTEGER, ReadOnly INTEGER, Signed INTEGER, Name TEXT, Units INTEGER, "
                           "DecimalPlaces INTEGER)"));
    execute(QStringLiteral("CREATE TABLE Units (UnitText0 TEXT, UnitText1 TEXT, UnitText2 TEXT, "
                           "UnitText3 TEXT, UnitText4 TEXT)"));
    execute(QStringLiteral("INSERT INTO Units VALUES ('', NULL, NULL, NULL, NULL)"));
    if (error.isEmpty()) {
        // Prepared once and rebound for each row.
        SqliteFile::Statement q(db, QStringLiteral("INSERT INTO Parameters VALUES (?, ?, ?, ?, ?, 0, ?, 0, ?)"));
        const QMap<int, Row> special = SpecialRows();
        for (int p = 0; p < Count; ++p) {
            // Rows missing from the map get a default Row from QMap::value.
            Row r = special.value(p);
            // Row 12 holds the row count, 91.
            if (p == 12)
                r.Value = Count;
            q.BindInteger(1, r.Min);
            q.BindInteger(2, r.Max);
            q.BindInteger(3, r.Preset);
            q.BindInteger(4, r.Value);
            q.BindInteger(5, r.ReadOnly ? 1 : 0);
            q.BindText(6, QStringLiteral("Parameter %1").arg(p));
            q.BindInteger(7, r.DecimalPlaces);
            q.Run();
        }
        // The statement's error is read once, after all rows have run.
        error = q.ErrorText();
    }
    execute(QStringLiteral("COMMIT"));
    if (!error.isEmpty())
        qWarning() << "presets fixture:" << error;
    return error.isEmpty();
}

} // namespace

SetupFixture::SetupFixture(bool Online)
{
    Conn.Open = Online;
    const QString path = Dir.filePath(QStringLiteral("Presets.fil"));
    QString error;
    // The && skips initializing the model when writing the file failed.
    Loaded = WritePresets(path) && Halvo.Class_Initialize(path, &error);
    if (!Loaded)
        qWarning() << "presets fixture:" << error;
}

QStringList SetupFixture::Writes() const
{
    QStringList out;
    for (const QString& write : Conn.Writes()) {
        // Each write is "parameter=value"; the value goes through the signed and then the unsigned
        // 16-bit conversion before being written back.
        const qint32 value = write.section(QLatin1Char('='), 1).toInt();
        out << QStringLiteral("%1=%2").arg(write.section(QLatin1Char('='), 0, 0)).arg(Global::UnsignedWord(Global::SignedWord(value)));
    }
    return out;
}
