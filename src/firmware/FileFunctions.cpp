#include "FileFunctions.h"

#include <QFile>
#include <QFileInfo>

namespace FileFunctions {

bool FileExists(const QString& Path)
{
    if (Path.isEmpty())
        return false;
    const QFileInfo Info(Path);
    return Info.exists() && Info.isFile();
}

QList<QByteArray> SplitLines(const QByteArray& Text)
{
    QList<QByteArray> Lines;
    qsizetype Start = 0;
    qsizetype i = 0;
    const qsizetype n = Text.size();
    while (i < n) {
        const char c = Text.at(i);
        if (c == '\n' || c == '\r') {
            Lines.append(Text.mid(Start, i - Start));
            if (c == '\r' && i + 1 < n && Text.at(i + 1) == '\n')
                ++i;
            Start = i + 1;
        }
        ++i;
    }
    if (Start < n)
        Lines.append(Text.mid(Start));
    return Lines;
}

bool ReadLines(const QString& Path, QList<QByteArray>& Lines)
{
    Lines.clear();
    if (!FileExists(Path))
        return false;
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Text = File.readAll();
    if (File.error() != QFileDevice::NoError)
        return false;
    Lines = SplitLines(Text);
    return true;
}

}
