// Start-up to the first shown window, timed as whole process runs.
//
//   bench_Startup [--runs N]
//
// Runs itself N times as "--child main" (the program's own start: FormMain,
// Form_Load, show) and N times as "--child empty" (an empty QMainWindow shown
// the same way, the floor). A child prints one line once its window has had
// its first expose and ends there; the parent times from starting the process
// to that line. Every child runs offscreen with a private HOME and XDG folders.
#include "FormMain.h"
#include "ProgramFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Ends the process at the window's first expose: what comes after is not start-up.
class FirstExpose : public QObject
{
public:
    FirstExpose(QWidget* Window, const QElapsedTimer& SinceMain)
        : Window(Window)
        , SinceMain(SinceMain)
    {
    }

    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Expose && Window->windowHandle() == Watched && Window->windowHandle()->isExposed()) {
            std::printf("shown %.3f\n", SinceMain.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }

private:
    QWidget* Window;
    const QElapsedTimer& SinceMain;
};

int RunChild(int argc, char** argv, bool Main)
{
    QElapsedTimer SinceMain;
    SinceMain.start();
    QApplication App(argc, argv);
    ProgramFolder::SetOverride(QStringLiteral(VANTELO_BIN_DIR));
    std::unique_ptr<QMainWindow> Window;
    if (Main) {
        auto Form = std::make_unique<FormMain>();
        if (!Form->Form_Load({}))
            return EXIT_FAILURE;
        Window = std::move(Form);
    } else {
        Window = std::make_unique<QMainWindow>();
    }
    FirstExpose Watch(Window.get(), SinceMain);
    App.installEventFilter(&Watch);
    Window->show();
    return App.exec();
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    return n % 2 ? Values[n / 2] : (Values[n / 2 - 1] + Values[n / 2]) / 2;
}

struct Timing
{
    std::vector<double> Whole;     // process start to the "shown" line, ms
    std::vector<double> InProcess; // main() to the first expose, ms
};

// One child run; false when it failed or took longer than a minute.
bool TimeChild(const QString& Kind, const QProcessEnvironment& Env, Timing& Into)
{
    QProcess Child;
    Child.setProcessEnvironment(Env);
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer Wall;
    Wall.start();
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), Kind});
    QByteArray Line;
    while (!Line.contains('\n') && Wall.elapsed() < 60000) {
        Child.waitForReadyRead(100);
        Line += Child.readAll();
        if (Child.state() == QProcess::NotRunning && !Child.bytesAvailable() && !Line.contains('\n'))
            break;
    }
    const double Whole = Wall.nsecsElapsed() / 1e6;
    Child.waitForFinished(10000);
    if (!Line.startsWith("shown "))
        return false;
    Into.Whole.push_back(Whole);
    Into.InProcess.push_back(Line.mid(6).trimmed().toDouble());
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv, qstrcmp(argv[2], "main") == 0);

    QCoreApplication App(argc, argv);
    int Runs = 15;
    const QStringList Args = App.arguments();
    if (const auto At = Args.indexOf(QStringLiteral("--runs")); At >= 0 && At + 1 < Args.size())
        Runs = std::max(1, Args.at(At + 1).toInt());

    QTemporaryDir Home;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("HOME"), Home.path());
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.filePath(QStringLiteral("config")));
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Home.filePath(QStringLiteral("data")));
    Env.insert(QStringLiteral("XDG_CACHE_HOME"), Home.filePath(QStringLiteral("cache")));
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Home.path());

    // One run of each first, so the timed runs all find a used settings store
    // and warm file caches, as a user's second start would.
    for (const char* Kind : {"main", "empty"}) {
        Timing Ignored;
        if (!TimeChild(QString::fromLatin1(Kind), Env, Ignored)) {
            std::fprintf(stderr, "the %s child did not show its window\n", Kind);
            return 1;
        }
    }
    Timing Main;
    Timing Empty;
    for (int k = 0; k < Runs; ++k) {
        // Interleaved, so a change in the machine's load hits both alike.
        if (!TimeChild(QStringLiteral("main"), Env, Main) || !TimeChild(QStringLiteral("empty"), Env, Empty)) {
            std::fprintf(stderr, "a child did not show its window\n");
            return 1;
        }
    }
    const double MainWhole = Median(Main.Whole);
    const double EmptyWhole = Median(Empty.Whole);
    std::printf("runs: %d each, medians in ms\n", Runs);
    std::printf("%-28s %10s %12s\n", "", "whole run", "main->shown");
    std::printf("%-28s %10.1f %12.1f\n", "FormMain (program start)", MainWhole, Median(Main.InProcess));
    std::printf("%-28s %10.1f %12.1f\n", "empty QMainWindow (floor)", EmptyWhole, Median(Empty.InProcess));
    std::printf("ratio whole run: %.2f   difference: %.1f ms\n", MainWhole / EmptyWhole, MainWhole - EmptyWhole);
    std::printf("min/max whole run: FormMain %.1f/%.1f, empty %.1f/%.1f\n",
                *std::min_element(Main.Whole.begin(), Main.Whole.end()),
                *std::max_element(Main.Whole.begin(), Main.Whole.end()),
                *std::min_element(Empty.Whole.begin(), Empty.Whole.end()),
                *std::max_element(Empty.Whole.begin(), Empty.Whole.end()));
    return 0;
}
