#include "backup/restorefinish.h"

#include "app/settingsstore.h"
#include "backup/backuprun.h"
#include "backup/backupwriter.h"
#include "backup/settingsplist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QLocale>

#include <cerrno>
#include <cstdio>

namespace mivel::restorefinish {

namespace {

const QString kStampPattern = QStringLiteral("yyyy-MM-dd-HHmmss");

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// rename(2): the folders are siblings, so this is one atomic step on one file system.
std::optional<QString> move(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return systemMessage(errno);
    return std::nullopt;
}

} // namespace

const QStringList &heldBackKeys()
{
    static const QStringList keys{QStringLiteral("ext.enabled"), QStringLiteral("pro.autonomy")};
    return keys;
}

void finishPendingRestore(const QString &dataFolder, SettingsStore &settings, const QDateTime &now)
{
    const QString data = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    const QString parent = QFileInfo(data).absolutePath();
    const QString staging = parent + QLatin1Char('/') + QLatin1String(kStagingName);
    if (!exists(staging))
        return;
    if (!QFileInfo::exists(staging + QLatin1Char('/') + QLatin1String(kMarker))) {
        // An interrupted restore: what it left is discarded.
        if (QFileInfo(staging).isDir() && !QFileInfo(staging).isSymLink())
            QDir(staging).removeRecursively();
        else
            QFile::remove(staging);
        return;
    }
    const QString setAside = parent + QLatin1Char('/') + QLatin1String(kSetAsidePrefix)
        + QLocale::c().toString(now.toLocalTime(), kStampPattern);
    auto failed = [&](const QString &message) {
        if (!exists(data) && exists(setAside))
            (void)move(setAside, data);
        settings.setValue(QStringLiteral("backup.restoreError"), QStringLiteral("Couldn't finish the restore: ") + message);
        settings.sync();
    };
    if (exists(data)) {
        if (auto error = move(data, setAside)) {
            failed(*error);
            return;
        }
    }
    if (auto error = move(staging, data)) {
        failed(*error);
        return;
    }
    QFile::remove(data + QLatin1Char('/') + QLatin1String(kMarker));
    const QString plistPath = data + QLatin1Char('/') + QLatin1String(kSettingsFile);
    QFile plist(plistPath);
    QStringList heldBack;
    if (plist.open(QIODevice::ReadOnly)) {
        // A settings list larger than any a backup can carry isn't one.
        const QByteArray bytes = plist.read(8 * 1024 * 1024);
        plist.close();
        if (const auto map = settingsplist::decode(bytes)) {
            for (auto it = map->cbegin(); it != map->cend(); ++it) {
                if (!backuprun::keepsSetting(it.key()))
                    continue;
                if (heldBackKeys().contains(it.key())) {
                    heldBack << it.key();
                    continue;
                }
                settings.setValue(it.key(), it.value());
            }
        }
    }
    QFile::remove(plistPath);
    if (heldBack.isEmpty())
        settings.remove(QStringLiteral("backup.restoreHeldBack"));
    else
        settings.setValue(QStringLiteral("backup.restoreHeldBack"), heldBack);
    settings.setValue(QStringLiteral("backup.restoredAt"), now);
    settings.remove(QStringLiteral("backup.restoreError"));
    settings.sync();
}

void pruneBeforeRestoreFolders(const QString &dataFolder, const QDateTime &now)
{
    const QString parent = QFileInfo(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())).absolutePath();
    const QDir dir(parent);
    if (!dir.exists())
        return;
    const QString prefix = QLatin1String(kSetAsidePrefix);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!name.startsWith(prefix))
            continue;
        QDateTime when = QLocale::c().toDateTime(name.mid(prefix.size()), kStampPattern);
        if (!when.isValid())
            continue;
        when.setTimeZone(QTimeZone::systemTimeZone());
        if (when.secsTo(now) <= kKeepSetAsideSeconds)
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

QStringList beforeRestoreFolders(const QString &dataFolder)
{
    const QString parent = QFileInfo(QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath())).absolutePath();
    const QDir dir(parent);
    QStringList folders;
    if (!dir.exists())
        return folders;
    const QString prefix = QLatin1String(kSetAsidePrefix);
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (name.startsWith(prefix) && !QFileInfo(path).isSymLink())
            folders << path;
    }
    return folders;
}

} // namespace mivel::restorefinish
