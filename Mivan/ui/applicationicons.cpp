#include "ui/applicationicons.h"

#include "platform/desktopentries.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace mivel {

namespace {

constexpr qint64 kRereadSeconds = 60;

QHash<QString, QString> readIcons(const QStringList &dirs)
{
    DesktopEntries entries(dirs);
    QHash<QString, QString> icons;
    for (const DesktopEntry &e : entries.all())
        if (!e.icon.isEmpty())
            icons.insert(e.id, e.icon);
    return icons;
}

} // namespace

ApplicationIcons::ApplicationIcons(QStringList dataDirs, QObject *parent)
    : QObject(parent)
    , m_dirs(std::move(dataDirs))
{
    connect(&m_reading, &QFutureWatcherBase::finished, this, [this] {
        if (m_reading.future().isCanceled() || m_reading.future().resultCount() == 0)
            return;
        m_icons = m_reading.result();
        m_loadedAt = QDateTime::currentDateTimeUtc();
        Q_EMIT loaded();
    });
}

ApplicationIcons::~ApplicationIcons()
{
    // The reading holds nothing of ours; it only has to end before the program does.
    m_reading.waitForFinished();
}

ApplicationIcons &ApplicationIcons::shared()
{
    static auto *icons = new ApplicationIcons({}, QCoreApplication::instance());
    return *icons;
}

std::optional<QString> ApplicationIcons::iconOf(const QString &desktopId)
{
    refresh();
    const auto it = m_icons.constFind(desktopId);
    if (it == m_icons.constEnd())
        return std::nullopt;
    return *it;
}

void ApplicationIcons::refresh()
{
    if (m_reading.isRunning())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (m_startedAt.isValid() && m_startedAt.secsTo(now) < kRereadSeconds)
        return;
    m_startedAt = now;
    m_reading.setFuture(QtConcurrent::run(readIcons, m_dirs));
}

} // namespace mivel
