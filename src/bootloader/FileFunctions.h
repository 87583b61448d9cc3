#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <utility>

namespace FileFunctions {
// True when a file (not a folder) of that path exists.
bool FileExists(const QString& Path);

// The lines of a text file, whichever of LF, CR LF or CR ends them; a final
// line end does not add an empty line. False when the file cannot be read.
bool ReadLines(const QString& Path, QList<QByteArray>& Lines);

// Splits text as ReadLines does.
QList<QByteArray> SplitLines(const QByteArray& Text);

// Puts each text in place of its file, all or nothing: every text is written
// beside its target first, and only then are the targets replaced. On any
// failure each target is as it was and no temporary file is left.
bool ReplaceFiles(const QList<std::pair<QString, QByteArray>>& Files);

enum class ReadResult { Read, NotAFile, TooLarge, Failed };

// The whole content of a regular file of at most Limit bytes. A FIFO, a device
// or a folder is refused before it is opened, an oversized file before a byte
// of it is read.
ReadResult ReadRegularFile(const QString& Path, qint64 Limit, QByteArray& Text);

// Steps through the lines of a text as SplitLines cuts them, without copying.
class LineCursor
{
public:
    explicit LineCursor(QByteArrayView Text)
        : Pos(Text.data())
        , End(Text.data() + Text.size())
    {
    }

    bool Next(QByteArrayView& Line)
    {
        if (Pos == End)
            return false;
        const char* p = Pos;
        while (p != End && *p != '\n' && *p != '\r')
            ++p;
        Line = QByteArrayView(Pos, p - Pos);
        if (p != End) {
            if (*p == '\r' && p + 1 != End && p[1] == '\n')
                ++p;
            ++p;
        }
        Pos = p;
        return true;
    }

private:
    const char* Pos;
    const char* End;
};
}
