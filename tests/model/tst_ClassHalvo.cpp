/*
 * Checks ClassHalvo, the parameter model, as loaded from a presets SQLite file through
 * ModelFixture::LoadedModel, with a FakeConnection that records each device call as text such as
 * "Write(40,4095)". The tests cover loading by row position, the error texts for bad presets
 * files, accessors called with tags outside the tables, unit look-ups and formatting. They also
 * cover the setter, which stores a value, marks the file for saving and, while the connection is
 * open, waits for the connection's slot before writing. ParamUpdate, the path for values read back
 * from the device, is checked separately, since it skips the setter's rules.
 */
#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "ModelFixture.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

using ModelFixture::LoadedModel;
using ModelFixture::PresetsSql;

class TestClassHalvo : public QObject
{
    Q_OBJECT

public:
    // Runs once before the application object is made, so the folder that CreationWatch later
    // watches is settled before any test touches SQLite.
    static void initMain() { ModelFixture::OwnSqliteTempFolder(); }

private Q_SLOTS:
    void LoadsPresetsByPosition();
    void PresetsFailures_data();
    void PresetsFailures();
    void AccessorsOutsideTheTables();
    void LookUpTexts();
    void FormatRawUsesDecimalsAndUnits_data();
    void FormatRawUsesDecimalsAndUnits();
    void Setter_data();
    void Setter();
    void SetterWaitsForTheSlot();
    void NestedSetDuringTheWaitSendsFirst();
    void ConnectionClosedDuringTheWait();
    void ParamUpdate();
};

void TestClassHalvo::LoadsPresetsByPosition()
{
    LoadedModel m;
    ClassHalvo& h = *m.Halvo;
    // The fixture's presets give 91 parameters and 15 unit rows; tag p is row p of the Parameters
    // table, which SQLite numbers as rowid p + 1.
    QCOMPARE(h.ParamCount(), 91);
    QCOMPARE(h.UnitRows(), 15);
    QCOMPARE(h.ParamName(7), QStringLiteral("P7"));
    // Parameter 12's value is the parameter count itself, which is why it equals 91.
    QCOMPARE(h.ParamValue(12), 91);
    QVERIFY(h.ParamReadOnly(32));
    QCOMPARE(h.ParamValue(32), 77);
    QCOMPARE(h.ParamMin(29), 600);
    QCOMPARE(h.ParamMax(29), 42000);
    QCOMPARE(h.ParamUnits(29), 1);
    QCOMPARE(h.ParamDecimalPlaces(29), 2);
    QVERIFY(h.ParamSigned(45));
    QCOMPARE(h.ParamValue(45), -250);
    QCOMPARE(h.ParamPreset(45), 45);
    QVERIFY(!h.ParamWritePending(29));
    QVERIFY(!h.FileChangesNeedSaving());
    QVERIFY(!h.WriteAllPending());
    QCOMPARE(h.FileNotes(), QString());

    // Rows after the count are ignored.
    LoadedModel shorter(PresetsSql(95, QStringLiteral("UPDATE \"Parameters\" SET \"Value\" = 20 WHERE rowid = 13;")));
    // Setting rowid 13, which is parameter 12, to 20 cuts the count to 20 of the 95 rows, so tags
    // 0..19 exist and tag 20 reads as empty.
    QCOMPARE(shorter.Halvo->ParamCount(), 20);
    QCOMPARE(shorter.Halvo->ParamName(19), QStringLiteral("P19"));
    QCOMPARE(shorter.Halvo->ParamName(20), QString());
}

