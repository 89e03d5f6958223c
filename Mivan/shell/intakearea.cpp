#include "shell/intakearea.h"

#include "app/log.h"
#include "intake/downloadswatch.h"
#include "mail/filereading.h"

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
    int routed = co_await std::move(scanning);
    if (!*alive)
        co_return;
    if (!m_waitingRouted) {
        m_waitingRouted = true;
        auto waiting = routeWaitingDownloads();
        routed += co_await std::move(waiting);
        if (!*alive)
            co_return;
    }
    --m_scans;
    // The files of this pass that couldn't be read, in one notice.
    m_router->tellUnreadable();
    if (routed > 0)
        logLine(QStringLiteral("Downloads: %1 new file(s) read").arg(routed));
}

QCoro::Task<int> IntakeArea::routeWaitingDownloads()
{
    std::shared_ptr<bool> alive = m_alive;
    if (m_parts.downloads.isEmpty())
        co_return 0;
    WaitingFiles &waiting = WaitingFiles::shared();
    const QString folder = QDir(m_parts.downloads).absolutePath() + QLatin1Char('/');
    QList<WaitingFile> mine;
    for (const WaitingFile &file : waiting.files())
        if (file.path.startsWith(folder))
            mine << file;
    int routed = 0;
    for (const WaitingFile &file : std::as_const(mine)) {
        // Off the list while it is routed: a reading that needs the AI, while the AI can't be
        // asked, puts it back, with the tries it had (this was no try of the AI's).
        if (!waiting.remove(file.path))
            continue; // read by the mail area's drain meanwhile
        const QFileInfo info(file.path);
        if (!isPlainAbsolutePath(file.path) || !info.isFile())
            continue; // gone meanwhile
        auto routing = m_router->route(file.path, std::nullopt, QDateTime::currentDateTimeUtc(), std::nullopt, true);
        const FileRouteOutcome outcome = co_await std::move(routing);
        if (!*alive)
            co_return routed;
        if (!std::holds_alternative<FileOutcome::Nothing>(outcome))
            ++routed;
        for (const WaitingFile &now : waiting.files())
            if (now.path == file.path)
                waiting.setTries(file.path, file.tries);
    }
    co_return routed;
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
