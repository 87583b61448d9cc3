/*
 * Reads a compiled help file through chm_lib. Open first checks the container layout with
 * ChmLayout and only then opens the file. It then lists every object path, reads the #SYSTEM
 * records for the title, default topic and contents file, and builds the context map from #IVB and
 * #STRINGS by looking up each alias. Read is the only method that retrieves object data, with size
 * and completeness checks, and HasTopic, Contents, ReadSystem and the map all go through it.
 * ObjectPath and TopicPath normalise every path before lookup. Close clears all cached state, and
 * Open calls it first, so a failed Open leaves the object closed.
 */
#include "ChmFile.h"

#include "ChmLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <chm_lib.h>

namespace {

// No topic, picture or map of a help file comes near this; a larger length
// is a damaged file, not something to allocate for.
constexpr LONGINT64 MaxObjectSize = 32 * 1024 * 1024;

// Sitemap lists nested deeper than this add no level, so their entries land in the list at this
// depth.
constexpr qsizetype MaxContentsNesting = 64;

// Little-endian: bytes 01 02 00 00 give 0x201. The caller must have checked that four bytes exist
// at At.
quint32 ReadDword(const QByteArray& Data, qsizetype At)
{
    const auto* p = reinterpret_cast<const uchar*>(Data.constData()) + At;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// The 16-bit form of ReadDword. ReadSystem checks that the four bytes of a record head are present
// before calling it.
quint16 ReadWord(const QByteArray& Data, qsizetype At)
{
    const auto* p = reinterpret_cast<const uchar*>(Data.constData()) + At;
    return quint16(p[0] | p[1] << 8);
}

// The NUL-terminated text at At, cut at the end of Data.
QString TextAt(const QByteArray& Data, qsizetype At)
{
    // Without a terminator the text runs to the end of Data, so a record cut short still yields
    // what it holds.
    qsizetype end = Data.indexOf('\0', At);
    if (end < 0)
        end = Data.size();
    return QString::fromLocal8Bit(Data.mid(At, end - At));
}

// Decodes numeric references, decimal or with "x" as hex, and then the four named ones. A number
// that does not parse, is zero or is above U+10FFFF is removed.
QString DecodeEntities(QString Text)
{
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9a-fA-F]+);"));
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = numeric.match(Text, from)).hasMatch()) {
        bool ok = false;
        const uint code = match.captured(2).toUInt(&ok, match.captured(1).isEmpty() ? 10 : 16);
        const QString replacement = ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1) : QString();
        Text.replace(match.capturedStart(), match.capturedLength(), replacement);
        // Scanning resumes after the inserted text, so output is never decoded twice. For example,
        // "&#38;#65;" becomes "&#65;", not "A".
        from = match.capturedStart() + replacement.size();
    }
    Text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    Text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    Text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    // "&amp;" is replaced last so that "&amp;lt;" ends as "&lt;" and is not turned into "<" in a
    // second step.
    Text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return Text;
}

// Returns the value of Name in a tag's attribute text, whether double-quoted, single-quoted or
// bare, with entities decoded. Returns an empty string when the attribute is absent. The match
// ignores case.
QString Attribute(const QString& Attributes, const QString& Name)
{
    const QRegularExpression pattern(
        QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(Name),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(Attributes);
    if (!match.hasMatch())
        return QString();
    // Only one alternative captures. capturedStart shows which, so an empty quoted value is
    // returned as empty instead of falling through to the next group.
    for (int group = 1; group <= 3; ++group) {
        if (match.capturedStart(group) >= 0)
            return DecodeEntities(match.captured(group));
    }
    return QString();
}

// Entries point relative to the contents file's own folder.
void ResolveLocals(QList<ChmContentsEntry>& List, const QString& Folder)
{
    for (auto& entry : List) {
        const qsizetype hash = entry.Local.indexOf(QLatin1Char('#'));
        const QString fragment = hash >= 0 ? entry.Local.mid(hash) : QString();
        // With Folder "/html", "intro.htm#top" becomes "/html/intro.htm#top" and "/x.htm" stays
        // rooted. A bare "#top" has no path, so it is left as written.
        QString local = entry.Local.left(hash >= 0 ? hash : entry.Local.size());
        if (!local.isEmpty()) {
            if (!local.startsWith(QLatin1Char('/')))
                local = Folder + QLatin1Char('/') + local;
            entry.Local = ChmFile::ObjectPath(local) + fragment;
        }
        // Children use the same folder, since the whole tree comes from one contents file.
        ResolveLocals(entry.Children, Folder);
    }
}

} // namespace

