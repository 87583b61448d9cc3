// Start-up of the real program to its first shown window, from outside.
//
//   bench_Startup [--runs N] [--session-bus] [--program PATH]...
//
// Starts a private Xvfb and, interleaved, the program (bin/vantelo, or each
// --program, say an older build) and two floors, each as a whole process: an
// empty QMainWindow (bench_EmptyWindow) and the same window with one tool
// button and one label. A run is timed from starting the process to the X
// server's map of a top-level window whose _NET_WM_PID is that process; the
// window is then asked to close as a window manager would, so the program ends
// normally. Returning starts share one private HOME made by an untimed first
// run; a first start gets a new, empty HOME every time. Beside the wall time,
// the CPU time the process used up to its map, which the machine's load sways
// less. With --session-bus every process finds a private session bus, as on a
// desktop; without it, none.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <poll.h>
#include <unistd.h>

namespace {

struct Display
{
    QProcess Server;
    QString Name;
    QProcess Bus;
    QString SessionBus; // the private session bus's address, if one runs
    xcb_connection_t* Connection = nullptr;
    xcb_window_t Root = 0;
    xcb_atom_t WmPid = 0;
    xcb_atom_t WmProtocols = 0;
    xcb_atom_t WmDeleteWindow = 0;

    ~Display()
    {
        if (Connection)
            xcb_disconnect(Connection);
        Server.terminate();
        Server.waitForFinished(5000);
        if (Bus.state() != QProcess::NotRunning) {
            Bus.terminate();
            Bus.waitForFinished(5000);
        }
    }
};

xcb_atom_t Atom(xcb_connection_t* Connection, const char* Name)
{
    const auto Cookie = xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> Reply(xcb_intern_atom_reply(Connection, Cookie, nullptr),
                                                                         &std::free);
    return Reply ? Reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Xvfb on the first free display number, which it reports on a pipe.
bool StartDisplay(Display& Into)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return false;
    Into.Server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Into.Server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QString::number(Pipe[1]),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1280x1024x24")});
    ::close(Pipe[1]);
    QByteArray Number;
    pollfd Wait{Pipe[0], POLLIN, 0};
    while (!Number.contains('\n') && ::poll(&Wait, 1, 10000) > 0) {
        char Buffer[16];
        const ssize_t n = ::read(Pipe[0], Buffer, sizeof Buffer);
        if (n <= 0)
            break;
        Number.append(Buffer, n);
    }
    ::close(Pipe[0]);
    if (!Number.contains('\n'))
        return false;
    Into.Name = QLatin1Char(':') + QString::fromLatin1(Number.trimmed());
    Into.Connection = xcb_connect(Into.Name.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(Into.Connection))
        return false;
    Into.Root = xcb_setup_roots_iterator(xcb_get_setup(Into.Connection)).data->root;
    const uint32_t Mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(Into.Connection, Into.Root, XCB_CW_EVENT_MASK, &Mask);
    Into.WmPid = Atom(Into.Connection, "_NET_WM_PID");
    Into.WmProtocols = Atom(Into.Connection, "WM_PROTOCOLS");
    Into.WmDeleteWindow = Atom(Into.Connection, "WM_DELETE_WINDOW");
    xcb_flush(Into.Connection);
    return true;
}

qint64 WindowPid(const Display& D, xcb_window_t Window)
{
    const auto Cookie = xcb_get_property(D.Connection, 0, Window, D.WmPid, XCB_ATOM_CARDINAL, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> Reply(
        xcb_get_property_reply(D.Connection, Cookie, nullptr), &std::free);
    if (!Reply || xcb_get_property_value_length(Reply.get()) != 4)
        return -1;
    return *static_cast<const uint32_t*>(xcb_get_property_value(Reply.get()));
}

// Waits for the map of a top-level window of Pid: the window, or 0 on time-out.
xcb_window_t WaitForMappedWindow(Display& D, qint64 Pid, int TimeoutMs)
{
    QElapsedTimer Since;
    Since.start();
    pollfd Wait{xcb_get_file_descriptor(D.Connection), POLLIN, 0};
    while (Since.elapsed() < TimeoutMs) {
        while (xcb_generic_event_t* Event = xcb_poll_for_event(D.Connection)) {
            xcb_window_t Found = 0;
            if ((Event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto* Map = reinterpret_cast<xcb_map_notify_event_t*>(Event);
                if (!Map->override_redirect && Map->event == D.Root && WindowPid(D, Map->window) == Pid)
                    Found = Map->window;
            }
            std::free(Event);
            if (Found)
                return Found;
        }
        if (xcb_connection_has_error(D.Connection))
            return 0;
        ::poll(&Wait, 1, 100);
    }
    return 0;
}

void AskToClose(Display& D, xcb_window_t Window)
{
    xcb_client_message_event_t Message{};
    Message.response_type = XCB_CLIENT_MESSAGE;
    Message.format = 32;
    Message.window = Window;
    Message.type = D.WmProtocols;
    Message.data.data32[0] = D.WmDeleteWindow;
    Message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(D.Connection, 0, Window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&Message));
    xcb_flush(D.Connection);
}

QProcessEnvironment Environment(const Display& D, const QString& Home)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    Env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (D.SessionBus.isEmpty())
        Env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    else
        Env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), D.SessionBus);
    Env.insert(QStringLiteral("DISPLAY"), D.Name);
    Env.insert(QStringLiteral("HOME"), Home);
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home + QStringLiteral("/config"));
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Home + QStringLiteral("/data"));
    Env.insert(QStringLiteral("XDG_CACHE_HOME"), Home + QStringLiteral("/cache"));
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home);
    return Env;
}

