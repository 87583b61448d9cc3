// CPU use of the main window, shown on the Basic tab with its 50 ms display
// timer, offline and then online and idle with the 200 ms continuous read
// against vantelo-sim running as its own process on a pty; the floor is an
// empty QMainWindow shown the same way in the same run.
//
//   bench_Online [--seconds S] [--paints] [--events]
//
// --paints lists, for the offline and the online phase, which widgets were
// painted how often and over how many pixels; --events the CPU each kind of
// event took there, with the paint events inside them.
//
// Runs on a private Xvfb that it starts itself, so the X server's own CPU is
// counted beside the program's; a private HOME and XDG folders; port 1 is the unit.
#include "ConnectionSession.h"
#include "DisplaySetup.h"
#include "FormMain.h"
#include "Mbaxp1.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QPaintEvent>
#include <QMainWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <ctime>

#include <unistd.h>

namespace {

// CPU time of the calling thread: the main thread, where all of it is called.
double ThreadCpuSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    timespec Now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

// User and system time of another process so far, from /proc.
double OtherProcessCpuSeconds(qint64 Pid)
{
    QFile Stat(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray Line = Stat.readAll();
    // The fields after the command name, which may hold blanks, start after its ')'.
    const QList<QByteArray> Fields = Line.mid(Line.lastIndexOf(')') + 2).split(' ');
    if (Fields.size() < 13)
        return 0;
    const double Ticks = double(Fields.at(11).toLongLong() + Fields.at(12).toLongLong());
    return Ticks / double(::sysconf(_SC_CLK_TCK));
}

// Paint events per widget: how many and how many pixels, while on.
class PaintCounter : public QObject
{
public:
    struct Count
    {
        int Events = 0;
        qint64 Pixels = 0;
        qint64 Rects = 0;
    };
    QMap<QString, Count> Counts;

    void Print(const char* Phase, double Seconds) const
    {
        std::printf("paints %s, per second:\n", Phase);
        for (auto It = Counts.cbegin(); It != Counts.cend(); ++It)
            std::printf("  %-44s %6.2f events %9.0f px %5.1f rectangles each\n", qPrintable(It.key()),
                        It->Events / Seconds, double(It->Pixels) / Seconds, double(It->Rects) / It->Events);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint) {
            QString Name = QString::fromLatin1(Watched->metaObject()->className());
            if (!Watched->objectName().isEmpty())
                Name += QLatin1Char(' ') + Watched->objectName();
            Count& C = Counts[Name];
            ++C.Events;
            C.Rects += static_cast<QPaintEvent*>(Event)->region().rectCount();
            for (const QRect& R : static_cast<QPaintEvent*>(Event)->region())
                C.Pixels += qint64(R.width()) * R.height();
        }
        return false;
    }
};

// CPU of the outermost event deliveries, by event type and receiver class:
// what the event loop spends outside them is the loop itself.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;
    struct Count
    {
        int Events = 0;
        double Cpu = 0;
    };
    QMap<QString, Count> Counts;
    QMap<QString, Count> Nested;
    bool On = false;

    bool notify(QObject* Receiver, QEvent* Event) override
    {
        if (!On)
            return QApplication::notify(Receiver, Event);
        // Paints inside an outer delivery are listed apart, not added to the sum.
        const bool NestedPaint = Depth > 0 && Event->type() == QEvent::Paint;
        if (Depth > 0 && !NestedPaint) {
            ++Depth;
            const bool Result = QApplication::notify(Receiver, Event);
            --Depth;
            return Result;
        }
        // Named first: a receiver or event may be gone afterwards.
        QString Name = NestedPaint ? QStringLiteral("  paint ") : QString::number(int(Event->type())) + QLatin1Char(' ');
        Name += QString::fromLatin1(Receiver->metaObject()->className());
        if (!Receiver->objectName().isEmpty())
            Name += QLatin1Char(' ') + Receiver->objectName();
        if (const auto* Notifier = qobject_cast<QSocketNotifier*>(Receiver))
            Name += Notifier->type() == QSocketNotifier::Read ? QStringLiteral(" read") : QStringLiteral(" write");
        const double Before = ThreadCpuSeconds();
        ++Depth;
        const bool Result = QApplication::notify(Receiver, Event);
        --Depth;
        Count& C = (NestedPaint ? Nested : Counts)[Name];
        ++C.Events;
        C.Cpu += ThreadCpuSeconds() - Before;
        return Result;
    }

