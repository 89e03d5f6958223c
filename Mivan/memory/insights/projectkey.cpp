#include "memory/insights/projectkey.h"

#include "memory/desktopapps.h"
#include "memory/textfold.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace mivel {
namespace {

const QString kSite = QStringLiteral("🌐 ");

QString parentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return path.size() > 1 ? QStringLiteral("/") : QString();
    return path.left(slash);
}

QString lastComponent(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The names the editors put at the end of their window titles on this desktop.
const QStringList &editorNameSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral(" - Visual Studio Code - Insiders"),
        QStringLiteral(" - Visual Studio Code"),
        QStringLiteral(" - Code - OSS"),
        QStringLiteral(" - VSCodium"),
        QStringLiteral(" - Cursor"),
        QStringLiteral(" — Zed"),
        QStringLiteral(" - Zed"),
    };
    return suffixes;
}

// The "scheme://authority" of an address whose other characters are all ones a URL may hold
// as they are, or empty. Such addresses have the key of that part alone, so the many pages of
// one site are parsed once.
QString siteOfPlainAddress(const QString &url)
{
    const qsizetype scheme = url.indexOf(QStringLiteral("://"));
    if (scheme <= 0)
        return {};
    qsizetype end = scheme + 3;
    while (end < url.size() && url[end] != QLatin1Char('/') && url[end] != QLatin1Char('?') && url[end] != QLatin1Char('#'))
        ++end;
    for (qsizetype i = end; i < url.size(); ++i) {
        const char16_t c = url[i].unicode();
        if (c <= 0x20 || c >= 0x7F || c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'^' || c == u'`'
            || c == u'{' || c == u'|' || c == u'}')
            return {};
    }
    return url.left(end);
}

} // namespace

ProjectKey::ProjectKey(QString home)
    : m_home(home.isEmpty() ? QDir::homePath() : std::move(home))
    , m_containers(containerFolders())
{
    while (m_home.size() > 1 && m_home.endsWith(QLatin1Char('/')))
        m_home.chop(1);
    // The desktop's own names for the desktop and documents folders (localized on many
    // systems: "Scrivania", "Documenti") count as containers too.
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (parentFolder(folder) == m_home && !m_containers.contains(lastComponent(folder)))
            m_containers.append(lastComponent(folder));
    }
}

const QStringList &ProjectKey::containerFolders()
{
    static const QStringList folders{QStringLiteral("Desktop"),  QStringLiteral("Documents"),
                                     QStringLiteral("Developer"), QStringLiteral("Projects"),
                                     QStringLiteral("Code"),      QStringLiteral("src")};
    return folders;
}

qsizetype ProjectKey::cachedFolders() const
{
    QMutexLocker locker(&m_lock);
    return m_folderCache.size();
}

std::optional<QString> ProjectKey::walk(const QString &folder) const
{
    // Only folders inside the home folder (the boundary is a whole folder name: "/home/ana2" is
    // not inside "/home/ana"), never the home folder itself.
    const QString homePrefix = m_home == QLatin1String("/") ? m_home : m_home + QLatin1Char('/');
    for (QString current = folder; current.startsWith(homePrefix) && current != m_home;
         current = parentFolder(current)) {
        if (QFileInfo::exists(current + QStringLiteral("/.git")))
            return lastComponent(current);
    }
    if (!folder.startsWith(homePrefix))
        return std::nullopt;
    const QStringList pieces = folder.mid(m_home.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() >= 2 && m_containers.contains(pieces[0]))
        return pieces[1];
    return std::nullopt;
}

std::optional<QString> ProjectKey::forDocument(const QString &path) const
{
    const QString folder = parentFolder(path);
    {
        QMutexLocker locker(&m_lock);
        const auto found = m_folderCache.constFind(folder);
        if (found != m_folderCache.constEnd()) {
            if (found->isEmpty())
                return std::nullopt;
            return *found;
        }
    }
    const std::optional<QString> key = walk(folder);
    {
        QMutexLocker locker(&m_lock);
        if (m_folderCache.size() >= kFolderCacheLimit)
            m_folderCache.clear();
        m_folderCache.insert(folder, key.value_or(QString()));
    }
    if (!key || key->isEmpty())
        return std::nullopt;
    return key;
}

