// Opening a parameter file that anyone may have written: either the bytes as
// the file itself, or a database made from them (the "Settings" rows and the
// notes, with values of any storage type, each table stored, behind a view
// or with its field computed on reading). A file that is refused leaves the
// model as it was and sends nothing; a file that is taken leaves every value
// within its limits.

#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "FuzzSupport.h"
#include "SqliteFile.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

struct Fixture
{
    FakeConnection Connection;
    std::unique_ptr<ClassHalvo> Halvo;

    Fixture()
    {
        FuzzSupport::Application();
        Halvo = std::make_unique<ClassHalvo>(Connection);
        QString Error;
        if (!Halvo->Class_Initialize(QStringLiteral(VANTELO_FUZZ_PRESETS), &Error)) {
            std::fprintf(stderr, "presets did not load: %s\n", qPrintable(Error));
            std::abort();
        }
    }
};

Fixture& Model()
{
    static Fixture* F = new Fixture;
    return *F;
}

// Binds one field's value as the next input bytes choose it.
void BindField(SqliteFile::Statement& Q, int Position, FuzzSupport::Reader& In)
{
    switch (In.Byte() % 8) {
    case 0: Q.BindNull(Position); break;
    case 1: Q.BindInteger(Position, qint16(In.Word())); break;
    case 2: Q.BindInteger(Position, qint32(In.Dword())); break;
    case 3: Q.BindInteger(Position, qint64(In.Dword()) << 32 | In.Dword()); break;
    case 4: Q.BindText(Position, QString::fromUtf8(In.Take(In.Byte() % 24))); break;
    case 5: Q.BindBlob(Position, In.Take(In.Byte() % 8)); break;
    case 6: {
        const quint64 Bits = quint64(In.Dword()) << 32 | In.Dword();
        double D = 0;
        std::memcpy(&D, &Bits, sizeof D);
        Q.BindReal(Position, D);
        break;
    }
    default: Q.BindInteger(Position, qint32(In.Byte())); break;
    }
}

const char* DeclaredType(quint8 Choice)
{
    static const char* const Types[] = {"INTEGER", "TEXT", "", "REAL", "BLOB", "NUMERIC", "INTEGER", "TEXT"};
    return Types[Choice % 8];
}

// The table's SQL: stored, or stored under another name behind a view (of it
// alone or, without end, of it joined to a recursive count), or with the
// field computed on reading.
struct TableShape
{
    bool View = false;
    bool Endless = false;
    bool Computed = false;

    QString StoredName(const QString& Name) const { return View ? Name + QStringLiteral("Data") : Name; }
    bool Executes() const { return View || Computed; }
};

TableShape ShapeOf(quint8 Bits)
{
    return {bool(Bits & 0x01), bool(Bits & 0x02), bool(Bits & 0x04)};
}

bool CreateTable(SqliteFile& Db, const QString& Name, const TableShape& Shape, const QString& Fields,
                 const QString& ComputedField, const QString& FieldType)
{
    // A computed field reads a stored "Raw" field through the expression.
    const QString Last = Shape.Computed ? QStringLiteral("\"Raw\" %1, \"%2\" %1 AS (\"Raw\")").arg(FieldType, ComputedField)
                                        : QStringLiteral("\"%1\" %2").arg(ComputedField, FieldType);
    if (!Db.Execute(QStringLiteral("CREATE TABLE \"%1\" (%2%3)").arg(Shape.StoredName(Name), Fields, Last)).isEmpty())
        return false;
    if (!Shape.View)
        return true;
    const QString From = Shape.Endless
        ? QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT d.* FROM c, \"%1\" d")
        : QStringLiteral("SELECT * FROM \"%1\"");
    return Db.Execute(QStringLiteral("CREATE VIEW \"%1\" AS %2").arg(Name, From.arg(Shape.StoredName(Name)))).isEmpty();
}

