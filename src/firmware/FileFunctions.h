#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace FileFunctions {
// True when a file (not a folder) of that path exists.
bool FileExists(const QString& Path);

// The lines of a text file, whichever of LF, CR LF or CR ends them; a final
// line end does not add an empty line. False when the file cannot be read.
bool ReadLines(const QString& Path, QList<QByteArray>& Lines);

// Splits text as ReadLines does.
QList<QByteArray> SplitLines(const QByteArray& Text);
}