    static void Print(const QMap<QString, Count>& Counts, const QMap<QString, Count>& Nested, const char* Phase,
                      double Seconds, double TotalCpu, double MainThreadCpu)
    {
        double Sum = 0;
        std::printf("events %s, per second (type, receiver: events, ms CPU):\n", Phase);
        for (auto It = Counts.cbegin(); It != Counts.cend(); ++It) {
            Sum += It->Cpu;
            std::printf("  %-52s %7.2f %8.3f\n", qPrintable(It.key()), It->Events / Seconds, 1000 * It->Cpu / Seconds);
        }
        std::printf("  %-52s %7s %8.3f\n", "outside these: the loop", "", 1000 * (MainThreadCpu - Sum) / Seconds);
        std::printf("  %-52s %7s %8.3f\n", "outside these: other threads", "", 1000 * (TotalCpu - MainThreadCpu) / Seconds);
        for (auto It = Nested.cbegin(); It != Nested.cend(); ++It)
            std::printf("  %-52s %7.2f %8.3f\n", qPrintable(It.key()), It->Events / Seconds, 1000 * It->Cpu / Seconds);
    }

private:
    int Depth = 0;
};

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
    double ServerCpu = 0;
    double MainThreadCpu = 0;
    int Reads = 0;
    int Failures = 0;
};

Sample Measure(int Seconds, qint64 ServerPid, int& Reads, int& Failures)
{
    const int ReadsBefore = Reads;
    const int FailuresBefore = Failures;
    const double CpuBefore = ProcessCpuSeconds();
    const double MainBefore = ThreadCpuSeconds();
    const double ServerBefore = OtherProcessCpuSeconds(ServerPid);
    QElapsedTimer Wall;
    Wall.start();
    RunFor(Seconds * 1000);
    Sample Out;
    Out.Wall = Wall.nsecsElapsed() / 1e9;
    Out.Cpu = ProcessCpuSeconds() - CpuBefore;
    Out.MainThreadCpu = ThreadCpuSeconds() - MainBefore;
    Out.ServerCpu = OtherProcessCpuSeconds(ServerPid) - ServerBefore;
    Out.Reads = Reads - ReadsBefore;
    Out.Failures = Failures - FailuresBefore;
    return Out;
}

void Print(const char* Name, const Sample& S)
{
    std::printf("%-34s %6.2f s wall  %7.1f ms CPU  %6.3f %% of one CPU  X server %6.3f %%  %5.2f reads/s  %d failed\n",
                Name, S.Wall, 1000 * S.Cpu, 100 * S.Cpu / S.Wall, 100 * S.ServerCpu / S.Wall, S.Reads / S.Wall,
                S.Failures);
}

