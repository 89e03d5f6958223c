#include "agent/chat/mentions.h"

#include "agent/chat/mivanactivity.h"
#include "app/foldertrail.h"
#include "platform/desktopentries.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace mivel {
namespace {

constexpr qint64 kLargestDesktopFile = 256 * 1024;

// NoDisplay=true in the main group: the application is meant to stay out of menus (handlers,
// helpers, settings panels).
bool keptOutOfMenus(const QByteArray &contents)
{
    bool inMain = false;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('['))
            inMain = line == "[Desktop Entry]";
        else if (inMain && line.startsWith("NoDisplay")) {
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.left(eq).trimmed() == "NoDisplay" && line.mid(eq + 1).trimmed() == "true")
                return true;
        }
    }
    return false;
}

} // namespace

QString Mention::desktopId() const
{
    if (kind != Kind::App)
        return {};
    QString name = QFileInfo(id).fileName();
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

std::optional<QString> Mention::query(const QString &draft)
{
    // The last word is what follows the last space (the whole draft when there is none).
    const QStringView last = QStringView(draft).mid(draft.lastIndexOf(QLatin1Char(' ')) + 1);
    if (!last.startsWith(QLatin1Char('@')))
        return std::nullopt;
    return last.mid(1).toString();
}

QStringList Mention::applicationFolders()
{
    QStringList folders;
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(QStringLiteral("applications"));
    return folders;
}

QList<Mention> Mention::applications(const QStringList &folders, const QString &locale)
{
    QList<Mention> apps;
    QSet<QString> ids;
    QSet<QString> titles;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        // An unreadable or missing folder lists nothing.
        QStringList names = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &name : std::as_const(names)) {
            const QString id = name.chopped(8);
            if (ids.contains(id))
                continue;
            ids.insert(id);
            QFile file(dir.filePath(name));
            if (file.size() > kLargestDesktopFile || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray contents = file.readAll();
            const std::optional<DesktopEntry> entry = DesktopEntries::parse(contents, id, locale);
            if (!entry || keptOutOfMenus(contents) || titles.contains(entry->name))
                continue;
            titles.insert(entry->name);
            const QString path = file.fileName();
            apps << Mention{path, entry->name, QStringLiteral("App"), Kind::App, QUrl::fromLocalFile(path)};
        }
    }
    QCollator collator{QLocale(locale)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(apps.begin(), apps.end(),
                     [&collator](const Mention &a, const Mention &b) { return collator.compare(a.title, b.title) < 0; });
    return apps;
}

QList<Mention> Mention::recentFiles(const QList<MentionSession> &sessions, const QDateTime &now,
                                    const std::function<bool(const QString &path)> &exists, const QLocale &locale)
{
    QList<Mention> files;
    QSet<QString> taken;
    for (auto session = sessions.crbegin(); session != sessions.crend() && files.size() < kRecentFiles; ++session) {
        if (!session->document || session->document->isEmpty())
            continue;
        const QString &path = *session->document;
        if (taken.contains(path))
            continue;
        taken.insert(path);
        if (!(exists ? exists(path) : QFileInfo::exists(path)))
            continue;
        files << Mention{path, QFileInfo(path).fileName(),
                         folderTrail(path) + QStringLiteral(" \u00b7 ") +
                             MivanActivity::dayTimeLabel(session->end, now, locale),
                         Kind::File, QUrl::fromLocalFile(path)};
    }
    return files;
}

} // namespace mivel
