#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct chmFile;

// One entry of a help file's table of contents; Local is a path inside the file.
struct ChmContentsEntry
{
    QString Name;
    QString Local;
    QList<ChmContentsEntry> Children;
};

// Read-only access to a compiled help file: its objects by path, its map of
// help context numbers to topics and its table of contents. Paths inside the
// file start with "/".
class ChmFile
{
public:
    ChmFile();
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    enum class Status { Opened, Unreadable, Invalid };
    // Unreadable: missing or not a readable file. Invalid: not a help file, or
    // one damaged where its reader would trust it.
    Status Open(const QString& Path);
    void Close();
    bool IsOpen() const;
    QString FileName() const;

    QStringList Paths() const;
    bool Contains(const QString& Path) const;
    // The page of Topic (maybe with "#anchor") is there and reads whole.
    bool HasTopic(const QString& Topic) const;
    // Empty when the object is missing, too large or cannot be read whole.
    std::optional<QByteArray> Read(const QString& Path) const;

    // Help context number to topic path, from the file's own map.
    QMap<quint32, QString> ContextMap() const;
    std::optional<QString> ResolveContext(quint32 Id) const;

    QString Title() const;
    QString DefaultTopic() const;
    QString ContentsFile() const;
    QList<ChmContentsEntry> Contents() const;

    // A path as written in a project or a map (maybe relative or with
    // backslashes) to the path of an object; "#" is part of some names.
    static QString ObjectPath(QString Path);
    // A topic as linked, maybe with "#anchor", to the path of its page.
    static QString TopicPath(const QString& Topic);

    // Pure helpers, public for tests.
    static QMap<quint32, QString> ParseContextMap(const QByteArray& Ivb, const QByteArray& Strings);
    static QList<ChmContentsEntry> ParseSitemap(const QString& Html);

private:
    // An alias target as stored by the compiler (maybe the absolute path of the
    // source on the build machine) to the path of the object inside this file.
    std::optional<QString> ObjectForAlias(const QString& Alias) const;
    void ReadSystem();

    struct Closer
    {
        void operator()(chmFile* Handle) const;
    };
    std::unique_ptr<chmFile, Closer> Handle;
    QString Name;
    QStringList ObjectPaths;
    QMap<quint32, QString> Map;
    QString TitleText;
    QString DefaultTopicPath;
    QString ContentsPath;
};
