#pragma once

// What a test checks of a file on disk: its bytes and its permission bits.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace FileState {

inline QByteArray Bytes(const QString& Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The permission bits, or -1 when there is nothing at Path.
inline int ModeOf(const QString& Path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(Path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

inline bool SetMode(const QString& Path, int Mode)
{
    return ::chmod(QFile::encodeName(Path).constData(), mode_t(Mode)) == 0;
}

} // namespace FileState
