#include "Child.h"
#include "ClassHalvo.h"
#include "ConnectionSession.h"
#include "UnitParams.h"
#include "FakeMessageBoxService.h"
#include "FakeServices.h"
#include "FormMain.h"
#include "FormMainFixture.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int Wait = 20000;  // a Python start-up under sanitizers on a busy machine
// Debian's interpreter: the one that has the distribution's pymodbus.
const QString Python = QStringLiteral("/usr/bin/python3");
const QString UnitScript = QStringLiteral(VANTELO_SOURCE_DIR "/tests/e2e/pymodbus_unit.py");

constexpr int Sensitivity = 16;
constexpr int DistanceOffset = 30;
constexpr int AddressingModeParam = 68;
constexpr int UnitIdentification = 69;

// Stops a helper process and waits for its end through the event loop.
void Stop(QProcess& Process)
{
    if (Process.state() == QProcess::NotRunning)
        return;
    QSignalSpy finished(&Process, &QProcess::finished);
    Process.kill();
    finished.wait(Wait);
}

// Whether this process holds a descriptor on Device (a /dev/pts/N path).
bool OpenHere(const QString& Device)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == Device)
            return true;
    }
    return false;
}

// "register=value, ..." for a readable comparison.
QString Text(const QMap<int, int>& Registers)
{
    QStringList parts;
    for (auto it = Registers.cbegin(); it != Registers.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return parts.join(QStringLiteral(", "));
}

// A pty pair joined by socat: what is written on one end is read on the other.
class PtyPair
{
public:
    ~PtyPair() { Stop(Socat); }

    bool Start(const QString& Folder)
    {
        const QString a = Folder + QStringLiteral("/A"), b = Folder + QStringLiteral("/B");
        Socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Socat.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + a, QStringLiteral("pty,raw,echo=0,link=") + b});
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(a) && QFileInfo::exists(b); }, Wait))
            return false;
        EndA = QFileInfo(a).canonicalFilePath();
        EndB = QFileInfo(b).canonicalFilePath();
        return Socat.state() == QProcess::Running && !EndA.isEmpty() && !EndB.isEmpty();
    }

    QString EndA, EndB;

private:
    QProcess Socat;
};

// The pymodbus unit of tests/e2e/pymodbus_unit.py, reporting on its stdout.
class PymodbusUnit
{
public:
    ~PymodbusUnit()
    {
        // End of input is the unit's own way out; a kill is the fallback.
        if (Process.state() == QProcess::Running) {
            QSignalSpy finished(&Process, &QProcess::finished);
            Process.closeWriteChannel();
            if (!finished.wait(Wait))
                Stop(Process);
        }
    }

    // Registers holds wire address and value pairs.
    bool Start(const QString& Device, const QList<QPair<int, int>>& Registers)
    {
        QStringList arguments{UnitScript, Device};
        for (const auto& [address, value] : Registers)
            arguments << QStringLiteral("%1=%2").arg(address).arg(value);
        Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&Process, &QProcess::readyReadStandardOutput, [this] { ReadLines(); });
        Process.start(Python, arguments);
        return QTest::qWaitFor([this] { return Ready || Process.state() == QProcess::NotRunning; }, Wait) && Ready;
    }

    // The register's value as the unit holds it, after "set" when Value is given;
    // -1 when the unit did not answer.
    int Command(int Address, std::optional<int> Value = std::nullopt)
    {
        Answers.remove(Address);
        const QString line = Value ? QStringLiteral("set %1 %2\n").arg(Address).arg(*Value)
                                   : QStringLiteral("get %1\n").arg(Address);
        Process.write(line.toLatin1());
        if (!QTest::qWaitFor([&] { return Answers.contains(Address); }, Wait))
            return -1;
        return Answers.value(Address);
    }

    // Every register a master wrote, with its last written value.
    QMap<int, int> Written;
    QStringList Errors;

private:
    void ReadLines()
    {
        while (Process.canReadLine()) {
            const QStringList words = QString::fromLatin1(Process.readLine()).split(' ', Qt::SkipEmptyParts);
            const QString kind = words.value(0).trimmed();
            if (kind == QLatin1String("ready"))
                Ready = true;
            else if (kind == QLatin1String("write") && words.size() == 3)
                Written.insert(words[1].toInt(), words[2].toInt());
            else if (kind == QLatin1String("value") && words.size() == 3)
                Answers.insert(words[1].toInt(), words[2].toInt());
            else
                Errors << words.join(' ');
        }
    }

    QProcess Process;
    bool Ready = false;
    QHash<int, int> Answers;
};

} // namespace

// The whole window against a Modbus unit served by pymodbus, over a socat pty pair.
class TestEndToEndPymodbus : public QObject
{
    Q_OBJECT