// "help/a.htm#s" gives "/help/a.htm"; the anchor is dropped.
QString ChmFile::TopicPath(const QString& Topic)
{
    const qsizetype anchor = Topic.indexOf(QLatin1Char('#'));
    return ObjectPath(anchor >= 0 ? Topic.left(anchor) : Topic);
}

// "sub\\..\\a.htm" becomes "sub/../a.htm", then "/sub/../a.htm", and QDir::cleanPath folds that to
// "/a.htm". An empty path stays empty, which Read and Contains reject.
QString ChmFile::ObjectPath(QString Path)
{
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (Path.isEmpty())
        return Path;
    if (!Path.startsWith(QLatin1Char('/')))
        Path.prepend(QLatin1Char('/'));
    return QDir::cleanPath(Path);
}

void ChmFile::Closer::operator()(chmFile* File) const
{
    chm_close(File);
}

ChmFile::ChmFile() = default;
ChmFile::~ChmFile() = default;

ChmFile::Status ChmFile::Open(const QString& Path)
{
    // Called before any check, so a failed Open leaves nothing of an earlier file behind.
    Close();
    const QFileInfo info(Path);
    if (Path.isEmpty() || !info.isFile() || !info.isReadable())
        return Status::Unreadable;
    {
        // The QFile lives only in this block, so it is closed before chm_open. The layout check
        // comes first, so the library never parses a file that ChmLayout::IsSound rejects.
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            return Status::Unreadable;
        if (!ChmLayout::IsSound(file))
            return Status::Invalid;
    }
    Handle.reset(chm_open(QFile::encodeName(Path).constData()));
    if (!Handle)
        return Status::Invalid;
    Name = Path;

    // The library's enumeration order becomes the order of Paths(). It also decides which .hhc
    // file the fallback in ReadSystem picks.
    chm_enumerate(Handle.get(), CHM_ENUMERATE_ALL,
        [](chmFile*, chmUnitInfo* Unit, void* Context) -> int {
            static_cast<QStringList*>(Context)->append(QString::fromUtf8(Unit->path));
            return CHM_ENUMERATOR_CONTINUE;
        },
        &ObjectPaths);

    // Must follow the enumeration, because ReadSystem's fallback for the contents file searches
    // ObjectPaths.
    ReadSystem();
    const auto ivb = Read(QStringLiteral("/#IVB"));
    const auto strings = Read(QStringLiteral("/#STRINGS"));
    // If either object is missing, the map stays empty. Aliases whose target cannot be found in
    // this file are dropped.
    if (ivb && strings) {
        const auto aliases = ParseContextMap(*ivb, *strings);
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
            if (const auto topic = ObjectForAlias(it.value()))
                Map.insert(it.key(), *topic);
        }
    }
    return Status::Opened;
}

void ChmFile::Close()
{
    Handle.reset();
    Name.clear();
    ObjectPaths.clear();
    Map.clear();
    TitleText.clear();
    DefaultTopicPath.clear();
    ContentsPath.clear();
}

bool ChmFile::IsOpen() const
{
    return Handle != nullptr;
}

QString ChmFile::FileName() const
{
    return Name;
}

QStringList ChmFile::Paths() const
{
    return ObjectPaths;
}

// Applies the same path checks as Read, but only resolves the object without reading it, so size
// limits do not apply here.
bool ChmFile::Contains(const QString& Path) const
{
    const QByteArray path = QFile::encodeName(ObjectPath(Path));
    if (!Handle || path.isEmpty() || path.size() >= CHM_MAX_PATHLEN)
        return false;
    chmUnitInfo unit {};
    return chm_resolve_object(Handle.get(), path.constData(), &unit) == CHM_RESOLVE_SUCCESS;
}

