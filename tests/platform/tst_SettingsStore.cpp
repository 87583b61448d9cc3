/*
 * Tests SettingsStore and GetSettingInRange against the native user-scope QSettings store whose
 * organization and application names are the same string. Values are written straight through
 * QSettings so each row controls the exact stored text, and cleanup deletes all settings after
 * every row so no row sees another's value.
 */
#include "SettingsStore.h"

#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and after each data row.
    void cleanup() { SettingsStore("Vantelo").DeleteAllSettings(); }

    void GetSettingInRange_data()
    {
        QTest::addColumn<QString>("stored"); // null: nothing stored
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("def");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QString() << 1 << 255 << 1 << 1;
        QTest::newRow("absent, default 4") << QString() << 0 << 4 << 4 << 4;
        QTest::newRow("in range") << "17" << 1 << 255 << 1 << 17;
        // Numbers outside the range are clamped, not replaced: 300 gives max 255 and 0 gives min
        // 1.
        QTest::newRow("above") << "300" << 1 << 255 << 1 << 255;
        QTest::newRow("below") << "0" << 1 << 255 << 1 << 1;
        // Text that is not a number gives the default.
        QTest::newRow("text") << "x" << 1 << 255 << 1 << 1;
        QTest::newRow("baud 9") << "9" << 0 << 4 << 4 << 4;
        QTest::newRow("baud -2") << "-2" << 0 << 4 << 4 << 0;
        // Fractions round half to even: 2.5 gives 2 and 1.5 gives 2, and the defaults of 1 and 0
        // show the result did not fall back.
        QTest::newRow("half to even down") << "2.5" << 0 << 3 << 1 << 2;
        QTest::newRow("half to even up") << "1.5" << 0 << 3 << 0 << 2;
        QTest::newRow("address 248") << "248" << 1 << 247 << 1 << 247;
        QTest::newRow("blanks around") << " 12 " << 1 << 247 << 1 << 12;
        // Numbers too big for 64 bits still clamp, to 255 here and to 1 for the huge negative
        // value below.
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << 1 << 255 << 1 << 255;
        QTest::newRow("far below") << "-99999999999999999999999.5" << 1 << 255 << 1 << 1;
        // Not-a-number, infinity, exponent and hex forms, an empty string and a list all give the
        // default 3.
        QTest::newRow("nan") << "nan" << 1 << 255 << 3 << 3;
        QTest::newRow("inf") << "inf" << 1 << 255 << 3 << 3;
        QTest::newRow("exponent") << "1e30" << 1 << 255 << 3 << 3;
        QTest::newRow("hex") << "0x10" << 1 << 255 << 3 << 3;
        QTest::newRow("empty") << "" << 1 << 255 << 3 << 3;
        QTest::newRow("list") << "1, 2" << 1 << 255 << 3 << 3;
    }

    void GetSettingInRange()
    {
        QFETCH(QString, stored);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, def);
        QFETCH(int, expected);
        if (!stored.isNull()) {
            // An unquoted "1, 2" in the file reads back as a list.
            const QVariant value = stored.contains(',') ? QVariant(stored.split(", ")) : QVariant(stored);
            // The key Options/CommPort is what the call below reads as section Options and key
            // CommPort.
            QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo").setValue("Options/CommPort", value);
        }
        QCOMPARE(int(::GetSettingInRange("Vantelo", "Options", "CommPort", min, max, def)), expected);
    }

    void NumbersAreStoredAsText()
    {
        SettingsStore store("Vantelo");
        store.SaveSetting("Options", "BaudRate", 4);
        store.SaveSetting("Startup", "Top", -150);
        // Flushes to disk before the file is read directly.
        store.Sync();
        QFile file(QSettings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo").fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The file contents serve as the failure message, so a failure shows what was written.
        QVERIFY2(text.contains("BaudRate=4\n") && text.contains("Top=-150\n"), text.constData());
        QCOMPARE(store.GetSetting("Options", "BaudRate", "x"), QString("4"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_SettingsStore.moc"
