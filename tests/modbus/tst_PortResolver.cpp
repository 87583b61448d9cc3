/*
 * Checks how PortResolver turns a port number into a device path: a mapping stored in the user
 * settings comes first, numbers outside 1..255 give an empty path, and the serial ports the
 * machine lists fill the remaining numbers in family order without gaps.
 */
#include "PortResolver.h"

#include <QSerialPortInfo>
#include <QSettings>
#include <QTest>

class TestPortResolver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void MappedPortWins()
    {
        QSettings Store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
        // The key is the port number in the Ports group; the path comes back unchanged, spaces
        // included, though no device lies there.
        Store.setValue(QStringLiteral("Ports/3"), QStringLiteral("/tmp/some unit link"));
        // sync writes the value out, so the store the resolver opens sees it.
        Store.sync();
        QCOMPARE(PortResolver::DevicePath(3), QStringLiteral("/tmp/some unit link"));
        Store.remove(QStringLiteral("Ports/3"));
    }

    void OutsideTheNumbers_data()
    {
        QTest::addColumn<int>("Port");
        QTest::newRow("0") << 0;
        QTest::newRow("-1") << -1;
        QTest::newRow("256") << 256;
    }
    void OutsideTheNumbers()
    {
        QFETCH(int, Port);
        QVERIFY(PortResolver::DevicePath(Port).isEmpty());
    }

    void ListedPortsInFamilyOrder()
    {
        // What this machine lists: USB before ACM before the on-board ports,
        // each family in number order, and nothing past them.
        const auto Key = [](const QString& Path) {
            const QString Name = Path.section(QLatin1Char('/'), -1);
            // The key sorts by family, then by the number at the end of the name: "/dev/ttyUSB10"
            // gives (0, 10), so ttyUSB2 sorts before ttyUSB10 as a number, not as text.
            const int Family = Name.startsWith(QLatin1String("ttyUSB")) ? 0 : Name.startsWith(QLatin1String("ttyACM")) ? 1 : 2;
            qsizetype Digits = Name.size();
            while (Digits > 0 && Name.at(Digits - 1).isDigit())
                --Digits;
            return std::pair(Family, Name.mid(Digits).toInt());
        };
        int Port = 1;
        // Port stops at the first number with no path; each listed path must sort strictly after
        // the one before, which also rules out duplicates.
        for (; Port <= 255 && !PortResolver::DevicePath(Port).isEmpty(); ++Port) {
            if (Port > 1)
                QVERIFY(Key(PortResolver::DevicePath(Port - 1)) < Key(PortResolver::DevicePath(Port)));
        }
        // The number after the first empty one is empty too, so the listing has no holes.
        QVERIFY(PortResolver::DevicePath(Port + 1).isEmpty());
        QVERIFY(PortResolver::DevicePath(255).isEmpty() || Port > 255);
    }
};

QTEST_GUILESS_MAIN(TestPortResolver)
#include "tst_PortResolver.moc"
