// The Modbus master against the simulated unit running as its own process:
// what the master adds to a request beyond the reply's arrival, and the CPU
// it uses while the 200 ms continuous read runs.
#include "CommSettings.h"
#include "ModbusRtuCodec.h"
#include "Mbaxp1.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

QString UnitDevice;

double ProcessCpuSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + Now.tv_nsec / 1e9;
}

// Waits on the event loop until Done() or five seconds.
template <typename Condition>
void Pump(Condition Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The same read on a bare QSerialPort: request out, bytes in until the reply
// is complete. Its time is the pty and the unit; ours minus this is the master.
void BM_BareSerialPortRead(benchmark::State& State)
{
    const int Quantity = static_cast<int>(State.range(0));
    QSerialPort Port(UnitDevice);
    Port.open(QIODevice::ReadWrite);
    Port.setBaudRate(38400);
    ModbusRtuCodec::Request Request;
    Request.Slave = 1;
    Request.Quantity = static_cast<quint16>(Quantity);
    const QByteArray Frame = ModbusRtuCodec::EncodeRequest(Request);
    const int Expected = ModbusRtuCodec::ExpectedReplyLength(Request);
    for (auto _ : State) {
        QByteArray Reply;
        Port.write(Frame);
        Pump([&] {
            Reply += Port.readAll();
            return Reply.size() >= Expected;
        });
        if (Reply.size() != Expected)
            State.SkipWithError("no full reply");
    }
}

void BM_Mbaxp1Read(benchmark::State& State)
{
    const int Quantity = static_cast<int>(State.range(0));
    Mbaxp1 Control;
    CommSettings::SetMbaxp1CommProperties(Control, 1, 4, 0, 100);
    if (!Control.OpenConnection()) {
        State.SkipWithError("cannot open");
        return;
    }
    Control.DefineRead(1, 1, 0, Quantity, 1000);
    int Events = 0;
    int Failures = 0;
    QObject::connect(&Control, &Mbaxp1::RequestDone, [&](int) { ++Events; });
    QObject::connect(&Control, &Mbaxp1::RequestError, [&](int, int) { ++Events; ++Failures; });
    for (auto _ : State) {
        const int Before = Events;
        Control.SendOnce(1);
        Pump([&] { return Events > Before; });
    }
    if (Failures > 0)
        State.SkipWithError("requests failed");
}

void BM_Mbaxp1CycleCpu(benchmark::State& State)
{
    Mbaxp1 Control;
    CommSettings::SetMbaxp1CommProperties(Control, 1, 4, 0, 0);
    if (!Control.OpenConnection()) {
        State.SkipWithError("cannot open");
        return;
    }
    Control.DefineRead(1, 1, 0, 99, CommSettings::CycleTimeFor(4));
    int Runs = 0;
    int Failures = 0;
    QObject::connect(&Control, &Mbaxp1::RequestDone, [&](int) { ++Runs; });
    QObject::connect(&Control, &Mbaxp1::RequestError, [&](int, int) { ++Runs; ++Failures; });
    for (auto _ : State) {
        const double CpuBefore = ProcessCpuSeconds();
        QElapsedTimer Wall;
        Wall.start();
        Control.StartCycle(1);
        QEventLoop Loop;
        QTimer::singleShot(10000, &Loop, &QEventLoop::quit);
        Loop.exec();
        Control.StopCycle(1);
        const double Seconds = Wall.elapsed() / 1000.0;
        State.counters["cpu_percent"] = 100.0 * (ProcessCpuSeconds() - CpuBefore) / Seconds;
        State.counters["runs_per_s"] = Runs / Seconds;
        State.counters["failures"] = Failures;
    }
}

// The identification read (every 500 ms) at 2400 baud with no unit answering:
// each run ends by its time-out, and the next is overdue by then, so the
// period is the time-out plus the request's time on the wire and nothing more.
void BM_SilentIdentificationCycle(benchmark::State& State)
{
    constexpr int BaudIndex = 0;
    constexpr int RequestBytes = 8;
    constexpr int Runs = 6;
    Mbaxp1 Control;
    CommSettings::SetMbaxp1CommProperties(Control, 1, BaudIndex, 0, 0);
    if (!Control.OpenConnection()) {
        State.SkipWithError("cannot open");
        return;
    }
    // The unit runs 38400 baud: a request at 2400 is never answered.
    Control.DefineRead(3, 1, 69, 1, 500);
    QList<qint64> Ends;
    QElapsedTimer Clock;
    QObject::connect(&Control, &Mbaxp1::RequestDone, [&](int) { Ends << -1; });
    QObject::connect(&Control, &Mbaxp1::RequestError, [&](int, int) { Ends << Clock.nsecsElapsed(); });
    for (auto _ : State) {
        Ends.clear();
        Clock.start();
        Control.StartCycle(3);
        QEventLoop Loop;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
            if (Ends.size() > Runs)
                Loop.quit();
        });
        Poll.start(10);
        Loop.exec();
        Control.StopCycle(3);
    }
    if (Ends.contains(-1)) {
        State.SkipWithError("a run was answered");
        return;
    }
    const double Timeout = CommSettings::TimeoutFor(BaudIndex);
    const double Wire = RequestBytes * 10 * 1000.0 / 2400;
    const double Period = static_cast<double>(Ends.last() - Ends.first()) / 1e6 / (Ends.size() - 1);
    State.counters["timeout_ms"] = Timeout;
    State.counters["floor_ms"] = Timeout + Wire;
    State.counters["period_ms"] = Period;
    State.counters["ratio"] = Period / (Timeout + Wire);
}

}

BENCHMARK(BM_BareSerialPortRead)->Arg(1)->Arg(99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mbaxp1Read)->Arg(1)->Arg(99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mbaxp1CycleCpu)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilentIdentificationCycle)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Our own settings store, so port 1 can name the unit without touching the user's.
    QTemporaryDir Config;
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    QCoreApplication App(argc, argv);

    QProcess Sim;
    Sim.start(QStringLiteral(VANTELO_SIM_PATH), {QStringLiteral("--quiet")});
    if (!Sim.waitForStarted(5000) || !Sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "vantelo-sim did not start\n");
        return 1;
    }
    UnitDevice = QString::fromLocal8Bit(Sim.readLine()).trimmed();
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"))
        .setValue(QStringLiteral("Ports/1"), UnitDevice);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sim.terminate();
    Sim.waitForFinished(5000);
    return 0;
}
