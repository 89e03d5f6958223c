#include "shell/intakearea.h"

#include "app/log.h"
#include "intake/downloadswatch.h"

#include <QDir>
#include <QStandardPaths>

namespace mivel {

namespace {

// A scan started by the watcher: lives as long as it runs.
QCoro::Task<void> detached(QCoro::Task<void> task)
{
    co_await std::move(task);
}

} // namespace

QString IntakeArea::downloadsFolder()
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!desktop.isEmpty() && desktop != QDir::homePath())
        return desktop;
    return QDir::homePath() + QStringLiteral("/Downloads");
}

IntakeArea::IntakeArea(Parts parts)
    : m_parts(std::move(parts))
    , m_router(std::make_unique<FileRouter>(m_parts.router))
{
    FileRouter *router = m_router.get();
    SettingsStore *settings = m_parts.settings;
    m_scan = std::make_unique<DownloadsScan>(
        *settings, m_parts.downloads, [settings] { return filesReadAutomatically(*settings); },
        [router](QString path, QDateTime now) -> QCoro::Task<void> {
            auto routing = router->route(std::move(path), std::nullopt, now, std::nullopt, true);
            (void)co_await std::move(routing);
        });
    m_watch = std::make_unique<DownloadsWatch>(m_parts.downloads, [this] { detached(scanNow()); });
}

IntakeArea::~IntakeArea()
{
    *m_alive = false;
}

QCoro::Task<void> IntakeArea::scanNow()
{
    std::shared_ptr<bool> alive = m_alive;
    ++m_scans;
    DownloadsScan *scan = m_scan.get();
    auto scanning = scan->scan(QDateTime::currentDateTimeUtc());
    const int routed = co_await std::move(scanning);
    if (!*alive)
        co_return;
    --m_scans;
    // The files of this pass that couldn't be read, in one notice.
    m_router->tellUnreadable();
    if (routed > 0)
        logLine(QStringLiteral("Downloads: %1 new file(s) read").arg(routed));
}

QList<AreaStep> IntakeArea::steps()
{
    return {AreaStep{QStringLiteral("downloads watch"), AreaStep::When::ServicesNotInTestRun, [this] {
                         if (!m_watch->start())
                             logLine(QStringLiteral("Downloads isn't watched (no such folder, or inotify refused it); "
                                                    "it is still looked at every minute"));
                         if (m_parts.takeOverPasswords)
                             detached([](std::function<QCoro::Task<int>()> take) -> QCoro::Task<void> {
                                 auto taking = take();
                                 (void)co_await std::move(taking);
                             }(m_parts.takeOverPasswords));
                     }}};
}

QList<AreaRefresh> IntakeArea::refreshes()
{
    AreaRefresh look;
    look.name = QStringLiteral("downloads scan");
    look.step = 2; // the Downloads pass, after the mail reading
    look.every = std::chrono::seconds(60);
    look.timeOut = std::chrono::minutes(30);
    look.run = [this](QDateTime) { return scanNow(); };
    return {look};
}

} // namespace mivel
