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
    return DesktopEntries::applicationFolders();
}

QList<Mention> Mention::applications(const QStringList &folders, const QString &locale)
{
    QList<Mention> apps;
    QSet<QString> titles;
    // Of two apps with one title, the one of the earlier folder (then the lower id) is kept.
    for (const DesktopEntry &entry : DesktopEntries::scan(folders, locale)) {
        if (entry.noDisplay || titles.contains(entry.name))
            continue;
        titles.insert(entry.name);
        apps << Mention{entry.path, entry.name, QStringLiteral("App"), Kind::App, QUrl::fromLocalFile(entry.path)};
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