std::optional<QString> ProjectKey::siteKey(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    QString host = parsed.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    host.remove(QStringLiteral("www."));
    return kSite + host;
}

std::optional<QString> ProjectKey::editorTitleKey(const QString &title)
{
    QString rest = title;
    for (const QString &suffix : editorNameSuffixes())
        if (rest.endsWith(suffix)) {
            rest.chop(suffix.size());
            break;
        }
    const QString separator = rest.contains(QStringLiteral(" — ")) ? QStringLiteral(" — ") : QStringLiteral(" - ");
    const qsizetype cut = rest.lastIndexOf(separator);
    const QString piece = cut < 0 ? rest : rest.mid(cut + separator.size());
    if (textfold::graphemeCount(piece) > kLongestTitleKey)
        return std::nullopt;
    QString key = trimSpacesAndTabs(piece);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

std::optional<QString> ProjectKey::forSession(const MemorySession &session) const
{
    Lookup lookup(*this);
    return lookup.forSession(SessionRow::of(session));
}

ProjectKey::Lookup::Lookup(const ProjectKey &keys)
    : m_keys(keys)
{
}

std::optional<QString> ProjectKey::Lookup::forSession(const SessionRow &session)
{
    auto remembered = [](QHash<QString, std::optional<QString>> &memo, const QString &text, auto find) {
        auto it = memo.constFind(text);
        if (it == memo.constEnd())
            it = memo.insert(text, find(text));
        return *it;
    };
    if (session.document)
        return remembered(m_documents, *session.document,
                          [this](const QString &path) { return m_keys.forDocument(path); });
    if (session.url) {
        const QString site = siteOfPlainAddress(*session.url);
        if (auto key = remembered(m_urls, site.isEmpty() ? *session.url : site, &ProjectKey::siteKey))
            return key;
    }
    if (session.title && desktopapps::codeEditors().contains(session.desktopId))
        return remembered(m_titles, *session.title, &ProjectKey::editorTitleKey);
    return std::nullopt;
}

ProjectKey::Summer::Summer(const ProjectKey &keys)
    : m_lookup(keys)
{
}

void ProjectKey::Summer::add(const SessionRow &session)
{
    const double seconds = session.seconds();
    if (seconds < kShortestSession)
        return;
    const std::optional<QString> key = m_lookup.forSession(session);
    if (!key)
        return;
    auto found = m_index.constFind(*key);
    if (found == m_index.constEnd()) {
        found = m_index.insert(*key, m_sums.size());
        m_sums.append(Sums{*key, 0, {}, {}, {}, session.end, {}});
    }
    Sums &sums = m_sums[*found];
    sums.active += seconds;
    if (session.document)
        sums.documents[*session.document] += seconds;
    if (session.url)
        sums.sites.insert(*session.url);
    sums.apps[session.app] += seconds;
    sums.lastSeen = std::max(sums.lastSeen, session.end);
    sums.sessionIDs.append(session.id);
}

QList<ProjectKey::Summary> ProjectKey::Summer::summaries() const
{
    QList<Summary> list;
    for (const Sums &sums : m_sums)
        if (sums.active >= kSmallestProject)
            list.append(Summary{sums.name, sums.active, sums.documents, sums.sites, sums.apps, memoryTime(sums.lastSeen),
                                sums.sessionIDs});
    // Most time first; equal times by name, so the order is the same on every run.
    std::sort(list.begin(), list.end(), [](const Summary &a, const Summary &b) {
        return a.active != b.active ? a.active > b.active : a.name < b.name;
    });
    return list;
}

QList<ProjectKey::Summary> ProjectKey::summaries(const QList<MemorySession> &sessions) const
{
    Summer summer(*this);
    for (const MemorySession &session : sessions)
        summer.add(SessionRow::of(session));
    return summer.summaries();
}

} // namespace mivel
