#include "morning/taskcompletion.h"

#include "app/vdircalendar.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace mivel::morning {
namespace {

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The files of the folders that mention the UID, with their bytes.
QHash<QString, QByteArray> holding(const QStringList &collections, const QByteArray &uid)
{
    QHash<QString, QByteArray> files;
    for (const QString &folder : collections)
        for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
            if (info.size() > VdirCalendar::kLargestFile)
                continue;
            if (const std::optional<QByteArray> data = readAll(info.filePath()); data && data->contains(uid))
                files.insert(info.filePath(), *data);
        }
    return files;
}

} // namespace

std::expected<Undoable, QString> completeTask(const QStringList &collections, const QString &uid, const QDateTime &at)
{
    const QHash<QString, QByteArray> before = holding(collections, uid.toUtf8());
    const VdirCalendar calendar(collections);
    if (std::expected<void, QString> done = calendar.completeTask(uid, at); !done)
        return std::unexpected(done.error());
    // The file the tick wrote: the one that changed.
    QString path;
    QByteArray after;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        if (const std::optional<QByteArray> now = readAll(it.key()); now && *now != it.value()) {
            path = it.key();
            after = *now;
            break;
        }
    if (path.isEmpty())
        return std::unexpected(QStringLiteral("the task list didn't change"));
    Undoable undo;
    undo.run = [path, old = before.value(path), after]() -> std::expected<void, QString> {
        const std::optional<QByteArray> now = readAll(path);
        if (!now)
            return std::unexpected(QStringLiteral("the to-do's file is gone"));
        if (*now != after)
            return std::unexpected(QStringLiteral("the to-do changed in its task list since; it was left as it is"));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size() || !file.commit())
            return std::unexpected(QStringLiteral("the task list couldn't be written: ") + file.errorString());
        return {};
    };
    return undo;
}

} // namespace mivel::morning
