// Full program-memory write with verify (0x800-0xBFFF, 2944 lines) through
// the boot loader client, against the simulated boot loader replying at the
// pace of the given bit rate. Prints the time next to the wire-time floor:
// every byte of every request and reply at 10 bits per byte.
//
//   firmware_bench [--baud 38400] [--lines 2944] [--port PATH]
//
// Without --port the simulated boot loader runs in this process on a
// pseudo-terminal; with it, PATH is a unit (or vantelo-sim in boot mode,
// pacing its replies) already in its boot loader.

#include "BootComm.h"
#include "BootFrame.h"
#include "SerialBootLoader.h"
#include "SimBootPty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Bytes on the wire for one line: write, its acknowledgement, the read-back and its reply.
qint64 LineWireBytes(quint32 Address, const QByteArray& Data)
{
    const QByteArray Write = BootFrame::Header(2, 2, Address);
    const QByteArray Read = BootFrame::Header(1, 16, Address);
    return 1 + BootFrame::Encode(Write + Data).size() + BootFrame::Encode(Write).size() + 1
           + BootFrame::Encode(Read).size() + BootFrame::Encode(Read + Data).size();
}

}

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    QCommandLineParser Parser;
    Parser.addOption({QStringLiteral("baud"), QStringLiteral("Bit rate."), QStringLiteral("rate"), QStringLiteral("38400")});
    Parser.addOption({QStringLiteral("lines"), QStringLiteral("Lines to write."), QStringLiteral("n"), QStringLiteral("2944")});
    Parser.addOption({QStringLiteral("port"), QStringLiteral("A boot loader already waiting on this port."), QStringLiteral("path")});
    Parser.addHelpOption();
    Parser.process(App);
    const int Baud = Parser.value(QStringLiteral("baud")).toInt();
    const int Lines = std::clamp(Parser.value(QStringLiteral("lines")).toInt(), 1, 2944);
    if (Baud <= 0)
        return 2;

    std::unique_ptr<SimBootPty> Pty;
    QString Port = Parser.value(QStringLiteral("port"));
    if (Port.isEmpty()) {
        Pty = std::make_unique<SimBootPty>(Baud);
        if (!Pty->IsOpen())
            return 2;
        Port = Pty->Path();
    }

    QTemporaryDir Work;
    SerialBootLoader Lib;
    BootComm Boot(Lib);
    Boot.WorkFolder = Work.path();
    Boot.BootPortName = Port;
    Boot.BootBaudRate = Baud;
    if (Boot.OpenPort() <= 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(Port));
        return 1;
    }

    // A full image of varied bytes, so escapes occur as they would in code.
    QByteArray Text;
    qint64 FloorBytes = 0;
    quint32 Seed = 12345;
    for (int i = 0; i < Lines; ++i) {
        const quint32 Address = 0x800 + quint32(i) * 16;
        QByteArray Data;
        for (int k = 0; k < 16; ++k) {
            Seed = Seed * 1103515245u + 12345u;
            Data.append(char((Seed >> 16) & 0xFF));
        }
        Text += BootComm::HexPad(Address, 6).toLatin1() + ' ' + Data.toHex(' ').toUpper() + "\r\n";
        FloorBytes += LineWireBytes(Address, Data);
    }
    QFile File(Boot.WorkFilePath(Boot.ProgMemFile));
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
        return 1;
    File.close();

    if (Boot.EraseProgramMemory(Boot.ProgMemStart, Boot.ProgMemEnd) != 1) {
        std::fprintf(stderr, "erase failed\n");
        return 1;
    }
    const qint64 SimBytesBefore = Pty ? Pty->WireBytes() : 0;
    QElapsedTimer Clock;
    Clock.start();
    const int Result = Boot.WriteMemoryFromFile(Boot.WriteBlockSize, 1, 2, Boot.ProgMemFile);
    const double Seconds = double(Clock.nsecsElapsed()) / 1e9;
    Boot.ClosePort();
    if (Result != 1) {
        std::fprintf(stderr, "write failed: %d %s\n", Result, qPrintable(BootComm::ResultText(Result)));
        return 1;
    }
    const double Floor = double(FloorBytes) * 10.0 / Baud;
    std::printf("program-memory write with verify: %d lines at %d bit/s\n", Lines, Baud);
    std::printf("  time        %.3f s\n", Seconds);
    std::printf("  wire floor  %.3f s (%lld bytes)\n", Floor, static_cast<long long>(FloorBytes));
    std::printf("  ratio       %.3f\n", Seconds / Floor);
    std::printf("  overhead    %.3f ms per request\n", (Seconds - Floor) * 1000.0 / (2.0 * Lines));
    if (Pty)
        std::printf("  bytes seen by the simulated unit: %lld\n", static_cast<long long>(Pty->WireBytes() - SimBytesBefore));
    return 0;
}