void TestClassHalvo::PresetsFailures_data()
{
    QTest::addColumn<QString>("Sql");
    QTest::addColumn<QString>("Expected"); // a piece of the error text

    // An empty expected piece matches any text, so this row only checks that the error names the
    // path and that nothing loads.
    QTest::newRow("not SQLite") << QStringLiteral("-") << QString();
    QTest::newRow("a FIFO") << QStringLiteral("fifo") << QStringLiteral("not a regular file");
    // Read, never run: each of these would run without end.
    QTest::newRow("Parameters an endless view")
        << PresetsSql(91, "ALTER TABLE \"Parameters\" RENAME TO \"Stored\"; CREATE VIEW \"Parameters\" AS "
                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                          "SELECT s.* FROM c, \"Stored\" s ORDER BY x DESC;")
        << QStringLiteral("\"Parameters\" is not a table");
    QTest::newRow("Units an endless view")
        << PresetsSql(91, "DROP TABLE \"Units\"; CREATE VIEW \"Units\" AS "
                          "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                          "SELECT 'a' AS UnitText0, 'b' AS UnitText1, 'c' AS UnitText2, 'd' AS UnitText3, 'e' AS UnitText4 "
                          "FROM c ORDER BY x DESC;")
        << QStringLiteral("\"Units\" is not a table");
    // A missing Units table and an empty one both give an error that names Units.
    QTest::newRow("no Units table") << PresetsSql(91, "DROP TABLE \"Units\";") << QStringLiteral("Units");
    QTest::newRow("empty Units") << PresetsSql(91, "DELETE FROM \"Units\";") << QStringLiteral("Units");
    QTest::newRow("no Parameters table") << ModelFixture::UnitsSql() << QStringLiteral("Parameters");
    QTest::newRow("field missing")
        << PresetsSql(91, "ALTER TABLE \"Parameters\" DROP COLUMN \"Signed\";") << QStringLiteral("Signed");
    QTest::newRow("Name field missing")
        << PresetsSql(91, "ALTER TABLE \"Parameters\" DROP COLUMN \"Name\";") << QStringLiteral("no such column");
    QTest::newRow("UnitText4 field missing")
        << PresetsSql(91, "ALTER TABLE \"Units\" DROP COLUMN \"UnitText4\";") << QStringLiteral("no such column");
    // Parameter 12 lives in rowid 13, so twelve rows cannot hold the count, and the error names
    // 13.
    QTest::newRow("twelve rows") << PresetsSql(12) << QStringLiteral("13");
    // A count of 92 with only 91 rows is refused, and the error names the count.
    QTest::newRow("count above the rows")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Value\" = 92 WHERE rowid = 13;") << QStringLiteral("92");
    QTest::newRow("count zero")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Value\" = 0 WHERE rowid = 13;") << QStringLiteral("count");
    QTest::newRow("count beyond 16 bits")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Value\" = 40000 WHERE rowid = 13;") << QStringLiteral("count");
    QTest::newRow("NULL Min") << PresetsSql(91, "UPDATE \"Parameters\" SET \"Min\" = NULL WHERE rowid = 41;")
                              << QStringLiteral("\nTable \"Parameters\", row 40: the field \"Min\" is empty or not a valid number.");
    QTest::newRow("NULL Name") << PresetsSql(91, "UPDATE \"Parameters\" SET \"Name\" = NULL WHERE rowid = 1;")
                               << QStringLiteral("Name");
    QTest::newRow("NULL Name in row 16")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Name\" = NULL WHERE rowid = 17;")
        << QStringLiteral("\nTable \"Parameters\", row 16: the field \"Name\" is empty or not text.");
    QTest::newRow("text in Max") << PresetsSql(91, "UPDATE \"Parameters\" SET \"Max\" = 'lots' WHERE rowid = 5;")
                                 << QStringLiteral("Max");
    QTest::newRow("fraction in Value")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Value\" = 1.5 WHERE rowid = 5;") << QStringLiteral("Value");
    QTest::newRow("Value beyond 32 bits")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Value\" = 4294967296 WHERE rowid = 5;") << QStringLiteral("Value");
    // With 15 unit rows the codes run 0..14, so 15 and -1 are refused and named in the error.
    QTest::newRow("unit code beyond Units")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Units\" = 15 WHERE rowid = 5;") << QStringLiteral("15");
    QTest::newRow("negative unit code")
        << PresetsSql(91, "UPDATE \"Parameters\" SET \"Units\" = -1 WHERE rowid = 5;") << QStringLiteral("-1");
    QTest::newRow("blob unit text")
        << PresetsSql(91, "UPDATE \"Units\" SET \"UnitText2\" = x'00ff' WHERE rowid = 3;") << QStringLiteral("UnitText2");
}

