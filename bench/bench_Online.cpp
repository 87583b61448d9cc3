// CPU use of the main window, shown on the Basic tab with its 50 ms display
// timer, first offline (the floor) and then online and idle with the 200 ms
// continuous read against vantelo-sim running as its own process on a pty.
//
//   bench_Online [--seconds S]
//
// Runs offscreen with a private HOME and XDG folders; port 1 is the unit.
#include "FormMain.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

void RunFor(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

struct Sample
{
    double Wall = 0;
    double Cpu = 0;
    int Reads = 0;
    int Failures = 0;
};

Sample Measure(int Seconds, int& Reads, int& Failures)
{
    const int ReadsBefore = Reads;
    const int FailuresBefore = Failures;
    const double CpuBefore = ProcessCpuSeconds();
    QElapsedTimer Wall;
    Wall.start();
    RunFor(Seconds * 1000);
    Sample Out;
    Out.Wall = Wall.nsecsElapsed() / 1e9;
    Out.Cpu = ProcessCpuSeconds() - CpuBefore;
    Out.Reads = Reads - ReadsBefore;
    Out.Failures = Failures - FailuresBefore;
    return Out;
}

void Print(const char* Name, const Sample& S)
{
    std::printf("%-34s %6.2f s wall  %7.1f ms CPU  %6.3f %% of one CPU  %5.2f reads/s  %d failed\n", Name, S.Wall,
                1000 * S.Cpu, 100 * S.Cpu / S.Wall, S.Reads / S.Wall, S.Failures);
}

}

int main(int argc, char** argv)
{
    QTemporaryDir Home;
    if (!Home.isValid())
        return 1;
    qputenv("HOME", Home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", Home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", Home.filePath(QStringLiteral("cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", Home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    ProgramFolder::SetOverride(QStringLiteral(VANTELO_BIN_DIR));

    int Seconds = 20;
    const QStringList Args = App.arguments();
    if (const auto At = Args.indexOf(QStringLiteral("--seconds")); At >= 0 && At + 1 < Args.size())
        Seconds = std::max(1, Args.at(At + 1).toInt());

    // A hung modal box offscreen would wait for ever.
    QTimer::singleShot((4 * Seconds + 60) * 1000, [] {
        std::fprintf(stderr, "timed out\n");
        std::_Exit(2);
    });

    // The unit on its own process, with the window's default line: 38400, N2, slave 1.
    QProcess Sim;
    Sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Sim.start(QStringLiteral(VANTELO_SIM_PATH),
              {QStringLiteral("--quiet"), QStringLiteral("--address"), QStringLiteral("1"), QStringLiteral("--baud"),
               QStringLiteral("38400"), QStringLiteral("--parity"), QStringLiteral("N2"), QStringLiteral("--presets"),
               QStringLiteral(VANTELO_BIN_DIR "/Presets.fil")});
    if (!Sim.waitForStarted(5000) || !Sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "vantelo-sim did not start\n");
        return 1;
    }
    const QString Device = QString::fromLocal8Bit(Sim.readLine()).trimmed();
    {
        QSettings Store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vantelo"), QStringLiteral("Vantelo"));
        Store.setValue(QStringLiteral("Ports/1"), Device);
        Store.setValue(QStringLiteral("Options/CommPort"), 1);
        Store.setValue(QStringLiteral("Options/BaudRate"), 4);
        Store.setValue(QStringLiteral("Options/ParityStop"), 1);
        Store.setValue(QStringLiteral("Options/NetworkAddress"), 1);
    }

    int Result = 0;
    {
        FormMain Window;
        if (!Window.Form_Load({})) {
            std::fprintf(stderr, "Form_Load failed\n");
            return 1;
        }
        Window.show();
        int Reads = 0;
        int Failures = 0;
        QObject::connect(Window.Mbaxp1, &Mbaxp1::RequestDone, [&Reads](int) { ++Reads; });
        QObject::connect(Window.Mbaxp1, &Mbaxp1::RequestError, [&Reads, &Failures](int, int) {
            ++Reads;
            ++Failures;
        });
        std::printf("Basic tab shown: %s, display timer %s at %d ms; %d s per phase\n",
                    Window.CurrentTab == FormMain::TabBasic ? "yes" : "no",
                    Window.Timer1->isActive() ? "running" : "stopped", Window.Timer1->interval(), Seconds);

        RunFor(2000);
        const Sample Offline = Measure(Seconds, Reads, Failures);

        Window.GoOnline(true);
        QElapsedTimer Wait;
        Wait.start();
        while (Wait.elapsed() < 20000 && !(Window.Mbaxp1->IsOpen() && Reads >= 5))
            RunFor(100);
        if (!Window.Mbaxp1->IsOpen() || Reads < 5) {
            std::fprintf(stderr, "did not go online: %s\n", qPrintable(Window.StatusText()));
            Result = 1;
        } else {
            std::printf("status: %s\n", qPrintable(Window.StatusText()));
            RunFor(2000);
            const Sample Online = Measure(Seconds, Reads, Failures);
            Print("offline, display timer (floor)", Offline);
            Print("online, idle, 200 ms cycle", Online);
            std::printf("online CPU over the floor: ratio %.2f, %.3f ms of CPU per second more\n",
                        Online.Cpu / Online.Wall / (Offline.Cpu / Offline.Wall),
                        1000 * (Online.Cpu / Online.Wall - Offline.Cpu / Offline.Wall));
            // What going online adds, shared out over the reads made.
            if (Online.Reads > 0)
                std::printf("added CPU per read: %.3f ms\n",
                            1000 * (Online.Cpu - Offline.Cpu / Offline.Wall * Online.Wall) / Online.Reads);
            Window.GoOffline();
        }
    }
    Sim.terminate();
    Sim.waitForFinished(5000);
    return Result;
}
