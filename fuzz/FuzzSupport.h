#pragma once

// Shared by the fuzz targets: one application object and one scratch folder
// per process, and a check that stops the run when a property does not hold.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

inline QCoreApplication& Application()
{
    static int Argc = 1;
    static char Name[] = "vantelo-fuzz";
    static char* Argv[] = {Name, nullptr};
    static QCoreApplication* App = new QCoreApplication(Argc, Argv);
    return *App;
}

// In memory where the system has it: the writers sync their files to disk.
inline QString ScratchFolder()
{
    static QTemporaryDir Dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/vantelo-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/vantelo-fuzz-XXXXXX"));
    return Dir.path();
}

inline QString ScratchPath(const QString& Name)
{
    return QDir(ScratchFolder()).filePath(Name);
}

inline QByteArray Bytes(const uint8_t* Data, size_t Size)
{
    return QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size));
}

inline void WriteFile(const QString& Path, const QByteArray& Content)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) || File.write(Content) != Content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
        std::abort();
    }
}

// Reads the input front to back; past its end every value is 0.
class Reader
{
public:
    Reader(const uint8_t* Data, size_t Size) : At(Data), Left(Size) {}
    uint8_t Byte()
    {
        if (Left == 0)
            return 0;
        --Left;
        return *At++;
    }
    quint16 Word() { return quint16(Byte() | Byte() << 8); }
    quint32 Dword() { return quint32(Word()) | quint32(Word()) << 16; }
    QByteArray Take(size_t Count)
    {
        Count = std::min(Count, Left);
        const QByteArray Out(reinterpret_cast<const char*>(At), qsizetype(Count));
        At += Count;
        Left -= Count;
        return Out;
    }
    QByteArray Rest() { return Take(Left); }
    bool Empty() const { return Left == 0; }

private:
    const uint8_t* At;
    size_t Left;
};

}

// A property that must hold for every input; libFuzzer keeps the input that breaks it.
#define FUZZ_CHECK(Condition)                                                                        \
    do {                                                                                             \
        if (!(Condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #Condition);   \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
