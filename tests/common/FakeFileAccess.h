#pragma once

// The test double of the model's one platform stand-in, FileAccessService.
// Installed for its lifetime.

#include "FileAccessService.h"
#include "PathFunctions.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>

// Answers as a user without root rights who owns every file: the owner's
// write bit of the file (links followed) and of its folder. Root, as the
// tests run, may write anything.
struct FakeFileAccess : FileAccessService
{
    QStringList Asked;
    FileAccessService* Previous;

    FakeFileAccess() : Previous(Services::SetFileAccess(this)) {}
    ~FakeFileAccess() override { Services::SetFileAccess(Previous); }

    bool MayWrite(const QString& Path) override
    {
        Asked.append(Path);
        const QFileInfo target(PathFunctions::LinkTarget(Path));
        const auto ownerWrites = [](const QString& Where) {
            struct stat st = {};
            return ::stat(QFile::encodeName(Where).constData(), &st) == 0 && (st.st_mode & S_IWUSR);
        };
        const QFileInfo folder(target.absolutePath());
        return (!target.exists() || ownerWrites(target.absoluteFilePath()))
            && (!folder.exists() || ownerWrites(folder.absoluteFilePath()));
    }
};
