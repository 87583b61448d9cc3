/*
 * Registers a file extension with the desktop. A desktop entry and a MIME package, both filled
 * from templates in the program's resources, are written under the user's data folder, and
 * update-mime-database is then started detached on its mime folder. Nothing is written while some
 * globs2 file on the data path already lists "*<extension>", so once the database has been
 * rebuilt, later starts do nothing. The other functions build the MIME type name, the two target
 * paths and the quoted Exec argument the desktop entry uses.
 */
#include "FileAssociation.h"

#include "Services.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace FileAssociation {

namespace {

QString DataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// Each "@NAME@" is replaced by its value as given; escaping is left to the caller. A template that
// cannot be read gives empty text, which WriteWhole refuses, so nothing is written.
QString FromTemplate(const QString& Resource, const QList<QPair<QString, QString>>& Values)
{
    QFile file(Resource);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    for (const auto& [name, value] : Values)
        text.replace(QLatin1Char('@') + name + QLatin1Char('@'), value);
    return text;
}

// Replaces Path as a whole or not at all, so a start broken off half way
// leaves no truncated file behind.
bool WriteWhole(const QString& Path, const QString& Text)
{
    // Empty text is refused, and the folders above Path are created when they are missing.
    if (Text.isEmpty() || !QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Text.toUtf8());
    // QSaveFile renames its temporary into place only here; a failed write makes commit return
    // false and leaves the old file as it was.
    return file.commit();
}

bool GlobMatches(const QStringList& Fields, const QString& Pattern)
{
    // A globs2 line is weight:type:pattern with an optional comma list of flags, where "cs" makes
    // the match case-sensitive. For example, "50:text/x-a:*.dat" matches "*.DAT".
    if (Fields.size() < 3)
        return false;
    const bool caseSensitive = Fields.size() > 3 && Fields[3].split(QLatin1Char(',')).contains(QLatin1String("cs"));
    return Fields[2].compare(Pattern, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

} // namespace

QString MimeTypeName(const QString& Extension, const QString& AppKey)
{
    QString bare = Extension;
    if (bare.startsWith(QLatin1Char('.')))
        bare.remove(0, 1);
    // For example, ".Dat" with AppKey "App" gives "application/x-app-dat".
    return (QStringLiteral("application/x-") + AppKey + QLatin1Char('-') + bare).toLower();
}

QString MimePackagePath(const QString& AppKey)
{
    return DataHome() + QStringLiteral("/mime/packages/") + AppKey.toLower() + QStringLiteral(".xml");
}

QString DesktopFilePath(const QString& AppKey)
{
    return DataHome() + QStringLiteral("/applications/") + AppKey.toLower() + QStringLiteral(".desktop");
}

QString ExecArgument(const QString& Program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString argument = Program;
    if (std::any_of(Program.begin(), Program.end(), [](QChar c) { return reserved.contains(c); })) {
        argument.clear();
        for (QChar c : Program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // A doubled % keeps text such as %f from being read as a field code.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The Exec key is a string value: its own escapes come on top.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    // Continuing the example, "a\$b" is written to the file as "a\\$b".
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    argument.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    argument.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return argument;
}

bool ExtensionRegistered(const QString& Extension)
{
    const QString pattern = QLatin1Char('*') + Extension;
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& dir : dataDirs) {
        QFile globs(dir + QStringLiteral("/mime/globs2"));
        if (!globs.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&globs);
        QString line;
        // Comment lines are skipped, and a data folder whose globs2 cannot be opened is passed
        // over.
        while (in.readLineInto(&line)) {
            if (!line.startsWith(QLatin1Char('#')) && GlobMatches(line.split(QLatin1Char(':')), pattern))
                return true;
        }
    }
    return false;
}

bool CreateFileAssociation(QString Extension, const QString& AppKey, const QString& Description,
                           const QString& Command)
{
    // "dat" and ".dat" are treated the same from here on.
    if (!Extension.startsWith(QLatin1Char('.')))
        Extension.prepend(QLatin1Char('.'));
    if (ExtensionRegistered(Extension))
        return false;

    const QString mimeType = MimeTypeName(Extension, AppKey);
    const QString desktop = FromTemplate(QStringLiteral(":/desktop/vantelo.desktop.in"),
                                         {{QStringLiteral("APP_NAME"), AppKey},
                                          {QStringLiteral("EXEC"), ExecArgument(Command)},
                                          {QStringLiteral("MIME_TYPE"), mimeType}});
    const QString package = FromTemplate(QStringLiteral(":/desktop/vantelo-hvr.xml.in"),
                                         {{QStringLiteral("MIME_TYPE"), mimeType},
                                          {QStringLiteral("DESCRIPTION"), Description.toHtmlEscaped()},
                                          {QStringLiteral("EXTENSION"), Extension.toHtmlEscaped()}});
    // The database is written last: until it maps the extension, the next start
    // writes everything again, so an interrupted registration completes then.
    if (!WriteWhole(DesktopFilePath(AppKey), desktop) || !WriteWhole(MimePackagePath(AppKey), package))
        return false;
    const QString updater = Services::ProgramLookup().FindProgram(QStringLiteral("update-mime-database"));
    // Without the updater the files stay written but nothing is mapped, so the next start writes
    // them again.
    if (updater.isEmpty())
        return false;
    // The result says only whether the updater started, not whether it rebuilt the database.
    return Services::ProgramStarter().StartDetached(updater, {DataHome() + QStringLiteral("/mime")});
}

}