void TestClassHalvo::PresetsFailures()
{
    QFETCH(QString, Sql);
    QFETCH(QString, Expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Presets.fil"));
    // Two rows need files that SQL cannot make: "-" writes 4096 bytes of 'x', and "fifo" makes a
    // named pipe.
    if (Sql == QStringLiteral("-")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (Sql == QStringLiteral("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        QCOMPARE(ModelFixture::WriteSqlite(path, Sql), QString());
    }
    FakeConnection connection;
    ClassHalvo halvo(connection);
    QString error;
    // The watch starts only now, after the file is written, so only what Class_Initialize creates
    // in the SQLite temporary folder counts.
    ModelFixture::CreationWatch sqliteTemp(ModelFixture::OwnSqliteTempFolder());
    QVERIFY(!halvo.Class_Initialize(path, &error));
    QVERIFY(!sqliteTemp.SawCreation());
    // On failure, the whole error text is printed.
    QVERIFY2(error.contains(Expected), qPrintable(error));
    QVERIFY(error.contains(path));
    // A failed load leaves no parameters at all.
    QCOMPARE(halvo.ParamCount(), 0);
}

void TestClassHalvo::AccessorsOutsideTheTables()
{
    LoadedModel m;
    ClassHalvo& h = *m.Halvo;
    // -1 lies below the tables, 91 is one past the last tag, and 32767 is far beyond; each getter
    // gives zero or an empty text, and each setter does nothing.
    for (int tag : {-1, 91, 32767}) {
        QCOMPARE(h.ParamValue(tag), 0);
        QCOMPARE(h.ParamMin(tag), 0);
        QCOMPARE(h.ParamMax(tag), 0);
        QCOMPARE(h.ParamName(tag), QString());
        QVERIFY(!h.ParamWritePending(tag));
        h.SetParamWritePending(tag, true);
        h.SetParamValue(tag, 5);
        h.ParamUpdate(tag, 5);
        // Without a parameter there are no decimals or units, so the raw number prints as it is.
        QCOMPARE(h.FormatRaw(1, tag), QStringLiteral("1"));
    }
    // None of the out-of-range setters marked the file or reached the connection.
    QVERIFY(!h.FileChangesNeedSaving());
    // Unit rows run 0..14, so row 15 and row -1 find nothing.
    QCOMPARE(h.ParamLookUp(15, 0), QString());
    QCOMPARE(h.ParamLookUp(-1, 0), QString());
    QCOMPARE(m.Connection.Calls, QStringList());
}

void TestClassHalvo::LookUpTexts()
{
    LoadedModel m;
    ClassHalvo& h = *m.Halvo;
    // The first argument is the unit row; the second picks one of the columns
    // UnitText0..UnitText4.
    QCOMPARE(h.ParamLookUp(6, 4), QStringLiteral("38400"));
    QCOMPARE(h.ParamLookUp(5, 3), QString()); // Null field
    QCOMPARE(h.ParamLookUp(5, 4), QStringLiteral("Four"));
    QCOMPARE(h.ParamLookUp(6, 5), QString()); // index 5 is always empty
    QCOMPARE(h.ParamLookUp(6, -1), QString());
    QCOMPARE(h.ParamLookUp(10, 0), QStringLiteral("Inches"));
}

void TestClassHalvo::FormatRawUsesDecimalsAndUnits_data()
{
    QTest::addColumn<int>("Tag");
    QTest::addColumn<int>("Raw");
    QTest::addColumn<QString>("Text");

    // Tag 29 has two decimals and unit code 1: raw 1250 becomes 12.50, and the unit's text follows
    // with no space.
    QTest::newRow("inches") << 29 << 1250 << QStringLiteral("12.50\"");
    // Decimals apply to negative raw values too: -5 with two places reads -0.05.
    QTest::newRow("volts, negative") << 45 << -5 << QStringLiteral("-0.05V");
    QTest::newRow("two-letter suffix") << 46 << 7 << QStringLiteral("7in");
    QTest::newRow("seconds, three decimals") << 49 << 1 << QStringLiteral("0.001s");
    QTest::newRow("plain") << 40 << 4095 << QStringLiteral("4095");
    // Tag 39 is an enumeration with limits 0..2, so the raw value picks a text instead of a
    // number.
    QTest::newRow("enumeration") << 39 << 2 << QStringLiteral("Diameter");
    // Raw 4 lies above Max 2, so the text for 2 is shown.
    QTest::newRow("enumeration above Max shows Max") << 39 << 4 << QStringLiteral("Diameter");
    QTest::newRow("enumeration negative") << 39 << -1 << QString();
    // A Null text gives an empty string rather than the number.
    QTest::newRow("enumeration Null text") << 47 << 3 << QString();
}

void TestClassHalvo::FormatRawUsesDecimalsAndUnits()
{
    QFETCH(int, Tag);
    QFETCH(int, Raw);
    QFETCH(QString, Text);
    LoadedModel m;
    QCOMPARE(m.Halvo->FormatRaw(Raw, Tag), Text);
}

void TestClassHalvo::Setter_data()
{
    QTest::addColumn<bool>("Online");
    QTest::addColumn<int>("Tag");
    QTest::addColumn<int>("NewValue");
    QTest::addColumn<bool>("Stored");
    QTest::addColumn<QStringList>("Calls");

    const QStringList none;
    // Tag 32 is read-only: nothing is stored, marked or sent.
    QTest::newRow("read-only") << true << 32 << 5 << false << none;
    // Tag 40 already holds 0, so setting 0 changes nothing and sends nothing, online or not.
    QTest::newRow("unchanged online") << true << 40 << 0 << false << none;
    QTest::newRow("unchanged offline") << false << 40 << 0 << false << none;
    // Offline, the value is stored and the file marked, but no write is sent or left pending.
    QTest::newRow("offline") << false << 40 << 4095 << true << none;
    QTest::newRow("online") << true << 40 << 4095 << true << QStringList{"Write(40,4095)"};
    // The accepted span covers both readings of a 16-bit register: up to 65535 on tag 5, and down
    // to -32768 on the signed tag 45.
    QTest::newRow("65535") << true << 5 << 65535 << true << QStringList{"Write(5,65535)"};
    QTest::newRow("-32768") << true << 45 << -32768 << true << QStringList{"Write(45,-32768)"};
    // A value with no 16-bit image is refused even offline, and it is not stored.
    QTest::newRow("65536 has no image") << true << 5 << 65536 << false << none;
    QTest::newRow("-32769 has no image") << true << 45 << -32769 << false << none;
    QTest::newRow("no image offline either") << false << 5 << 100000 << false << none;
}

void TestClassHalvo::Setter()
{
    QFETCH(bool, Online);
    QFETCH(int, Tag);
    QFETCH(int, NewValue);
    QFETCH(bool, Stored);
    QFETCH(QStringList, Calls);

    LoadedModel m;
    m.Connection.Open = Online;
    // Kept so that refused rows can be checked for leaving the old value in place.
    const qint32 before = m.Halvo->ParamValue(Tag);
    m.Halvo->SetParamValue(Tag, NewValue);

    QCOMPARE(m.Connection.Calls, Calls);
    QCOMPARE(m.Halvo->ParamValue(Tag), Stored ? NewValue : before);
    QCOMPARE(m.Halvo->FileChangesNeedSaving(), Stored);
    // A write is pending exactly when one was sent.
    QCOMPARE(m.Halvo->ParamWritePending(Tag), !Calls.isEmpty());
}

void TestClassHalvo::SetterWaitsForTheSlot()
{
    LoadedModel m;
    m.Connection.Open = true;
    m.Connection.SlotBusy = true;
    bool freed = false;
    // This fires during SetParamValue, which keeps the event loop running while it waits; no write
    // may go out before the slot is freed.
    QTimer::singleShot(50, this, [&] {
        QVERIFY(m.Connection.Calls.isEmpty());
        freed = true;
        m.Connection.SlotBusy = false;
    });
    m.Halvo->SetParamValue(40, 100);
    // freed being true after the call shows that SetParamValue returned only after the timer ran.
    QVERIFY(freed);
    QCOMPARE(m.Connection.Calls, QStringList{"Write(40,100)"});
    // The pending mark stays set after the write is sent.
    QVERIFY(m.Halvo->ParamWritePending(40));
    QCOMPARE(m.Halvo->ParamValue(40), 100);
}

void TestClassHalvo::NestedSetDuringTheWaitSendsFirst()
{
    LoadedModel m;
    m.Connection.Open = true;
    // BusyAfterSend makes the slot busy again once a write is sent, so each write needs its own
    // release.
    m.Connection.BusyAfterSend = true;
    m.Connection.SlotBusy = true;
    // The slot frees once; the nested set takes it, the outer set waits for the
    // nested write to finish.
    QTimer::singleShot(20, this, [&] {
        // Armed before the nested set, so that the nested set's wait can end.
        QTimer::singleShot(30, this, [&] { m.Connection.SlotBusy = false; });
        m.Halvo->SetParamValue(41, 1);
        QCOMPARE(m.Connection.Calls, QStringList{"Write(41,1)"});
        // Armed only after the nested write went out, to release the slot for the outer set.
        QTimer::singleShot(30, this, [&] { m.Connection.SlotBusy = false; });
    });
    m.Halvo->SetParamValue(40, 2);
    // The outer set started first but writes last.
    QCOMPARE(m.Connection.Calls, (QStringList{"Write(41,1)", "Write(40,2)"}));
    QCOMPARE(m.Halvo->ParamValue(40), 2);
    QCOMPARE(m.Halvo->ParamValue(41), 1);
}

void TestClassHalvo::ConnectionClosedDuringTheWait()
{
    LoadedModel m;
    m.Connection.Open = true;
    m.Connection.SlotBusy = true;
    // The connection closes while the setter is still waiting for the slot.
    QTimer::singleShot(30, this, [&] { m.Connection.Open = false; });
    m.Halvo->SetParamValue(40, 9);
    // With the connection gone, the setter drops the write but keeps the value and the saving
    // mark, as an offline set does.
    QCOMPARE(m.Connection.Calls, QStringList());
    QVERIFY(!m.Halvo->ParamWritePending(40));
    QCOMPARE(m.Halvo->ParamValue(40), 9);
    QVERIFY(m.Halvo->FileChangesNeedSaving());
}

void TestClassHalvo::ParamUpdate()
{
    LoadedModel m;
    ClassHalvo& h = *m.Halvo;
    // Tag 32 is read-only, and 500 is taken anyway.
    h.ParamUpdate(32, 500); // read-only and limits are not looked at
    QCOMPARE(h.ParamValue(32), 500);
    // Tag 48's limits are 10..20, yet 65535 is stored as given.
    h.ParamUpdate(48, 65535);
    QCOMPARE(h.ParamValue(48), 65535);
    h.SetParamWritePending(40, true);
    // While a write for tag 40 is pending, a read-back value is ignored, so tag 40 keeps 0.
    h.ParamUpdate(40, 33);
    QCOMPARE(h.ParamValue(40), 0);
    h.SetParamWritePending(40, false);
    h.ParamUpdate(40, 33);
    QCOMPARE(h.ParamValue(40), 33);
    // Values read from the device never count as file changes.
    QVERIFY(!h.FileChangesNeedSaving());
}

// The application this creates runs the event loop that the timer rows depend on.
QTEST_MAIN(TestClassHalvo)
#include "tst_ClassHalvo.moc"
