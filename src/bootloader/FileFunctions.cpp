/*
 * File helpers for the region and HEX files: existence tests, line splitting that accepts LF, CR
 * LF or CR, all-or-nothing replacement of a set of files, and a bounded read of one regular file.
 * ReadLines builds on FileExists and SplitLines, and SplitLines walks the text with the header's
 * LineCursor. ReplaceFiles reserves sibling names with CreateBeside, fills them with WriteSynced,
 * swaps the targets with RenameOver, and undoes the swaps in reverse order on any failure.
 * ReadRegularFile checks the type and size of the path before opening, then checks them again on
 * the open descriptor.
 */
#include "FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileFunctions {

bool FileExists(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo Info(Path);
    // A folder or a missing path gives false; QFileInfo follows links, so a symlink to a regular
    // file counts as one.
    return Info.exists() && Info.isFile();
}

QList<QByteArray> SplitLines(const QByteArray& Text)
{
    QList<QByteArray> Lines;
    LineCursor Cursor(Text);
    QByteArrayView Line;
    // Each line is copied out, since the views point into Text. For example, "a\r\nb\r" gives "a"
    // and "b".
    while (Cursor.Next(Line))
        Lines.append(Line.toByteArray());
    return Lines;
}

bool ReadLines(const QString& Path, QList<QByteArray>& Lines)
{
    // Lines is cleared first, so every false result leaves it empty.
    Lines.clear();
    if (!FileExists(Path))
        return false;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Text = File.readAll();
    // A read error after a successful open fails the call rather than returning part of the text.
    if (File.error() != QFileDevice::NoError)
        return false;
    Lines = SplitLines(Text);
    return true;
}

namespace {

// A new empty file of a name not yet taken, beside Target.
QString CreateBeside(const QString& Target)
{
    const QFileInfo Info(Target);
    // Up to 100 names are tried, each built from the dot-prefixed name, the process id and the try
    // number, for example ".PROGMEM.MCP.1234.0" and then ".PROGMEM.MCP.1234.1".
    for (int Try = 0; Try < 100; ++Try) {
        const QString Path = Info.dir().filePath(QStringLiteral(".%1.%2.%3")
                                                     .arg(Info.fileName())
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(Try));
        QFile File(Path);
        // NewOnly fails when the name is taken, so a path returned here was created by this call.
        if (File.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Path;
        // Only a name that already exists is worth another try; any other failure ends the search
        // with an empty result.
        if (File.error() != QFileDevice::OpenError || !QFileInfo::exists(Path))
            break;
    }
    return QString();
}

bool WriteSynced(const QString& Path, const QByteArray& Text)
{
    QFile File(Path);
    // Each step must succeed in turn; fsync puts the text on disk before the rename makes it the
    // target.
    return File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Text) == Text.size() && File.flush()
           && ::fsync(File.handle()) == 0;
}

bool RenameOver(const QString& From, const QString& To)
{
    // POSIX rename replaces an existing To in one step, whereas QFile::rename refuses an existing
    // target.
    return ::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0;
}

struct Replacement
{
    QString Target;
    QString New;   // the new text, until it is put in place
    QString Old;   // reserved, then the target's old content while the set is replaced
    bool MovedAside = false;
    bool Placed = false;
};

}

bool ReplaceFiles(const QList<std::pair<QString, QByteArray>>& Files)
{
    std::vector<Replacement> Set;
    bool Ok = true;
    for (const auto& [Target, Text] : Files) {
        // Two names are reserved for each target, New for the text and Old as the place the
        // current target moves to. The record is kept even when a reservation fails, so the
        // cleanup below removes what was made.
        Replacement R{Target, CreateBeside(Target), CreateBeside(Target)};
        Ok = !R.New.isEmpty() && !R.Old.isEmpty();
        Set.push_back(R);
        if (!Ok || !WriteSynced(R.New, Text)) {
            Ok = false;
            break;
        }
        // A replaced file keeps the rights the user gave it.
        const QFileInfo Current(Target);
        // Permissions are copied only from an existing regular file; a new target keeps the rights
        // of the created file.
        if (Current.isFile())
            QFile::setPermissions(R.New, Current.permissions());
    }
    for (auto it = Set.begin(); Ok && it != Set.end(); ++it) {
        // A dangling symlink does not exist to QFileInfo but still holds the name, so it is moved
        // aside as well.
        if (QFileInfo(it->Target).exists() || QFileInfo(it->Target).isSymLink()) {
            it->MovedAside = RenameOver(it->Target, it->Old);
            Ok = it->MovedAside;
        }
        if (Ok) {
            it->Placed = RenameOver(it->New, it->Target);
            Ok = it->Placed;
        }
    }
    if (!Ok) {
        // Undone last to first. A target that was moved aside gets its old file back over the new
        // one, and a target that had no old file loses the new one.
        for (auto it = Set.rbegin(); it != Set.rend(); ++it) {
            if (it->MovedAside)
                RenameOver(it->Old, it->Target);
            else if (it->Placed)
                QFile::remove(it->Target);
        }
    }
    // An unplaced New file is removed. Old is removed after success; after a failure it is kept
    // when the target was moved into it, so a restore that failed still leaves the old content on
    // disk.
    for (const Replacement& R : Set) {
        if (!R.Placed && !R.New.isEmpty())
            QFile::remove(R.New);
        if (!R.Old.isEmpty() && (Ok || !R.MovedAside))
            QFile::remove(R.Old);
    }
    return Ok;
}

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
    // Size is checked here and again on the descriptor, since the file can change between stat and
    // open.
    if (Before.st_size > Limit)
        return ReadResult::TooLarge;
    // Non-blocking, so a FIFO put in the file's place after the check cannot hang the open.
    const int Fd = ::open(Name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Fd < 0)
        return ReadResult::Failed;
    ReadResult Result = ReadResult::Read;
    struct stat Opened{};
    // fstat checks the file actually opened, so a path swapped after the first stat is still
    // refused.
    if (::fstat(Fd, &Opened) != 0 || !S_ISREG(Opened.st_mode)) {
        Result = ReadResult::NotAFile;
    } else if (Opened.st_size > Limit) {
        Result = ReadResult::TooLarge;
    } else {
        // One byte more than the size, to see a file that grows while it is read.
        Text.resize(qsizetype(Opened.st_size) + 1);
        qsizetype Got = 0;
        while (Got < Text.size()) {
            // read may return fewer bytes than asked for, so the loop runs until end of file or
            // until the extra byte is filled.
            const ssize_t n = ::read(Fd, Text.data() + Got, size_t(Text.size() - Got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                Result = ReadResult::Failed;
                break;
            }
            if (n == 0)
                break;
            Got += n;
        }
        // Reading more than the size means the file grew while it was read. For example, a 10-byte
        // file whose 11-byte buffer fills completely is refused rather than cut short.
        if (Result == ReadResult::Read && Got > Opened.st_size)
            Result = ReadResult::Failed;
        // On any failure Text is left empty, so only Read yields content.
        Text.resize(Result == ReadResult::Read ? Got : 0);
    }
    ::close(Fd);
    return Result;
}

}
