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

ProjectKey &ProjectKey::shared()
{
    static ProjectKey keys;
    return keys;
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
    const QString piece = rest.mid(rest.lastIndexOf(separator) < 0 ? 0 : rest.lastIndexOf(separator) + separator.size());
    if (textfold::graphemeCount(piece) > kLongestTitleKey)
        return std::nullopt;
    QString key = trimSpacesAndTabs(piece);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

std::optional<QString> ProjectKey::forSession(const MemorySession &session) const
{
    if (session.document)
        return forDocument(*session.document);
    if (session.url)
        if (auto site = siteKey(*session.url))
            return site;
    if (session.title && desktopapps::codeEditors().contains(session.bundleID))
        return editorTitleKey(*session.title);
    return std::nullopt;
}

ProjectKey::Lookup::Lookup(const ProjectKey &keys)
    : m_keys(keys)
{
}

std::optional<QString> ProjectKey::Lookup::forSession(const MemorySession &session)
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
    if (session.url)
        if (auto site = remembered(m_urls, *session.url, &ProjectKey::siteKey))
            return site;
    if (session.title && desktopapps::codeEditors().contains(session.bundleID))
        return remembered(m_titles, *session.title, &ProjectKey::editorTitleKey);
    return std::nullopt;
}

QList<ProjectKey::Summary> ProjectKey::summaries(const QList<MemorySession> &sessions) const
{
    Lookup lookup(*this);
    QHash<QString, qsizetype> index;
    QList<Summary> list;
    for (const MemorySession &session : sessions) {
        const double seconds = double(session.start.msecsTo(session.end)) / 1000.0;
        if (seconds < kShortestSession)
            continue;
        const std::optional<QString> key = lookup.forSession(session);
        if (!key)
            continue;
        auto found = index.constFind(*key);
        if (found == index.constEnd()) {
            found = index.insert(*key, list.size());
            list.append(Summary{*key, 0, {}, {}, {}, session.end, {}});
        }
        Summary &summary = list[*found];
        summary.active += seconds;
        if (session.document)
            summary.documents[*session.document] += seconds;
        if (session.url)
            summary.sites.insert(*session.url);
        summary.apps[session.app] += seconds;
        if (session.end >= summary.lastSeen)
            summary.lastSeen = session.end;
        summary.sessionIDs.append(session.id);
    }
    list.removeIf([](const Summary &s) { return s.active < kSmallestProject; });
    // Most time first; equal times by name, so the order is the same on every run.
    std::sort(list.begin(), list.end(), [](const Summary &a, const Summary &b) {
        return a.active != b.active ? a.active > b.active : a.name < b.name;
    });
    return list;
}

} // namespace mivel