// A private X server; its display number comes back through a pipe.
bool StartXvfb(QProcess& Server)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return false;
    Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Server.setChildProcessModifier([Read = Pipe[0]] { ::close(Read); });
    Server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(Pipe[1]), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    ::close(Pipe[1]);
    if (!Server.waitForStarted(5000)) {
        ::close(Pipe[0]);
        return false;
    }
    QByteArray Number;
    char C = 0;
    while (::read(Pipe[0], &C, 1) == 1 && C != '\n')
        Number.append(C);
    ::close(Pipe[0]);
    if (Number.isEmpty())
        return false;
    qputenv("DISPLAY", ":" + Number);
    return true;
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
    QProcess Server;
    if (!StartXvfb(Server)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    // As the program starts; the floors' windows share the same display path.
    DisplaySetup::Prepare();
    TimedApplication App(argc, argv);
    DisplaySetup::Ready();
    ProgramFolder::SetOverride(QStringLiteral(VANTELO_BIN_DIR));

    int Seconds = 20;
    const QStringList Args = App.arguments();
    const bool ListPaints = Args.contains(QStringLiteral("--paints"));
    const bool ListEvents = Args.contains(QStringLiteral("--events"));
    if (const auto At = Args.indexOf(QStringLiteral("--seconds")); At >= 0 && At + 1 < Args.size())
        Seconds = std::max(1, Args.at(At + 1).toInt());

    // A hung modal box offscreen would wait for ever.
    QTimer::singleShot((7 * Seconds + 60) * 1000, [] {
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

    int Reads = 0;
    int Failures = 0;
    // Floors: an empty window, the same with a 50 ms timer that does nothing,
    // and with one that repaints a pulse-sized rectangle on each tick.
    Sample Empty;
    Sample EmptyTimer;
    Sample EmptyTick;
    {
        QMainWindow Floor;
        Floor.resize(660, 600);
        auto* Canvas = new QWidget;
        Floor.setCentralWidget(Canvas);
        Floor.show();
        RunFor(2000);
        Empty = Measure(Seconds, Server.processId(), Reads, Failures);
        QTimer Tick;
        Tick.setInterval(50);
        Tick.start();
        EmptyTimer = Measure(Seconds, Server.processId(), Reads, Failures);
        QObject::connect(&Tick, &QTimer::timeout, Canvas, [Canvas] { Canvas->update(QRect(40, 300, 5, 20)); });
        RunFor(500);
        EmptyTick = Measure(Seconds, Server.processId(), Reads, Failures);
    }

    int Result = 0;
    {
        FormMain Window;
        if (!Window.Form_Load({})) {
            std::fprintf(stderr, "Form_Load failed\n");
            return 1;
        }
        Window.show();
        QObject::connect(&Window.Session().Control(), &Mbaxp1::RequestDone, [&Reads](int) { ++Reads; });
        QObject::connect(&Window.Session().Control(), &Mbaxp1::RequestError, [&Reads, &Failures](int, int) {
            ++Reads;
            ++Failures;
        });
        const auto* Timer1 = Window.findChild<QTimer*>(QStringLiteral("Timer1"));
        std::printf("Basic tab shown: %s, display timer %s at %d ms; %d s per phase\n",
                    Window.CurrentTab() == FormMain::TabBasic ? "yes" : "no",
                    Timer1 && Timer1->isActive() ? "running" : "stopped", Timer1 ? Timer1->interval() : 0, Seconds);

        RunFor(2000);
        PaintCounter OfflinePaints;
        if (ListPaints)
            App.installEventFilter(&OfflinePaints);
        App.On = ListEvents;
        const Sample Offline = Measure(Seconds, Server.processId(), Reads, Failures);
        App.On = false;
        const auto OfflineEvents = std::exchange(App.Counts, {});
        const auto OfflineNested = std::exchange(App.Nested, {});
        App.removeEventFilter(&OfflinePaints);

        Window.GoOnline(true);
        QElapsedTimer Wait;
        Wait.start();
        while (Wait.elapsed() < 20000 && !(Window.Session().Control().IsOpen() && Reads >= 5))
            RunFor(100);
        if (!Window.Session().Control().IsOpen() || Reads < 5) {
            std::fprintf(stderr, "did not go online: %s\n", qPrintable(Window.StatusText()));
            Result = 1;
        } else {
            std::printf("status: %s\n", qPrintable(Window.StatusText()));
            RunFor(2000);
            PaintCounter OnlinePaints;
            if (ListPaints)
                App.installEventFilter(&OnlinePaints);
            App.On = ListEvents;
            const Sample Online = Measure(Seconds, Server.processId(), Reads, Failures);
            App.On = false;
            App.removeEventFilter(&OnlinePaints);
            Print("empty QMainWindow (floor)", Empty);
            Print("  with a 50 ms timer doing nothing", EmptyTimer);
            Print("  with a 50 ms timer repainting 5x20 px", EmptyTick);
            Print("offline, display timer", Offline);
            Print("online, idle, 200 ms cycle", Online);
            std::printf("online CPU over offline: ratio %.2f, %.3f ms of CPU per second more\n",
                        Online.Cpu / Online.Wall / (Offline.Cpu / Offline.Wall),
                        1000 * (Online.Cpu / Online.Wall - Offline.Cpu / Offline.Wall));
            // What going online adds, shared out over the reads made.
            if (Online.Reads > 0)
                std::printf("added CPU per read: %.3f ms\n",
                            1000 * (Online.Cpu - Offline.Cpu / Offline.Wall * Online.Wall) / Online.Reads);
            if (ListPaints) {
                OfflinePaints.Print("offline", Offline.Wall);
                OnlinePaints.Print("online", Online.Wall);
            }
            if (ListEvents) {
                TimedApplication::Print(OfflineEvents, OfflineNested, "offline", Offline.Wall, Offline.Cpu, Offline.MainThreadCpu);
                TimedApplication::Print(App.Counts, App.Nested, "online", Online.Wall, Online.Cpu, Online.MainThreadCpu);
            }
            Window.GoOffline();
        }
    }
    Sim.terminate();
    Sim.waitForFinished(5000);
    Server.terminate();
    Server.waitForFinished(5000);
    return Result;
}
