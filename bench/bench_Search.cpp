// A search over the whole address range against the simulated unit running as
// its own process, one unit at address 5: the time taken against the floor of
// 247 probes times the search's response time-out.
#include "ConnectionController.h"
#include "ConnectionSession.h"
#include "DeviceSearch.h"
#include "QuietConnectionWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int BaudIndex = 4;  // 38400, the unit's own setting
constexpr int Probes = 247;
constexpr int ProbeBytes = 8;

void BM_WholeRangeSearch(benchmark::State& State)
{
    QuietConnectionWindow Window;
    ConnectionSession Session(Window);
    DeviceSearch Search(Session, [] { return DeviceSearch::Range{}; });
    QObject::connect(&Session.Controller(), &ConnectionController::FoundDevice, &Search, &DeviceSearch::FoundDevice);
    int Found = 0;
    QObject::connect(&Search, &DeviceSearch::DeviceFound, [&](int Address, int, int, int) {
        if (Address == 5)
            ++Found;
    });
    Search.Load(1, BaudIndex, 0);

    double Milliseconds = 0;
    for (auto _ : State) {
        QElapsedTimer Clock;
        Clock.start();
        if (!Search.Start()) {
            State.SkipWithError("cannot open");
            return;
        }
        QEventLoop Loop;
        QObject::connect(&Search, &DeviceSearch::SearchEnded, &Loop, &QEventLoop::quit);
        if (Search.IsSearching())
            Loop.exec();
        Milliseconds += static_cast<double>(Clock.nsecsElapsed()) / 1e6;
    }
    if (Found != static_cast<int>(State.iterations()))
        State.SkipWithError("the unit at address 5 was not found every time");
    const double Floor = static_cast<double>(Probes) * DeviceSearch::SearchTimeoutFor(BaudIndex);
    // The time-out counts from when the probe has left the wire: its eight
    // bytes at 38400 baud, ten bits each.
    const double WireFloor = Floor + Probes * ProbeBytes * 10 * 1000.0 / 38400;
    const double PerSearch = Milliseconds / static_cast<double>(State.iterations());
    State.counters["floor_ms"] = Floor;
    State.counters["search_ms"] = PerSearch;
    State.counters["ratio"] = PerSearch / Floor;
    State.counters["ratio_with_wire"] = PerSearch / WireFloor;
}

} // namespace

BENCHMARK(BM_WholeRangeSearch)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Our own settings store, so port 1 can name the unit without touching the user's.
    QTemporaryDir Config;
    qputenv("XDG_CONFIG_HOME", Config.path().toLocal8Bit());
    QCoreApplication App(argc, argv);

    QProcess Sim;
    Sim.start(QStringLiteral(VANTELO_SIM_PATH),
              {QStringLiteral("--quiet"), QStringLiteral("--address"), QStringLiteral("5"), QStringLiteral("--baud"),
               QStringLiteral("38400"), QStringLiteral("--parity"), QStringLiteral("N1")});
    if (!Sim.waitForStarted(5000) || !Sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "vantelo-sim did not start\n");
        return 1;
    }
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"))
        .setValue(QStringLiteral("Ports/1"), QString::fromLocal8Bit(Sim.readLine()).trimmed());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Sim.terminate();
    Sim.waitForFinished(5000);
    return 0;
}
