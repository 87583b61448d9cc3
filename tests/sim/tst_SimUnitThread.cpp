#include "ModbusRtuCodec.h"
#include "SimUnitThread.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// The unit on a thread of its own answers while the thread that talks to it
// processes no event at all; what that thread reads or sets of the unit goes
// through the unit's thread.
class TestSimUnitThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void AnswersWhileTheCallerIsBusy()
    {
        SimUnitThread Sim;
        const QString Path = Sim.Call([](SimUnit& Unit) {
            QString Error;
            return Unit.Start(QString(), &Error) ? Unit.DevicePath() : QString();
        });
        QVERIFY(!Path.isEmpty());
        QSignalSpy Frames(&Sim, &SimUnitThread::FrameHandled);
        Sim.SetValue(40, 0x1234);
        QCOMPARE(Sim.Value(40), 0x1234);

        // The unit's own line settings, 38400 N1.
        const int Line = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(Line >= 0);
        const auto CloseLine = qScopeGuard([Line] { ::close(Line); });
        termios Mode{};
        QVERIFY(::tcgetattr(Line, &Mode) == 0);
        ::cfmakeraw(&Mode);
        ::cfsetspeed(&Mode, B38400);
        QVERIFY(::tcsetattr(Line, TCSANOW, &Mode) == 0);

        const QByteArray Request = ModbusRtuCodec::WithCrc(QByteArray::fromHex("010300000001"));
        QCOMPARE(::write(Line, Request.constData(), Request.size()), Request.size());
        // No event is processed on this thread until the reply is in.
        pollfd Wait{Line, POLLIN, 0};
        QCOMPARE(::poll(&Wait, 1, 10000), 1);
        char Reply[64] = {};
        QCOMPARE(::read(Line, Reply, sizeof Reply), 7);
        QVERIFY(ModbusRtuCodec::CrcValid(Reply, 7));
        QCOMPARE(QByteArray(Reply, 2), QByteArray::fromHex("0103"));

        // The frame is reported on this thread once its events run.
        QTRY_COMPARE(Frames.size(), 1);
        QCOMPARE(Frames.at(0).at(0).toInt(), 1);
        QCOMPARE(Frames.at(0).at(1).toInt(), 3);
        QCOMPARE(Frames.at(0).at(2).toBool(), true);
    }
};

QTEST_MAIN(TestSimUnitThread)
#include "tst_SimUnitThread.moc"