// Builds the file; false when the bytes do not make one (then nothing is opened).
// Executes is set when a table read would run the file's own SQL.
bool BuildDatabase(const QString& Path, FuzzSupport::Reader& In, bool& Executes)
{
    const quint8 Shape = In.Byte();
    const quint8 Schema = In.Byte();
    const TableShape Settings = ShapeOf(Schema);
    const TableShape Properties = ShapeOf(Schema >> 3);
    SqliteFile Db(Path, SqliteFile::Mode::Create);
    if (!Db.IsOpen())
        return false;
    bool Ok = true;
    Executes = false;
    Db.Execute(QStringLiteral("PRAGMA synchronous = OFF"));
    Db.Execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    Db.Execute(QStringLiteral("BEGIN"));
    if (!(Shape & 0x01)) {
        Ok = Ok && CreateTable(Db, QStringLiteral("Settings"), Settings, QStringLiteral("\"Tag\" INTEGER, \"Name\" TEXT, "),
                               QStringLiteral("Value"), QLatin1String(DeclaredType(Shape >> 6)));
        Executes = Executes || Settings.Executes();
        const int Rows = In.Byte();
        if (Ok) {
            SqliteFile::Statement Q(Db, QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(Settings.StoredName("Settings")));
            Ok = Q.ErrorText().isEmpty();
            for (int r = 0; Ok && r < Rows && !In.Empty(); ++r) {
                Q.BindInteger(1, r);
                Q.BindText(2, QStringLiteral("F%1").arg(r));
                BindField(Q, 3, In);
                Ok = Q.Run();
            }
        }
    }
    if (Ok && !(Shape & 0x02)) {
        Ok = CreateTable(Db, QStringLiteral("Properties"), Properties, QString(), QStringLiteral("Notes"),
                         QLatin1String(DeclaredType((Shape >> 3) & 7)))
            && Db.Execute(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"SWVersion\" TEXT")
                              .arg(Properties.StoredName("Properties")))
                   .isEmpty();
        Executes = Executes || Properties.Executes();
        if (Ok && !(Shape & 0x04)) {
            SqliteFile::Statement Q(Db, QStringLiteral("INSERT INTO \"%1\" (%2, \"SWVersion\") VALUES (?, '1.0.0')")
                                            .arg(Properties.StoredName("Properties"),
                                                 Properties.Computed ? QStringLiteral("\"Raw\"") : QStringLiteral("\"Notes\"")));
            BindField(Q, 1, In);
            Ok = Q.Run();
        }
    }
    Db.Execute(QStringLiteral("COMMIT"));
    return Ok;
}

QList<qint32> Values(const ClassHalvo& Halvo)
{
    QList<qint32> Out;
    for (int p = 0; p < Halvo.ParamCount(); ++p)
        Out << Halvo.ParamValue(p);
    return Out;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    Fixture& F = Model();
    FuzzSupport::Reader In(Data, Size);
    const quint8 Mode = In.Byte();
    const QString Path = FuzzSupport::ScratchPath(QStringLiteral("fuzz.hvr"));
    QFile::remove(Path);
    bool Executes = false;
    if (Mode & 0x01) {
        FuzzSupport::WriteFile(Path, In.Rest());
    } else if (!BuildDatabase(Path, In, Executes)) {
        return 0;
    }

    ClassHalvo& H = *F.Halvo;
    F.Connection.Open = Mode & 0x02;
    F.Connection.Calls.clear();
    F.Connection.Block.clear();
    const QList<qint32> Before = Values(H);
    const QString NotesBefore = H.FileNotes();

    QString Error;
    const ClassHalvo::OpenResult Result = H.OpenFile(Path, &Error);
    FUZZ_CHECK(Result == ClassHalvo::Loaded || Result == ClassHalvo::NotAllLoaded || Result == ClassHalvo::NotRead);
    // Read, never run.
    FUZZ_CHECK(!Executes || Result == ClassHalvo::NotRead);
    if (Result == ClassHalvo::NotRead) {
        FUZZ_CHECK(!Error.isEmpty());
        FUZZ_CHECK(Values(H) == Before && H.FileNotes() == NotesBefore);
        FUZZ_CHECK(F.Connection.Calls.isEmpty());
        return 0;
    }
    // Positions the file does not cover keep their values.
    for (int p = 1; p < H.ParamCount(); ++p)
        FUZZ_CHECK(H.ParamValue(p) == Before.at(p) || (H.ParamValue(p) >= H.ParamMin(p) && H.ParamValue(p) <= H.ParamMax(p)));
    FUZZ_CHECK(H.ParamValue(0) == Before.at(0));
    if (F.Connection.Open) {
        FUZZ_CHECK(F.Connection.Calls == QStringList{QStringLiteral("WriteAll")});
        FUZZ_CHECK(F.Connection.Block == H.ParamValues());
    } else {
        FUZZ_CHECK(F.Connection.Calls.isEmpty());
    }
    return 0;
}
