#include "trips/tripslog.h"

#include "app/environment.h"
#include "app/settingsstore.h"
#include "app/privatelog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThreadPool>

namespace mivel {

namespace {

constexpr auto kNoSubjectsKey = "triplog.noSubjects";

// Runs on the log's thread only.
void removeOldTripLogs()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SettingsStore &settings = settingsDefaults();
    if (settings.boolValue(QLatin1String(kNoSubjectsKey)))
        return;
    settings.setValue(QLatin1String(kNoSubjectsKey), true);
    const QDir folder(dataFolder());
    QFile::remove(folder.filePath(QStringLiteral("trips.log")));
    QFile::remove(folder.filePath(QStringLiteral("trips.old.log")));
}

} // namespace

QString tripsLogFile()
{
    return QDir(dataFolder()).filePath(QStringLiteral("trips.log"));
}

QString tripsLogEntry(const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + u' '
        + locale.toString(now.time(), QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + message + u'\n';
}

void tripsLog(const QString &message)
{
    const QString entry = tripsLogEntry(message);
    const QString file = tripsLogFile();
    privateLogQueue().start([entry, file] {
        removeOldTripLogs();
        (void)appendPrivateLogLine(entry, file);
    });
}

void flushTripsLog()
{
    privateLogQueue().waitForDone();
}

QString MailAccess::description() const
{
    switch (m_case) {
    case Case::Unknown:
        return QStringLiteral("unknown (") + QString::number(m_code) + u')';
    case Case::Allowed:
        return QStringLiteral("allowed");
    case Case::Denied:
        return QStringLiteral("denied");
    case Case::NotAsked:
        return QStringLiteral("not asked yet");
    case Case::MailClosed:
        return QStringLiteral("mail store not answering");
    }
    return QString();
}

MailAccess mailAutomationStatus(const std::function<MailSourceState()> &probe)
{
    switch (probe ? probe() : MailSourceState::NotSetUp) {
    case MailSourceState::Reachable:
        return MailAccess::allowed();
    case MailSourceState::Unreachable:
        return MailAccess::mailClosed();
    case MailSourceState::NotSetUp:
        return MailAccess::notAsked();
    }
    return MailAccess::notAsked();
}

} // namespace mivel
