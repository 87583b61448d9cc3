#pragma once

#include <QString>

// Makes the desktop open parameter files with this program: a MIME package
// claiming "*<extension>" and a desktop entry naming the program, under the
// user's data folder, written only while no MIME database maps the extension.
namespace FileAssociation {

// Returns true when it wrote the registration. Failures are silent: the
// registration is then simply tried again at the next start.
bool CreateFileAssociation(QString Extension, const QString& AppKey, const QString& Description,
                           const QString& Command);

// True when one of the MIME databases on the data path maps "*<Extension>".
bool ExtensionRegistered(const QString& Extension);

// "application/x-<appkey>-<extension without the dot>", lower case.
QString MimeTypeName(const QString& Extension, const QString& AppKey);

// Program as one Exec argument: quoted and escaped where the Desktop Entry
// rules ask for it, "%" doubled, then escaped as a string value.
QString ExecArgument(const QString& Program);

// Where the two files go (inside XDG_DATA_HOME).
QString MimePackagePath(const QString& AppKey);
QString DesktopFilePath(const QString& AppKey);

}
