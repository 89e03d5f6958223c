#include "mail/understanding/oldmailfiles.h"

#include "app/settingsstore.h"

#include <QDir>
#include <QFile>

namespace mivel {

const QStringList &oldMailFileNames()
{
    static const QStringList names{QStringLiteral("mail-readings.json"), QStringLiteral("waiting-readings.json"),
                                   QStringLiteral("lifemail-done.json"), QStringLiteral("verdicts.json"),
                                   QStringLiteral("trip-bodies.json"), QStringLiteral("trips-debug.txt")};
    return names;
}

const QStringList &oldMailSettingsKeys()
{
    static const QStringList keys{
        QStringLiteral("lifemail.lastLookAt"), QStringLiteral("lifemail.lastLook"), QStringLiteral("lifemail.kept"),
        QStringLiteral("mailfiles.lastLook"),  QStringLiteral("mailfiles.done"),    QStringLiteral("recheck.version"),
        QStringLiteral("recheck.last"),        QStringLiteral("signals.aiCheck"),   QStringLiteral("signals.aiConversations"),
        QStringLiteral("mailwatch.told")};
    return keys;
}

void removeOldMailFiles(SettingsStore &settings, const QString &dataFolder)
{
    const QString guard = QString::fromLatin1(kOldFilesGoneKey);
    if (settings.boolValue(guard))
        return;
    settings.setValue(guard, true); // first: a start cut short half-way doesn't repeat this
    settings.sync();
    const QDir folder(dataFolder);
    for (const QString &name : oldMailFileNames())
        QFile::remove(folder.filePath(name)); // no such file is the usual answer; it's fine
    for (const QString &key : oldMailSettingsKeys())
        settings.remove(key);
}

} // namespace mivel