    FakeProgramStarter Starter;
    QTemporaryDir Dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Dir.isValid());
        ProgramFolder::SetOverride(VANTELO_BIN_DIR);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(), "socat is not installed");
        QProcess probe;
        QSignalSpy finished(&probe, &QProcess::finished);
        probe.start(Python, {QStringLiteral("-c"), QStringLiteral("import pymodbus, serial, serial_asyncio")});
        QVERIFY2(finished.wait(Wait), "/usr/bin/python3 did not run");
        QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
                 "python3-pymodbus, python3-serial or python3-serial-asyncio is not installed");
    }

    void init() { ResetStartup(); }

    void ReadWriteOffline_data()
    {
        QTest::addColumn<int>("layout");
        // Layout 0: parameter n at register n, the unit's marker at register 69.
        QTest::newRow("marker at 69") << 0;
        // Layout 1: parameter n at register n - 1, register 69 holds parameter 70.
        QTest::newRow("no marker") << 1;
    }

    void ReadWriteOffline()
    {
        QFETCH(int, layout);
        // Parameter and model value; the unit holds the 16-bit image.
        const QList<QPair<int, qint32>> known = {
            {8, 108},             // read-only
            {14, -123},           // signed
            {UnitParams::ParamNearDistance, 2345},
            {UnitParams::ParamFarDistance, 33333}, // unsigned above 32767
            {65, 1}, {66, 4}, {67, 0}, // the line in use: address 1, 38400, 8N1
            {AddressingModeParam, layout},
            {UnitIdentification, 0x5555},
            {70, 1234},
        };
        QList<QPair<int, int>> registers;
        for (const auto& param : known)
            registers.append({param.first - layout, int(quint16(param.second))});

        const QString folder = Dir.filePath(QString::number(layout));
        QVERIFY(QDir().mkpath(folder));
        PtyPair pty;
        QVERIFY(pty.Start(folder));
        PymodbusUnit unit;
        QVERIFY2(unit.Start(pty.EndA, registers), "the pymodbus unit did not start");

        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "Vantelo", "Vantelo");
            settings.setValue("Ports/1", pty.EndB);
            settings.setValue("Options/CommPort", "1");
            settings.setValue("Options/BaudRate", "4");   // 38400
            settings.setValue("Options/ParityStop", "0"); // no parity, one stop bit
            settings.setValue("Options/NetworkAddress", "1");
        }

        ScopedFakeMessageBoxes boxes;
        FormMain w;
        QVERIFY(w.Form_Load({}));
        QCOMPARE(w.Session().Model().ParamValue(UnitParams::ParamNearDistance), 1200); // the preset until read

        AnswerPrompt("Read");
        Child<QAction>(&w, "Online")->trigger();
        QVERIFY(w.Session().Control().IsOpen());
        QVERIFY(OpenHere(pty.EndB));
        for (const auto& param : known)
            QTRY_COMPARE_WITH_TIMEOUT(w.Session().Model().ParamValue(param.first), param.second, Wait);
        QCOMPARE(w.Session().State().AddressingMode, layout);
        QTRY_COMPARE_WITH_TIMEOUT(w.StatusText(), QString("Communication Status:  Online"), Wait);

        // Two writes in a row: the second waits for the first one's slot.
        w.Session().Model().SetParamValue(DistanceOffset, -250);
        w.Session().Model().SetParamValue(Sensitivity, 77);
        const QMap<int, int> expected = {{DistanceOffset - layout, 65286}, {Sensitivity - layout, 77}};
        QTRY_COMPARE_WITH_TIMEOUT(Text(unit.Written), Text(expected), Wait);
        QCOMPARE(unit.Command(DistanceOffset - layout), 65286);

        // A change on the unit's side reaches the model; the written values read back.
        QCOMPARE(unit.Command(UnitParams::ParamFarDistance - layout, 4321), 4321);
        QTRY_COMPARE_WITH_TIMEOUT(w.Session().Model().ParamValue(UnitParams::ParamFarDistance), 4321, Wait);
        QCOMPARE(w.Session().Model().ParamValue(DistanceOffset), -250);
        QCOMPARE(w.Session().Model().ParamValue(Sensitivity), 77);

        Child<QAction>(&w, "Offline")->trigger();
        QVERIFY(!w.Session().Control().IsOpen());
        QVERIFY(!OpenHere(pty.EndB));
        QCOMPARE(w.StatusText(), QString("Communication Status: Offline"));
        QVERIFY(Child<QAction>(&w, "Online")->isEnabled());

        QCOMPARE(boxes->Prompts(), QStringList());
        QCOMPARE(unit.Errors, QStringList());
        QCOMPARE(Text(unit.Written), Text(expected));
    }
};

QTEST_MAIN(TestEndToEndPymodbus)
#include "tst_EndToEndPymodbus.moc"
