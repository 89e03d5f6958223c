#include "platform/desktopentries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>

namespace mivel {
namespace {

constexpr qint64 kRereadSeconds = 60;
constexpr qint64 kLargestFile = 256 * 1024;

// Escapes of the desktop entry standard: \s \n \t \r \\.
QString unescape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: out += n; break;
        }
    }
    return out;
}

} // namespace

DesktopEntries::DesktopEntries(QStringList dataDirs)
    : m_dirs(std::move(dataDirs))
    , m_locale(QLocale::system().name())
{
    if (m_dirs.isEmpty()) {
        m_dirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        m_standardDirs = true;
    }
}

QStringList DesktopEntries::defaultsIn(const QByteArray &mimeappsList, const QString &mimeType)
{
    QStringList ids;
    bool inDefaults = false;
    for (const QByteArray &rawLine : mimeappsList.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        if (!inDefaults)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.left(eq).trimmed() != mimeType)
            continue;
        for (QString id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            id = id.trimmed();
            if (id.endsWith(QLatin1String(".desktop")))
                id = id.chopped(8).trimmed();
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

QStringList DesktopEntries::mimeappsFiles(const QStringList &configDirs, const QStringList &dataDirs,
                                          const QStringList &desktops)
{
    QStringList files;
    const auto add = [&](const QString &folder) {
        for (const QString &desktop : desktops)
            if (!desktop.isEmpty())
                files << QDir(folder).filePath(desktop.toLower() + QStringLiteral("-mimeapps.list"));
        files << QDir(folder).filePath(QStringLiteral("mimeapps.list"));
    };
    for (const QString &dir : configDirs)
        add(dir);
    for (const QString &dir : dataDirs)
        add(QDir(dir).filePath(QStringLiteral("applications")));
    return files;
}

std::optional<DesktopEntry> DesktopEntries::defaultFor(const QString &mimeType)
{
    const QStringList configDirs =
        m_standardDirs ? QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation) : QStringList();
    const QStringList desktops =
        QString::fromLocal8Bit(qgetenv("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &path : mimeappsFiles(configDirs, m_dirs, desktops)) {
        QFile file(path);
        if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
            continue;
        for (const QString &id : defaultsIn(file.readAll(), mimeType))
            if (std::optional<DesktopEntry> entry = byId(id))
                return entry;
    }
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::calendarApplication()
{
    if (std::optional<DesktopEntry> handler = defaultFor(QStringLiteral("text/calendar")))
        return handler;
    refresh();
    for (const DesktopEntry &entry : std::as_const(m_entries))
        if (!entry.noDisplay && entry.categories.contains(QLatin1String("Calendar")))
            return entry;
    return std::nullopt;
}

std::optional<DesktopEntry> DesktopEntries::parse(const QByteArray &contents, const QString &id, const QString &locale)
{
    // Name[ll_CC] beats Name[ll] beats Name.
    const QString language = locale.section(QLatin1Char('_'), 0, 0);
    DesktopEntry entry;
    entry.id = id;
    int nameRank = -1;
    bool inMain = false;
    bool sawMain = false;
    QString type;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMain = line == QLatin1String("[Desktop Entry]");
            sawMain = sawMain || inMain;
            continue;
        }
        if (!inMain)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescape(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Hidden") && value == QLatin1String("true"))
            return std::nullopt;
        else if (key == QLatin1String("NoDisplay"))
            entry.noDisplay = value == QLatin1String("true");
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
        else if (key == QLatin1String("Categories"))
            entry.categories = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key.startsWith(QLatin1String("Name"))) {
            int rank = -1;
            if (key == QLatin1String("Name"))
                rank = 0;
            else if (key == QStringLiteral("Name[%1]").arg(language))
                rank = 1;
            else if (key == QStringLiteral("Name[%1]").arg(locale))
                rank = 2;
            if (rank > nameRank) {
                nameRank = rank;
                entry.name = value;
            }
        }
    }
    if (!sawMain || type != QLatin1String("Application") || entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

QStringList DesktopEntries::applicationFolders(const QStringList &dataDirs)
{
    const QStringList dirs =
        dataDirs.isEmpty() ? QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation) : dataDirs;
    QStringList folders;
    for (const QString &dir : dirs)
        folders << QDir(dir).filePath(QStringLiteral("applications"));
    return folders;
}

QList<DesktopEntry> DesktopEntries::scan(const QStringList &applicationFolders, const QString &locale)
{
    QMap<QString, std::optional<DesktopEntry>> byId; // none: the id is taken by a file that isn't usable
    QMap<QString, qsizetype> folderOf;
    for (qsizetype folder = 0; folder < applicationFolders.size(); ++folder) {
        const QString &apps = applicationFolders[folder];
        QDirIterator it(apps, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id of applications/kde4/foo.desktop is "kde4-foo".
            QString id = QDir(apps).relativeFilePath(path);
            id.chop(8);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (byId.contains(id))
                continue; // an earlier folder's file wins, even a hidden one
            QFile file(path);
            if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly))
                continue;
            std::optional<DesktopEntry> entry = parse(file.readAll(), id, locale);
            if (entry)
                entry->path = path;
            byId.insert(id, std::move(entry));
            folderOf.insert(id, folder);
        }
    }
    QList<DesktopEntry> found;
    for (const std::optional<DesktopEntry> &entry : std::as_const(byId))
        if (entry)
            found << *entry;
    // Folder by folder in order of precedence, by id within each (byId is ordered by id).
    std::stable_sort(found.begin(), found.end(), [&folderOf](const DesktopEntry &a, const DesktopEntry &b) {
        return folderOf.value(a.id) < folderOf.value(b.id);
    });
    return found;
}

void DesktopEntries::refresh()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_readAt.isValid() && m_readAt.secsTo(now) < kRereadSeconds)
        return;
    m_readAt = now;
    m_entries.clear();
    for (DesktopEntry &entry : scan(applicationFolders(m_dirs), m_locale))
        m_entries.insert(entry.id, std::move(entry));
}

std::optional<DesktopEntry> DesktopEntries::byId(const QString &id)
{
    refresh();
    const auto it = m_entries.constFind(id);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

QList<DesktopEntry> DesktopEntries::all()
{
    refresh();
    QList<DesktopEntry> found;
    for (const DesktopEntry &e : std::as_const(m_entries))
        found << e;
    return found;
}

std::optional<DesktopEntry> DesktopEntries::byWindowClass(const QString &className, const QString &instance)
{
    refresh();
    using Match = bool (*)(const DesktopEntry &, const QString &);
    // In order of trust; within each, the class before the instance.
    const Match matches[] = {
        [](const DesktopEntry &e, const QString &key) { return e.startupWMClass.compare(key, Qt::CaseInsensitive) == 0; },
        [](const DesktopEntry &e, const QString &key) { return e.id.compare(key, Qt::CaseInsensitive) == 0; },
        [](const DesktopEntry &e, const QString &key) {
            return e.id.contains(QLatin1Char('.'))
                && e.id.section(QLatin1Char('.'), -1).compare(key, Qt::CaseInsensitive) == 0;
        },
    };
    for (Match match : matches) {
        for (const QString &key : {className, instance}) {
            if (key.isEmpty())
                continue;
            for (const DesktopEntry &e : std::as_const(m_entries)) {
                if (match(e, key))
                    return e;
            }
        }
    }
    return std::nullopt;
}

} // namespace mivel
