/*
 * Runs the built vantelo-sim program as a separate process and talks to its pty through mbpoll and
 * sqlite3. Start launches the program and returns the device path it prints on its first line.
 * Poll runs a single mbpoll request and returns everything mbpoll printed, and Stop terminates the
 * program. The cases cover the symlink, reads and writes, fault commands on standard input, the
 * log of answered and refused frames, options combined with a presets file, and the refusal of bad
 * options.
 */
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The vantelo-sim program as scripts and people use it, read by mbpoll.
class TestSimProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir Dir;

    // Starts the program; returns its pty path (first line of output).
    QString Start(QProcess& Sim, const QStringList& Arguments)
    {
        Sim.start(QStringLiteral(VANTELO_SIM_PATH), Arguments);
        // An empty path means the program did not start, or printed no line within 5 s; the
        // callers reject that through their checks on the path.
        if (!Sim.waitForStarted(5000) || !QTest::qWaitFor([&] { return Sim.canReadLine(); }, 5000))
            return {};
        return QString::fromLocal8Bit(Sim.readLine()).trimmed();
    }

    // One mbpoll read; the text it printed.
    QString Poll(const QString& Device, const QStringList& Options, const QStringList& Values = {})
    {
        QProcess Mbpoll;
        // Each call is an RTU request with references counted from 0, a single poll and a 0.5 s
        // time-out; the caller adds the address and line options, then the device, then any values
        // to write.
        Mbpoll.start(QStringLiteral("mbpoll"),
            QStringList{QStringLiteral("-m"), QStringLiteral("rtu"), QStringLiteral("-0"), QStringLiteral("-1"),
                QStringLiteral("-o"), QStringLiteral("0.5")} + Options + QStringList{Device} + Values);
        if (!Mbpoll.waitForFinished(10000))
            return QStringLiteral("mbpoll hung");
        // Standard error is included, so a time-out message can be matched as well as the values.
        return QString::fromLocal8Bit(Mbpoll.readAllStandardOutput() + Mbpoll.readAllStandardError());
    }

    static void Stop(QProcess& Sim)
    {
        Sim.terminate();
        QVERIFY(Sim.waitForFinished(5000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A missing mbpoll makes the test fail instead of skipping it.
        if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
            QFAIL("mbpoll is not installed (scripts/install-deps)");
        QVERIFY(Dir.isValid());
    }

    void AnswersMbpollWithTheLayoutMarker()
    {
        QProcess Sim;
        const QString Link = Dir.filePath(QStringLiteral("unit"));
        const QString Device = Start(Sim, {QStringLiteral("--link"), Link, QStringLiteral("--address"), QStringLiteral("5"),
                                             QStringLiteral("--layout"), QStringLiteral("0")});
        QVERIFY(Device.startsWith(QLatin1String("/dev/")));
        // The program makes the --link path a symlink to its pty.
        QCOMPARE(QFileInfo(Link).symLinkTarget(), Device);
        const QStringList At5 = {QStringLiteral("-a"), QStringLiteral("5"), QStringLiteral("-b"), QStringLiteral("38400"),
            QStringLiteral("-P"), QStringLiteral("none")};
        const QString Output = Poll(Link, At5 + QStringList{QStringLiteral("-r"), QStringLiteral("69"), QStringLiteral("-c"), QStringLiteral("1")});
        // 21845 is 0x5555, the marker at register 69 in layout 0.
        QVERIFY2(Output.contains(QLatin1String("[69]: \t21845")), qPrintable(Output));

        // A write from mbpoll, read back.
        QVERIFY(Poll(Link, At5 + QStringList{QStringLiteral("-r"), QStringLiteral("40")}, {QStringLiteral("1234")})
                    .contains(QLatin1String("Written 1 references")));
        QVERIFY(Poll(Link, At5 + QStringList{QStringLiteral("-r"), QStringLiteral("40")}).contains(QLatin1String("[40]: \t1234")));

        // Control lines on standard input switch faults at run time.
        Sim.write("fault silence 1\n");
        QByteArray Log;
        // The test waits for the program to confirm the command on standard error. Without that
        // wait, the next poll could arrive before the fault is set.
        QVERIFY(QTest::qWaitFor([&] { Log += Sim.readAllStandardError(); return Log.contains("done: fault silence 1"); }, 5000));
        // Only one answer is silenced: the next poll times out and the one after it gets the
        // marker.
        QVERIFY(Poll(Link, At5 + QStringList{QStringLiteral("-r"), QStringLiteral("69")}).contains(QLatin1String("timed out")));
        QVERIFY(Poll(Link, At5 + QStringList{QStringLiteral("-r"), QStringLiteral("69")}).contains(QLatin1String("21845")));

        // Another speed is not heard; the log says what was seen.
        QVERIFY(Poll(Link, {QStringLiteral("-a"), QStringLiteral("5"), QStringLiteral("-b"), QStringLiteral("9600"),
                               QStringLiteral("-P"), QStringLiteral("none"), QStringLiteral("-r"), QStringLiteral("69")})
                    .contains(QLatin1String("timed out")));
        Stop(Sim);
        // Stderr is read once more after exit, to collect the log lines written since the last
        // read.
        Log += Sim.readAllStandardError();
        QVERIFY2(Log.contains("answered slave 5 function 3 register 69 at 38400 N1"), Log.constData());
        QVERIFY2(Log.contains("refused slave 5 function 3 at 9600 N1"), Log.constData());
        // The symlink is gone once the program has been terminated.
        QVERIFY(!QFileInfo::exists(Link));
    }

    void OptionsAndPresets()
    {
        const QString Presets = Dir.filePath(QStringLiteral("Presets.fil"));
        QProcess Sqlite;
        // sqlite3 builds a one-column table of 100 rows in insertion order; row 12 holds 100, row
        // 40 holds 321 and every other row holds 0.
        QString Sql = QStringLiteral("CREATE TABLE Parameters (Value INTEGER);");
        for (int p = 0; p < 100; ++p)
            Sql += QStringLiteral("INSERT INTO Parameters VALUES (%1);").arg(p == 12 ? 100 : p == 40 ? 321 : 0);
        Sqlite.start(QStringLiteral("sqlite3"), {Presets, Sql});
        QVERIFY(Sqlite.waitForFinished(10000));
        QCOMPARE(Sqlite.exitCode(), 0);

        QProcess Sim;
        const QString Device = Start(Sim, {QStringLiteral("--presets"), Presets, QStringLiteral("--address"), QStringLiteral("7"),
                                             QStringLiteral("--baud"), QStringLiteral("19200"), QStringLiteral("--parity"),
                                             QStringLiteral("N2"), QStringLiteral("--layout"), QStringLiteral("1")});
        QVERIFY(!Device.isEmpty());
        // N2 is polled as no parity with two stop bits (-s 2).
        const QString Output = Poll(Device, {QStringLiteral("-a"), QStringLiteral("7"), QStringLiteral("-b"), QStringLiteral("19200"),
                                                QStringLiteral("-P"), QStringLiteral("none"), QStringLiteral("-s"), QStringLiteral("2"),
                                                QStringLiteral("-r"), QStringLiteral("39"), QStringLiteral("-c"), QStringLiteral("1")});
        // In layout 1, register 39 is parameter 40, which holds the 321 from the presets.
        QVERIFY2(Output.contains(QLatin1String("[39]: \t321")), qPrintable(Output));
        Stop(Sim);
    }

    void RefusesBadOptions_data()
    {
        QTest::addColumn<QStringList>("Arguments");
        QTest::newRow("address 0") << QStringList{QStringLiteral("--address"), QStringLiteral("0")};
        QTest::newRow("baud 1200") << QStringList{QStringLiteral("--baud"), QStringLiteral("1200")};
        QTest::newRow("parity X1") << QStringList{QStringLiteral("--parity"), QStringLiteral("X1")};
        QTest::newRow("layout 2") << QStringList{QStringLiteral("--layout"), QStringLiteral("2")};
        QTest::newRow("missing presets") << QStringList{QStringLiteral("--presets"), QStringLiteral("/nonexistent.fil")};
        QTest::newRow("unknown fault") << QStringList{QStringLiteral("--fault"), QStringLiteral("gremlins")};
    }
    void RefusesBadOptions()
    {
        QFETCH(QStringList, Arguments);
        QProcess Sim;
        Sim.start(QStringLiteral(VANTELO_SIM_PATH), Arguments);
        QVERIFY(Sim.waitForFinished(5000));
        // Each bad option ends the program with exit code 2, before any pty path is printed, with
        // a message on standard error.
        QCOMPARE(Sim.exitCode(), 2);
        QVERIFY(Sim.readAllStandardOutput().isEmpty());
        QVERIFY(!Sim.readAllStandardError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_SimProgram.moc"