// A private session bus, as a desktop session has: without one, Qt's
// accessibility tries to launch a bus at the first button text and waits.
bool StartSessionBus(Display& Into)
{
    Into.Bus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!Into.Bus.waitForStarted(10000))
        return false;
    while (!Into.Bus.canReadLine() && Into.Bus.waitForReadyRead(10000)) {
    }
    Into.SessionBus = QString::fromUtf8(Into.Bus.readLine()).trimmed();
    return !Into.SessionBus.isEmpty();
}

// CPU time of all threads of Pid so far, ms, from the scheduler's own account
// (nanoseconds, where the tick counts of /proc/<pid>/stat are 10 ms coarse).
double ProcessCpuMs(qint64 Pid)
{
    double Ns = 0;
    const QDir Tasks(QStringLiteral("/proc/%1/task").arg(Pid));
    for (const QString& Task : Tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile Stat(Tasks.filePath(Task + QStringLiteral("/schedstat")));
        if (Stat.open(QIODevice::ReadOnly))
            Ns += Stat.readAll().split(' ').value(0).toDouble();
    }
    return Ns / 1e6;
}

struct Run
{
    double WallMs = -1; // process start to its mapped window; negative when none came within a minute
    double CpuMs = 0;   // the process's CPU time up to then
};

Run TimeStart(Display& D, const QString& Program, const QStringList& Arguments, const QString& Home)
{
    QProcess Child;
    Child.setProcessEnvironment(Environment(D, Home));
    Child.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer Wall;
    Wall.start();
    Child.start(Program, Arguments);
    if (!Child.waitForStarted(10000))
        return {};
    const xcb_window_t Window = WaitForMappedWindow(D, Child.processId(), 60000);
    const Run Timed{Wall.nsecsElapsed() / 1e6, ProcessCpuMs(Child.processId())};
    if (Window)
        AskToClose(D, Window);
    if (!Window || !Child.waitForFinished(10000)) {
        Child.kill();
        Child.waitForFinished(5000);
        return {};
    }
    return Timed;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

struct Series
{
    QString Label;
    QString Program;
    QStringList Arguments;
    bool First;
    QTemporaryDir ReturningHome;
    std::vector<double> Times;
    std::vector<double> Cpu;
};

}

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    int Runs = 15;
    const QStringList Args = App.arguments();
    if (const auto At = Args.indexOf(QStringLiteral("--runs")); At >= 0 && At + 1 < Args.size())
        Runs = std::max(1, Args.at(At + 1).toInt());

    Display D;
    if (!StartDisplay(D)) {
        std::fprintf(stderr, "cannot start a private Xvfb\n");
        return 1;
    }
    if (Args.contains(QStringLiteral("--session-bus")) && !StartSessionBus(D)) {
        std::fprintf(stderr, "cannot start a private session bus\n");
        return 1;
    }
    QStringList Programs;
    for (qsizetype At = Args.indexOf(QStringLiteral("--program")); At >= 0 && At + 1 < Args.size();
         At = Args.indexOf(QStringLiteral("--program"), At + 2))
        Programs << Args.at(At + 1);
    if (Programs.isEmpty())
        Programs << QStringLiteral(VANTELO_BIN_DIR "/vantelo");
    const QString Empty = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_EmptyWindow");
    // The two floors first, then each program; every one in a returning and a first start.
    struct Started
    {
        QString Label;
        QString Program;
        QStringList Arguments;
    };
    std::vector<Started> Starts{{QStringLiteral("empty window"), Empty, {}},
                                {QStringLiteral("window, a button and a label"), Empty,
                                 {QStringLiteral("--button-and-label")}}};
    for (const QString& Program : Programs)
        Starts.push_back({Program, Program, {}});
    std::vector<std::unique_ptr<Series>> All;
    for (const Started& Start : Starts)
        for (const bool First : {false, true})
            All.push_back(std::make_unique<Series>(
                Series{Start.Label + (First ? QStringLiteral(", first") : QStringLiteral(", returning")),
                       Start.Program, Start.Arguments, First, {}, {}, {}}));

    // An untimed first start in each returning home leaves settings and the
    // file type behind, and warms the file caches for every series alike.
    for (auto& P : All) {
        Series& S = *P;
        if (!S.First && TimeStart(D, S.Program, S.Arguments, S.ReturningHome.path()).WallMs < 0) {
            std::fprintf(stderr, "%s: no window\n", qPrintable(S.Label));
            return 1;
        }
    }
    for (int k = 0; k < Runs; ++k) {
        // Interleaved, so a change in the machine's load hits every series alike.
        for (auto& P : All) {
            Series& S = *P;
            QTemporaryDir FreshHome;
            const Run R = TimeStart(D, S.Program, S.Arguments, S.First ? FreshHome.path() : S.ReturningHome.path());
            if (R.WallMs < 0) {
                std::fprintf(stderr, "%s: no window\n", qPrintable(S.Label));
                return 1;
            }
            S.Times.push_back(R.WallMs);
            S.Cpu.push_back(R.CpuMs);
        }
    }
    std::printf("display %s, %s, %d runs each, process start to mapped window, ms\n", qPrintable(D.Name),
                D.SessionBus.isEmpty() ? "no session bus" : "private session bus", Runs);
    std::printf("%-40s %8s %8s %8s %10s %6s %9s %8s\n", "", "median", "min", "max", "CPU median", "ratio", "CPU ratio",
                "ratio 2");
    for (size_t k = 0; k < All.size(); ++k) {
        const Series& S = *All[k];
        // ratio and CPU ratio against the empty window, ratio 2 against the button and label
        const Series& Floor = *All[k % 2];
        const Series& TextFloor = *All[2 + k % 2];
        std::printf("%-40s %8.1f %8.1f %8.1f %10.1f %6.2f %9.2f %8.2f\n", qPrintable(S.Label.right(40)),
                    Median(S.Times), *std::min_element(S.Times.begin(), S.Times.end()),
                    *std::max_element(S.Times.begin(), S.Times.end()), Median(S.Cpu),
                    Median(S.Times) / Median(Floor.Times), Median(S.Cpu) / Median(Floor.Cpu),
                    Median(S.Times) / Median(TextFloor.Times));
    }
    return 0;
}