// Reads the whole page, so a page that exists but is over MaxObjectSize or reads short counts as
// missing.
bool ChmFile::HasTopic(const QString& Topic) const
{
    return Read(TopicPath(Topic)).has_value();
}

std::optional<QByteArray> ChmFile::Read(const QString& Path) const
{
    const QByteArray path = QFile::encodeName(ObjectPath(Path));
    if (!Handle || path.isEmpty() || path.size() >= CHM_MAX_PATHLEN)
        return std::nullopt;
    chmUnitInfo unit {};
    if (chm_resolve_object(Handle.get(), path.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The length is checked before allocating, so a damaged length cannot cause a huge allocation.
    if (unit.length > static_cast<LONGUINT64>(MaxObjectSize))
        return std::nullopt;
    QByteArray data(static_cast<qsizetype>(unit.length), Qt::Uninitialized);
    // A zero-length object yields an empty array without calling chm_retrieve_object.
    if (unit.length == 0)
        return data;
    const LONGINT64 got = chm_retrieve_object(Handle.get(), &unit,
        reinterpret_cast<unsigned char*>(data.data()), 0, static_cast<LONGINT64>(unit.length));
    // A partial read counts as a failure rather than returning a shortened object.
    if (got != static_cast<LONGINT64>(unit.length))
        return std::nullopt;
    return data;
}

QMap<quint32, QString> ChmFile::ContextMap() const
{
    return Map;
}

std::optional<QString> ChmFile::ResolveContext(quint32 Id) const
{
    const auto it = Map.constFind(Id);
    if (it == Map.cend())
        return std::nullopt;
    return it.value();
}

QString ChmFile::Title() const
{
    return TitleText;
}

QString ChmFile::DefaultTopic() const
{
    return DefaultTopicPath;
}

QString ChmFile::ContentsFile() const
{
    return ContentsPath;
}

QList<ChmContentsEntry> ChmFile::Contents() const
{
    if (ContentsPath.isEmpty())
        return {};
    const auto data = Read(ContentsPath);
    if (!data)
        return {};
    // decoderForHtml takes the encoding from a byte order mark or a meta charset. If the page
    // names a charset QStringDecoder does not support, the bytes are taken as Latin-1.
    auto decoder = QStringDecoder::decoderForHtml(*data);
    const QString html = decoder.isValid() ? QString(decoder(*data)) : QString::fromLatin1(*data);
    auto entries = ParseSitemap(html);
    // Relative Local paths resolve against the contents file's folder: "/toc/main.hhc" gives
    // "/toc".
    ResolveLocals(entries, QFileInfo(ContentsPath).path());
    return entries;
}

QMap<quint32, QString> ChmFile::ParseContextMap(const QByteArray& Ivb, const QByteArray& Strings)
{
    // #IVB: the byte count of the pairs that follow, then (context number,
    // offset of the alias target in #STRINGS) pairs.
    QMap<quint32, QString> map;
    if (Ivb.size() < 4)
        return map;
    // The stated count is clamped to the bytes actually present. With Ivb.size() 20 and a stated
    // count of 100, bytes is 16, which gives pairs at 4 and 12. A trailing partial pair is never
    // read.
    const qsizetype bytes = std::min<qsizetype>(ReadDword(Ivb, 0), Ivb.size() - 4);
    for (qsizetype at = 4; at + 8 <= 4 + bytes; at += 8) {
        const quint32 id = ReadDword(Ivb, at);
        const quint32 offset = ReadDword(Ivb, at + 4);
        // Offsets past #STRINGS are skipped. A repeated context number keeps the alias of its last
        // pair, since QMap::insert replaces.
        if (offset >= static_cast<quint32>(Strings.size()))
            continue;
        const QString alias = TextAt(Strings, offset);
        if (!alias.isEmpty())
            map.insert(id, alias);
    }
    return map;
}

QList<ChmContentsEntry> ChmFile::ParseSitemap(const QString& Html)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)(ul|object|param)\\b([^>]*)>"),
        QRegularExpression::CaseInsensitiveOption);
    QList<ChmContentsEntry> top;
    // Path of indexes from the top list to the list now being filled.
    QList<qsizetype> path;
    // Walks path from the top on every call instead of holding a pointer, because appending to a
    // QList may move its elements and leave a held reference dangling.
    auto currentList = [&]() -> QList<ChmContentsEntry>& {
        QList<ChmContentsEntry>* list = &top;
        for (const qsizetype index : path)
            list = &(*list)[index].Children;
        return *list;
    };
    std::optional<ChmContentsEntry> open;
    int depth = 0;
    // depth counts every open ul. pushed records, for each open ul, whether it added a level, so
    // its closing tag removes exactly what it added.
    QList<bool> pushed;
    auto it = tag.globalMatch(Html);
    while (it.hasNext()) {
        const auto match = it.next();
        const bool closing = !match.captured(1).isEmpty();
        const QString name = match.captured(2).toLower();
        if (name == QLatin1String("ul")) {
            if (!closing) {
                ++depth;
                // The outermost list holds the top entries; each nested one
                // belongs to the entry just before it.
                // Lists nested deeper than any real contents page add no level:
                // a damaged page must not cost time or stack per level.
                const bool push = depth > 1 && path.size() < MaxContentsNesting && !currentList().isEmpty();
                if (push)
                    path.append(currentList().size() - 1);
                pushed.append(push);
            } else if (depth > 0) {
                --depth;
                if (pushed.takeLast())
                    path.removeLast();
            }
        } else if (name == QLatin1String("object")) {
            if (!closing) {
                const QString type = Attribute(match.captured(3), QStringLiteral("type"));
                // Only an object of type text/sitemap, compared without case, starts an entry.
                if (type.compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive) == 0)
                    open = ChmContentsEntry();
            } else if (open) {
                // Entries with neither Name nor Local are dropped.
                if (!open->Name.isEmpty() || !open->Local.isEmpty())
                    currentList().append(*open);
                open.reset();
            }
        } else if (open && !closing) {
            const QString key = Attribute(match.captured(3), QStringLiteral("name"));
            const QString value = Attribute(match.captured(3), QStringLiteral("value"));
            if (key.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && open->Name.isEmpty())
                open->Name = value;
            else if (key.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && open->Local.isEmpty())
                open->Local = value;
        }
    }
    return top;
}

