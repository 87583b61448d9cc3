/*
 * Command-line front end for the simulator. It builds one SimUnit, optionally from a presets
 * database, and applies the address, layout, line and fault options. It then opens the
 * pseudo-terminal and prints its path on standard output. After that it serves until a signal ends
 * it, passing each control line from standard input to SimUnit::Command.
 */
#include "SimPresets.h"
#include "SimUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Static so the signal handler can reach it without allocating, and its last byte stays zero from
// static initialisation.
char LinkToRemove[4096];

// Removes the link and exits at once with status 0. Destructors do not run, so the link must be
// removed here.
void Terminate(int)
{
    if (LinkToRemove[0] != '\0')
        ::unlink(LinkToRemove);
    ::_exit(0);
}

int Fail(const QString& Text)
{
    std::fprintf(stderr, "vantelo-sim: %s\n", Text.toLocal8Bit().constData());
    return 2;
}

// Returns Default when the option is unset. A value that is not a number, or is out of range,
// clears Ok, and nothing sets Ok back to true, so one flag collects the result of several options.
int IntegerOption(const QCommandLineParser& Parser, const QString& Name, int Default, int Low, int High, bool* Ok)
{
    if (!Parser.isSet(Name))
        return Default;
    bool NumberOk = false;
    const int Value = Parser.value(Name).toInt(&NumberOk);
    if (!NumberOk || Value < Low || Value > High)
        *Ok = false;
    return Value;
}

}

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantelo-sim"));

    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral(
        "The simulated unit on a pseudo-terminal. Prints the terminal's path, then serves until killed.\n"
        "Control lines on standard input: fault KIND [COUNT], bootfault drop|corrupt|none [COUNT], set PARAM VALUE, boot."));
    Parser.addHelpOption();
    Parser.addOptions({
        {QStringLiteral("link"), QStringLiteral("Symbolic link to the terminal."), QStringLiteral("path")},
        {QStringLiteral("address"), QStringLiteral("Modbus slave address (1-247)."), QStringLiteral("n")},
        {QStringLiteral("baud"), QStringLiteral("2400, 4800, 9600, 19200 or 38400."), QStringLiteral("rate")},
        {QStringLiteral("parity"), QStringLiteral("N1, N2, E1 or O1."), QStringLiteral("setting")},
        {QStringLiteral("layout"), QStringLiteral("Register layout: 0 (parameter p in register p) or 1 (p - 1)."), QStringLiteral("n")},
        {QStringLiteral("presets"), QStringLiteral("Presets database with the initial values."), QStringLiteral("file")},
        {QStringLiteral("fault"), QStringLiteral("silence, crc, short, slave, exception:N or delay:MS."), QStringLiteral("kind")},
        {QStringLiteral("boot"), QStringLiteral("Start in the boot loader.")},
        {QStringLiteral("quiet"), QStringLiteral("Do not log requests.")},
    });
    Parser.process(App);

    SimUnit Sim;
    if (Parser.isSet(QStringLiteral("presets"))) {
        QString Error;
        QList<bool> Signed;
        const auto Values = SimPresets::LoadValues(Parser.value(QStringLiteral("presets")), &Error, &Signed);
        if (!Values)
            return Fail(Error);
        // The presets replace the first unit before the options below read it, so command-line
        // options take precedence over the database.
        Sim.ReplaceUnit(*Values, Signed);
    }
    SimModbusUnit& Unit = Sim.Unit();
    bool Ok = true;
    const int Address = IntegerOption(Parser, QStringLiteral("address"), Unit.Address(), 1, 247, &Ok);
    const int Layout = IntegerOption(Parser, QStringLiteral("layout"), Unit.Layout(), 0, 1, &Ok);
    const int Baud = IntegerOption(Parser, QStringLiteral("baud"), Unit.BaudRate(), 2400, 38400, &Ok);
    // The range check alone would let 3000 through; only the listed rates give an index, so 9600
    // gives 2.
    const int BaudIndex = QList<int>{2400, 4800, 9600, 19200, 38400}.indexOf(Baud);
    const QStringList ParityTexts = {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("E1"), QStringLiteral("O1")};
    // The match ignores case, so "e1" becomes "E1" and gives index 2. Without the option, the
    // unit's own setting stays.
    const int ParityIndex = Parser.isSet(QStringLiteral("parity"))
        ? static_cast<int>(ParityTexts.indexOf(Parser.value(QStringLiteral("parity")).toUpper()))
        : Unit.ParityStopIndex();
    if (!Ok || BaudIndex < 0 || ParityIndex < 0)
        return Fail(QStringLiteral("bad --address, --baud, --parity or --layout; see --help"));
    Unit.SetAddress(Address);
    Unit.SetLayout(Layout);
    Unit.SetBaudIndex(BaudIndex);
    Unit.SetParityStopIndex(ParityIndex);
    if (Parser.isSet(QStringLiteral("fault"))) {
        SimUnit::Fault F = SimUnit::Fault::None;
        int Argument = 0;
        if (!SimUnit::ParseFault(Parser.value(QStringLiteral("fault")), &F, &Argument))
            return Fail(QStringLiteral("bad --fault; see --help"));
        Sim.SetFault(F, -1, Argument);
    }
    Sim.SetLogging(!Parser.isSet(QStringLiteral("quiet")));

    const QString Link = Parser.value(QStringLiteral("link"));
    QString Error;
    if (!Sim.Start(Link, &Error))
        return Fail(Error);
    if (Parser.isSet(QStringLiteral("boot")))
        Sim.EnterBootLoader();
    // Copied only after Start succeeds, so a signal before then removes nothing, and an empty link
    // leaves the buffer empty.
    const QByteArray LinkBytes = Link.toLocal8Bit();
    std::strncpy(LinkToRemove, LinkBytes.constData(), sizeof LinkToRemove - 1);
    std::signal(SIGTERM, Terminate);
    std::signal(SIGINT, Terminate);
    std::signal(SIGHUP, Terminate);

    // The device path is the first line on standard output and is flushed at once, so a process
    // reading it need not wait for the simulator to exit.
    std::printf("%s\n", Sim.DevicePath().toLocal8Bit().constData());
    std::fflush(stdout);
    std::fprintf(stderr, "vantelo-sim: slave %d, %s, layout %d on %s\n", Unit.Address(),
        Unit.LineText().toLocal8Bit().constData(), Unit.Layout(), Sim.DevicePath().toLocal8Bit().constData());

    QByteArray Pending;
    QSocketNotifier Input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&Input, &QSocketNotifier::activated, &App, [&] {
        char Chunk[512];
        const ssize_t Count = ::read(STDIN_FILENO, Chunk, sizeof Chunk);
        // End of input or a read error only stops control lines, and the unit keeps serving.
        if (Count <= 0) {
            Input.setEnabled(false);   // no more control lines; keep serving
            return;
        }
        Pending.append(Chunk, Count);
        qsizetype End;
        // Only complete lines are run, and a trailing partial line stays in Pending until its
        // newline arrives.
        while ((End = Pending.indexOf('\n')) >= 0) {
            QString CommandError;
            const QByteArray Line = Pending.left(End);
            if (Sim.Command(QString::fromLocal8Bit(Line), &CommandError))
                std::fprintf(stderr, "vantelo-sim: done: %s\n", Line.constData());
            else
                std::fprintf(stderr, "vantelo-sim: %s\n", CommandError.toLocal8Bit().constData());
            std::fflush(stderr);
            Pending.remove(0, End + 1);
        }
    });
    return App.exec();
}
