#pragma once

// A made-up home for the clean desk: Downloads, Desktop and Pictures in a private folder, files
// written with the dates a case needs, the settings store and the undo journal beside it.

#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "intake/cleandesk/cleandesk.h"

#include "support/testenv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace mivel::test {

// Sets the file's access and modification times, `accessAge` and `modifiedAge` seconds before `now`.
inline void setAges(const QString &path, const QDateTime &now, qint64 modifiedAge, qint64 accessAge)
{
    const qint64 base = now.toMSecsSinceEpoch();
    const auto at = [&](qint64 age) {
        const qint64 ms = base - age * 1000;
        struct timespec t {};
        t.tv_sec = time_t(ms / 1000);
        t.tv_nsec = long(ms % 1000) * 1000000L;
        return t;
    };
    const struct timespec times[2] = {at(accessAge), at(modifiedAge)};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

struct DeskRig {
    TempFolder folder;
    QString home = folder.path() + QStringLiteral("/home");
    CleanDesk::Places places = CleanDesk::Places::under(home);
    SettingsStore settings{folder.path() + QStringLiteral("/config"), QStringLiteral("settings")};
    UndoJournal journal{folder.path() + QStringLiteral("/undo.json")};
    QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC); // 2026-01-01

    DeskRig()
    {
        for (const QString &f : {places.downloads, places.desktop, places.pictures, places.apps.folder})
            QDir().mkpath(f);
    }

    // Writes `bytes` to Downloads ("d"), the Desktop ("k") or another folder of home, modified
    // `age` seconds before now and accessed `accessAge` seconds before now (the same when < 0).
    QString put(const QString &where, const QString &name, const QByteArray &bytes, qint64 age = 3600,
                qint64 accessAge = -1) const
    {
        const QString folderPath = where == QLatin1String("d")   ? places.downloads
                                   : where == QLatin1String("k") ? places.desktop
                                                                 : home + QLatin1Char('/') + where;
        QDir().mkpath(folderPath);
        const QString path = folderPath + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        setAges(path, now, age, accessAge < 0 ? age : accessAge);
        return path;
    }

    [[nodiscard]] CleanDesk::Scan scan() const { return CleanDesk::scan(places, now, settings); }
};

// `n` bytes of a pattern made from `seed`, so that two seeds differ everywhere.
inline QByteArray blob(qint64 n, char seed)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (qint64 i = 0; i < n; ++i)
        bytes[i] = char(seed + char(i * 7 % 251));
    return bytes;
}

// Whole days in seconds.
constexpr qint64 days(double d)
{
    return qint64(d * 86400);
}

} // namespace mivel::test