std::optional<QString> ChmFile::ObjectForAlias(const QString& Alias) const
{
    // The compiler may store the alias target as the source file's full path;
    // the object is the longest tail of it that the file holds.
    QString path = Alias;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "C:\\build\\html\\a.htm" is tried as "/C:/build/html/a.htm", then "/build/html/a.htm", then
    // "/html/a.htm", then "/a.htm". The first hit is the longest tail.
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QString candidate = QLatin1Char('/') + parts.mid(first).join(QLatin1Char('/'));
        if (Contains(candidate))
            return ObjectPath(candidate);
    }
    return std::nullopt;
}

void ChmFile::ReadSystem()
{
    // #SYSTEM: a version, then records of code, length and data.
    const auto system = Read(QStringLiteral("/#SYSTEM"));
    if (!system)
        return;
    const QByteArray& data = *system;
    // Skips the leading four-byte version.
    qsizetype at = 4;
    while (at + 4 <= data.size()) {
        const quint16 code = ReadWord(data, at);
        const quint16 length = ReadWord(data, at + 2);
        at += 4;
        // A record that runs past the end stops the parse; the records before it are kept.
        if (at + length > data.size())
            break;
        const QByteArray record = data.mid(at, length);
        at += length;
        switch (code) {
        // If a code repeats, its later record overwrites the earlier one.
        case 0: ContentsPath = ObjectPath(TextAt(record, 0)); break;
        case 2: DefaultTopicPath = ObjectPath(TextAt(record, 0)); break;
        case 3: TitleText = TextAt(record, 0); break;
        default: break;
        }
    }
    // With no contents record, the first .hhc object in enumeration order is used, compared
    // without case.
    if (ContentsPath.isEmpty()) {
        for (const QString& object : ObjectPaths) {
            if (object.endsWith(QLatin1String(".hhc"), Qt::CaseInsensitive)) {
                ContentsPath = object;
                break;
            }
        }
    }
}
