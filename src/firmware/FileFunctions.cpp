/*
 * Provides file helpers for the firmware code: a test for an existing regular file, line splitting
 * through LineCursor, a whole-file line reader, and ReadRegularFile. ReadRegularFile reads a file
 * only when it is a regular file within a size limit, checking both the path and the opened
 * descriptor. Every result other than Read leaves its output empty.
 */
#include "FileFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileFunctions {

bool FileExists(const QString& Path)
{
    // An empty path returns false without querying the file system.
    if (Path.isEmpty())
        return false;
    const QFileInfo Info(Path);
    return Info.exists() && Info.isFile();
}

QList<QByteArray> SplitLines(const QByteArray& Text)
{
    QList<QByteArray> Lines;
    LineCursor Cursor(Text);
    QByteArrayView Line;
    while (Cursor.Next(Line))
        Lines.append(Line.toByteArray());
    return Lines;
}

bool ReadLines(const QString& Path, QList<QByteArray>& Lines)
{
    // Lines is cleared first, so every failure leaves it empty.
    Lines.clear();
    if (!FileExists(Path))
        return false;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Text = File.readAll();
    // readAll can return part of a file on error, so the error check keeps a partial read from
    // counting as success.
    if (File.error() != QFileDevice::NoError)
        return false;
    Lines = SplitLines(Text);
    return true;
}

// Results are NotAFile for an empty path, a missing path or a non-regular file; TooLarge above
// Limit; Failed for an open or read error or a file that grew; and otherwise Read.
ReadResult ReadRegularFile(const QString& Path, qint64 Limit, QByteArray& Text)
{
    Text.clear();
    if (Path.isEmpty())
        return ReadResult::NotAFile;
    const QByteArray Name = QFile::encodeName(Path);
    struct stat Before{};
    // Opening a FIFO blocks until a writer comes; a device may never end.
    if (::stat(Name.constData(), &Before) != 0 || !S_ISREG(Before.st_mode))
        return ReadResult::NotAFile;
    if (Before.st_size > Limit)
        return ReadResult::TooLarge;
    // Non-blocking, so a FIFO put in the file's place after the check cannot hang the open.
    const int Fd = ::open(Name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return ReadResult::Failed;
    ReadResult Result = ReadResult::Read;
    struct stat Opened{};
    // Type and size are checked again on the descriptor, because the path may name a different
    // file by the time it is opened.
    if (::fstat(Fd, &Opened) != 0 || !S_ISREG(Opened.st_mode)) {
        Result = ReadResult::NotAFile;
    } else if (Opened.st_size > Limit) {
        Result = ReadResult::TooLarge;
    } else {
        // One byte more than the size, to see a file that grows while it is read.
        Text.resize(qsizetype(Opened.st_size) + 1);
        qsizetype Got = 0;
        while (Got < Text.size()) {
            const ssize_t n = ::read(Fd, Text.data() + Got, size_t(Text.size() - Got));
            // A read interrupted by a signal is retried without counting as an error.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                Result = ReadResult::Failed;
                break;
            }
            // End-of-file before the stat size means the file shrank; the bytes read so far are
            // kept as the result.
            if (n == 0)
                break;
            Got += n;
        }
        if (Result == ReadResult::Read && Got > Opened.st_size)
            Result = ReadResult::Failed;
        Text.resize(Result == ReadResult::Read ? Got : 0);
    }
    ::close(Fd);
    return Result;
}

}
