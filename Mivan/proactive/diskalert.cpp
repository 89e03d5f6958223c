#include "proactive/diskalert.h"

#include "app/futurewatch.h"
#include "app/settingsstore.h"
#include "proactive/notifier.h"
#include "proactive/proactivesettings.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <cstdlib>
#include <limits>

#include <sys/statvfs.h>

namespace mivel {

DiskAlert::DiskAlert(ProactiveSettings &settings, SettingsStore &store, Notifier &notifier, FreeSpace freeSpace,
                     OtherWarning otherWarning, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(store)
    , m_notifier(notifier)
    , m_freeSpace(freeSpace ? std::move(freeSpace) : FreeSpace([] { return freeBytes(QDir::homePath()); }))
    , m_otherWarning(std::move(otherWarning))
{
}

std::optional<qint64> DiskAlert::freeBytes(const QString &path)
{
    struct statvfs info {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const unsigned __int128 bytes = static_cast<unsigned __int128>(info.f_bavail) * info.f_frsize;
    constexpr auto most = static_cast<unsigned __int128>(std::numeric_limits<qint64>::max());
    return qint64(bytes > most ? most : bytes);
}

QString DiskAlert::title(double gigabytes)
{
    return QString::asprintf("Only %.0f GB free", gigabytes);
}

bool DiskAlert::quiet(const QDateTime &now) const
{
    const std::optional<QVariant> stored = m_store.object(QLatin1String(kLastAlertKey));
    if (!stored || stored->typeId() != QMetaType::QDateTime)
        return false;
    const QDateTime last = stored->toDateTime();
    if (!last.isValid())
        return false;
    // Also a warning stamped up to a day ahead (the clock was set back since); one stamped
    // further ahead, by a clock that was wrong then, silences nothing.
    return std::llabs(last.secsTo(now)) < kQuietSeconds;
}

void DiskAlert::checkDiskSpace(const QDateTime &now)
{
    if (!m_settings.diskAlert())
        return;
    if (m_otherWarning && m_otherWarning())
        return;
    if (now.toLocalTime().time().minute() % 30 != 0)
        return;
    // Nothing would be said while the last warning is recent: the disk isn't read at all.
    if (quiet(now) || m_reading)
        return;
    m_reading = true;
    whenFinished(this, QtConcurrent::run(m_freeSpace), [this, now](std::optional<qint64> bytes) {
        m_reading = false;
        decide(now, bytes);
        Q_EMIT looked();
    });
}

void DiskAlert::decide(const QDateTime &now, std::optional<qint64> bytes)
{
    if (!bytes)
        return;
    // The choices may have changed while the disk was read.
    if (!m_settings.diskAlert() || (m_otherWarning && m_otherWarning()))
        return;
    const double gigabytes = double(*bytes) / 1e9;
    if (!(double(m_settings.diskAlertGB()) > gigabytes))
        return;
    if (quiet(now))
        return;
    m_store.setValue(QLatin1String(kLastAlertKey), now);
    m_notifier.post(title(gigabytes), QStringLiteral("Click to see what you can safely remove."),
                    NoticePrompt("My disk is almost full. Show me huge files over 300 MB, old installers in Downloads, "
                                 "and duplicates in Downloads I can remove."));
}

} // namespace mivel
