#include "app/updates.h"

#include "app/environment.h"
#include "app/log.h"
#include "app/onthiscomputer.h"
#include "app/settingsstore.h"
#include "app/updateinstaller.h"
#include "app/updatesignature.h"
#include "platform/desktopidletime.h"
#include "platform/signalwait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include "app/httpexchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

namespace mivel {
namespace {

using namespace std::chrono_literals;

// The feed is small: no data for 30 s, or no answer within a minute, ends the check.
constexpr auto kFeedStallTimeout = 30s;
constexpr auto kFeedDeadline = 60s;
constexpr qint64 kMaxFeedBytes = 4 * 1024 * 1024;
// A download may take long on a slow line, but not stall: 60 s without data ends it.
constexpr auto kDownloadStallTimeout = 60s;
constexpr qint64 kMaxDownloadBytes = qint64(1) << 30;

#ifndef MIVEL_VERSION
#define MIVEL_VERSION ""
#endif
#ifndef MIVEL_BUILD_NUMBER
#define MIVEL_BUILD_NUMBER ""
#endif
#ifndef MIVEL_UPDATE_FEED
#define MIVEL_UPDATE_FEED ""
#endif
#ifndef MIVEL_UPDATE_PUBLIC_KEY
#define MIVEL_UPDATE_PUBLIC_KEY ""
#endif

AppVersion thisBuildVersion()
{
    AppVersion version;
    if (const QString v = QStringLiteral(MIVEL_VERSION); !v.isEmpty())
        version.shortVersion = v;
    if (const QString b = QStringLiteral(MIVEL_BUILD_NUMBER); !b.isEmpty())
        version.build = b;
    return version;
}

// Over plain HTTP anyone on the way could hide updates or swap the download page the user is
// sent to; plain HTTP is accepted only on this machine.
bool isSafeUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    return onThisComputer(url);
}

// Why an exchange failed, for a sentence that already names what was fetched.
QString reason(const HttpError &error)
{
    const bool transport = error.kind == HttpError::Kind::Unreachable || error.kind == HttpError::Kind::Transport;
    return transport && !error.detail.isEmpty() ? error.detail : error.message();
}

// A file name part made of the version, with nothing that could leave the folder.
QString fileSafe(const QString &version)
{
    QString safe = version;
    safe.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QStringLiteral("v"));
    return safe.left(64);
}

} // namespace

UpdatesConfig UpdatesConfig::forThisBuild()
{
    UpdatesConfig config;
    config.feed = QUrl(QStringLiteral(MIVEL_UPDATE_FEED));
    const QByteArray key = QByteArray::fromBase64(QByteArrayLiteral(MIVEL_UPDATE_PUBLIC_KEY));
    if (key.size() == 32)
        config.publicKey = key;
    config.version = thisBuildVersion();
    config.testRun = isTestRun();
    config.downloadFolder = config.testRun
        ? testRunFolder() + QStringLiteral("/updates")
        : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Mivan/updates");
    return config;
}

Updates::Updates(UpdatesConfig config, SettingsStore &settings, std::unique_ptr<IdleTime> idle,
                 std::unique_ptr<UpdateInstaller> installer, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_settings(settings)
    , m_idle(std::move(idle))
    , m_installer(std::move(installer))
    , m_network(new QNetworkAccessManager(this))
    , m_idleTimer(new QTimer(this))
    , m_checkTimer(new QTimer(this))
    , m_quit([] { QCoreApplication::quit(); })
{
    m_idleTimer->setInterval(m_config.idleTick);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        if (!m_ticking)
            idleTick();
    });
    m_checkTimer->setSingleShot(true);
    connect(m_checkTimer, &QTimer::timeout, this, [this] { check(CheckKind::Scheduled); });
}

Updates::~Updates()
{
    // A check or download in flight ends here, not at its time-outs: its aborted reply wakes it,
    // it sees the updater gone and ends before any of the updater's parts are destroyed.
    *m_gone = true;
    const auto replies = m_network->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        if (!reply->isFinished())
            reply->abort();
}

void Updates::setIsBusy(std::function<bool()> isBusy)
{
    m_isBusy = isBusy ? std::move(isBusy) : [] { return false; };
}

void Updates::setNoticeHook(std::function<void(const UpdateNotice &)> hook)
{
    m_notice = std::move(hook);
}

void Updates::setQuitHook(std::function<void()> quit)
{
    m_quit = std::move(quit);
}

void Updates::start()
{
    if (m_running || m_config.testRun || !hasFeed())
        return;
    setRunning(true);
    if (const auto last = m_settings.object(QLatin1String(kLastCheckedKey)); last && last->toDateTime().isValid())
        setLastChecked(last->toDateTime());

    // Downloads of earlier runs were installed on quit or are out of date by now.
    if (ensurePrivateFolder(m_config.downloadFolder)) {
        QDir folder(m_config.downloadFolder);
        const QStringList leftovers =
            folder.entryList({QStringLiteral("*.download"), QStringLiteral("*.update")}, QDir::Files);
        for (const QString &name : leftovers)
            folder.remove(name);
    }
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Updates::installOnQuit);

    if (automaticChecks()) {
        auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(m_config.firstCheckDelay);
        if (m_lastChecked.isValid()) {
            const auto due = std::chrono::milliseconds(QDateTime::currentDateTimeUtc().msecsTo(
                m_lastChecked.addSecs(qint64(m_config.checkInterval.count()))));
            delay = std::max(delay, due);
        }
        scheduleCheck(delay);
    }
}

bool Updates::automaticChecks() const
{
    return m_running && storedFlag(QLatin1String(kAutomaticChecksKey), m_settings);
}

bool Updates::automaticDownloads() const
{
    return m_running && storedFlag(QLatin1String(kAutomaticDownloadsKey), m_settings);
}

void Updates::setAutomatic(bool on)
{
    if (!m_running)
        return;
    m_settings.setValue(QLatin1String(kAutomaticChecksKey), on);
    m_settings.setValue(QLatin1String(kAutomaticDownloadsKey), on);
    if (!on)
        m_checkTimer->stop();
    else if (!m_checkTimer->isActive() && !m_checking)
        scheduleCheck(std::chrono::duration_cast<std::chrono::milliseconds>(m_config.firstCheckDelay));
}

void Updates::scheduleCheck(std::chrono::milliseconds delay)
{
    m_checkTimer->start(std::max(delay, std::chrono::milliseconds(0)));
}

void Updates::checkForUpdates()
{
    check(CheckKind::UserInitiated);
}

void Updates::installNow()
{
    if (m_installNow)
        m_installNow();
    else
        checkForUpdates();
}

QUrl Updates::feedUrl() const
{
    const QString configured = m_settings.stringValue(QLatin1String(kUpdateFeedKey)).trimmed();
    return configured.isEmpty() ? m_config.feed : QUrl(configured);
}

bool Updates::verifiable(const UpdateItem &item) const
{
    return !m_config.publicKey.isEmpty() && !item.signature.isEmpty() && isSafeUrl(item.download)
        && m_installer->canInstall();
}

QCoro::Task<> Updates::check(CheckKind kind)
{
    if (!m_running)
        co_return;
    if (kind == CheckKind::UserInitiated)
        m_userWaiting = true;
    if (m_checking)
        co_return; // the cycle under way answers the user too
    m_checking = true;
    m_checkTimer->stop();
    const std::shared_ptr<const bool> gone = m_gone;

    auto found = co_await findUpdate();
    if (*gone)
        co_return;
    setLastChecked(QDateTime::currentDateTimeUtc());
    m_settings.setValue(QLatin1String(kLastCheckedKey), m_lastChecked);

    QString problem;
    if (!found) {
        problem = found.error();
        if (m_userWaiting)
            notify({QStringLiteral("Couldn't check for updates"), problem, {}});
    } else if (!*found) {
        if (m_userWaiting)
            notify({QStringLiteral("You're up to date"),
                    newestVersionText(m_config.version),
                    {}});
    } else {
        const UpdateItem item = **found;
        const QString version = item.displayVersion();
        if (m_installNow && !m_installed && m_ready == version) {
            if (m_userWaiting)
                notify({QStringLiteral("Mivel %1 is ready").arg(version),
                        QStringLiteral("It installs when you quit Mivel, or now with Restart to Update in the menu."), {}});
        } else if (verifiable(item) && (m_userWaiting || automaticDownloads())) {
            auto file = co_await download(item);
            if (*gone)
                co_return;
            if (!file) {
                problem = file.error();
                if (m_userWaiting)
                    notify({QStringLiteral("Couldn't update Mivel"), problem, {}});
            } else {
                becomeReady(item, *file);
                if (m_userWaiting)
                    notify({QStringLiteral("Mivel %1 is ready").arg(version),
                            QStringLiteral("It installs when you quit Mivel, or now with Restart to Update in the menu."),
                            {}});
            }
        } else if (m_userWaiting) {
            // The user asked: show the offer now; the reminder has served its purpose.
            setAvailable({});
            offerDownload(item);
        } else {
            setAvailable(version);
        }
    }

    setProblem(problem);
    ++m_checks;
    Q_EMIT checksChanged();
    m_checking = false;
    m_userWaiting = false;
    if (automaticChecks())
        scheduleCheck(std::chrono::duration_cast<std::chrono::milliseconds>(m_config.checkInterval));
}

QCoro::Task<std::expected<std::optional<UpdateItem>, QString>> Updates::findUpdate()
{
    const QUrl feed = feedUrl();
    if (feed.isEmpty() || !feed.isValid())
        co_return std::unexpected(QStringLiteral("Mivel has no update feed set."));
    if (!isSafeUrl(feed))
        co_return std::unexpected(QStringLiteral("Mivel reads its update feed only over HTTPS."));

    HttpRequest request;
    request.url = feed;
    request.headers = {{"User-Agent", QStringLiteral("Mivel/%1").arg(m_config.version.shortVersion.value_or(QStringLiteral("?"))).toUtf8()}};
    request.deadline = kFeedDeadline;
    request.inactivity = kFeedStallTimeout;
    request.maxBody = kMaxFeedBytes;
    request.redirects = HttpRequest::Redirects::HttpsOnly;
    const std::shared_ptr<const bool> gone = m_gone;
    const auto answer = co_await httpFetch(m_network, std::move(request));
    if (*gone)
        co_return std::unexpected(QStringLiteral("The check was stopped."));
    if (!answer) {
        if (answer.error().kind == HttpError::Kind::TooLarge)
            co_return std::unexpected(QStringLiteral("Mivel's update feed is too large to be one."));
        co_return std::unexpected(QStringLiteral("Couldn't reach Mivel's update feed (%1).").arg(reason(answer.error())));
    }
    // An answer with a status speaks for itself.
    if (answer->status != 200)
        co_return std::unexpected(QStringLiteral("Mivel's update feed answered HTTP %1.").arg(answer->status));
    const QByteArray body = answer->body;
    auto items = parseUpdateFeed(body);
    if (!items)
        co_return std::unexpected(items.error());
    co_return newestUpdate(*items, m_config.version);
}

QCoro::Task<std::expected<QString, QString>> Updates::download(UpdateItem item)
{
    const std::shared_ptr<const bool> gone = m_gone;
    const QString version = item.displayVersion();
    const QString failed = QStringLiteral("Couldn't download Mivel %1").arg(version);
    if (!ensurePrivateFolder(m_config.downloadFolder))
        co_return std::unexpected(failed + QStringLiteral(": its folder can't be made."));
    const QString base = m_config.downloadFolder + QStringLiteral("/Mivel-") + fileSafe(version);
    const QString partial = base + QStringLiteral(".download");
    const QString verified = base + QStringLiteral(".update");

    struct Progress {
        QFile file;
        qint64 written = 0;
        qint64 limit = kMaxDownloadBytes;
        bool failed = false;
    };
    auto progress = std::make_shared<Progress>();
    progress->file.setFileName(partial);
    if (item.length > 0)
        progress->limit = std::min(item.length, kMaxDownloadBytes);
    if (!progress->file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return std::unexpected(failed + QStringLiteral(": it can't be saved."));
    progress->file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    HttpRequest request;
    request.url = item.download;
    request.deadline = std::chrono::milliseconds::zero(); // no deadline of its own: a stall ends it
    request.inactivity = kDownloadStallTimeout;
    request.maxBody = progress->limit;
    request.redirects = HttpRequest::Redirects::HttpsOnly;
    HttpExchange exchange(m_network, std::move(request));
    std::optional<HttpError> broke;
    for (;;) {
        auto piece = exchange.read();
        if (!piece) {
            broke = piece.error();
            break;
        }
        if (!piece->isEmpty()) {
            progress->written += piece->size();
            if (progress->file.write(*piece) != piece->size()) {
                progress->failed = true;
                exchange.stop();
                break;
            }
            continue;
        }
        if (exchange.atEnd())
            break;
        SignalWait wait = exchange.activity();
        co_await wait;
        if (*gone)
            break;
    }
    if (*gone) {
        QFile::remove(partial);
        co_return std::unexpected(failed + QStringLiteral(": it was stopped."));
    }
    progress->file.close();
    const int status = exchange.status();
    QString error;
    if (broke && broke->kind == HttpError::Kind::TooLarge)
        error = failed + QStringLiteral(": it's larger than the feed said.");
    else if (progress->failed)
        error = failed + QStringLiteral(": it can't be saved.");
    else if (status != 0 && status != 200)
        error = failed + QStringLiteral(" (HTTP %1).").arg(status);
    else if (broke || status == 0)
        error = failed + QStringLiteral(" (%1).").arg(broke ? reason(*broke) : QStringLiteral("no answer"));
    else if (item.length > 0 && progress->written != item.length)
        error = failed + QStringLiteral(": the download was incomplete.");
    if (!error.isEmpty()) {
        QFile::remove(partial);
        co_return std::unexpected(error);
    }

    // Never installed unless the build's key signed exactly these bytes.
    if (auto valid = verifyUpdateSignature(partial, m_config.publicKey, item.signature); !valid) {
        QFile::remove(partial);
        logLine(QStringLiteral("Mivel %1 failed its signature check: %2").arg(version, valid.error()));
        co_return std::unexpected(
            QStringLiteral("The update to Mivel %1 failed its signature check, so it won't be installed.").arg(version));
    }
    QFile::remove(verified);
    if (!QFile::rename(partial, verified)) {
        QFile::remove(partial);
        co_return std::unexpected(failed + QStringLiteral(": it can't be saved."));
    }
    co_return verified;
}

void Updates::becomeReady(const UpdateItem &item, const QString &file)
{
    if (!m_readyFile.isEmpty() && m_readyFile != file)
        QFile::remove(m_readyFile);
    m_readyFile = file;
    m_installed = false;
    setAvailable({});
    setReady(item.displayVersion());
    m_installNow = [this] { installReady(); };
    m_idleTimer->start(m_config.idleTick); // (re)starts the idle-install timer
}

QCoro::Task<> Updates::idleTick()
{
    m_ticking = true;
    const std::shared_ptr<const bool> gone = m_gone;
    const std::optional<double> idle = co_await m_idle->secondsSinceInput();
    if (*gone)
        co_return;
    m_ticking = false;
    if (!m_installNow || m_installed)
        co_return;
    const bool busy = m_isBusy();
    // Unknown idle time counts as "the user is here": never install under someone's hands.
    if (!idle || *idle < m_config.idleThreshold || busy)
        co_return;
    m_idleTimer->stop();
    m_installingWhileIdle = true;
    m_installNow();
}

void Updates::installReady()
{
    if (m_installed || m_readyFile.isEmpty())
        return;
    auto installed = m_installer->install(m_readyFile);
    if (!installed) {
        m_installingWhileIdle = false;
        setProblem(installed.error());
        notify({QStringLiteral("Couldn't install Mivel %1").arg(m_ready), installed.error(), {}});
        return;
    }
    m_installed = true;
    m_idleTimer->stop();
    QFile::remove(m_readyFile);
    // Just before the relaunch: the next launch says "Updated to" for an install made while the
    // user was away.
    if (m_installingWhileIdle)
        m_settings.setValue(QLatin1String(kRelaunchedFromKey), mivel::shownVersion(m_config.version));
    if (!m_installer->relaunchAfterExit()) {
        notify({QStringLiteral("Mivel %1 is installed").arg(m_ready),
                QStringLiteral("Start Mivel again to use the new version."), {}});
        return;
    }
    if (m_quit)
        m_quit();
}

void Updates::installOnQuit()
{
    if (m_installed || m_readyFile.isEmpty())
        return;
    if (auto installed = m_installer->install(m_readyFile); installed) {
        m_installed = true;
        QFile::remove(m_readyFile);
    } else {
        logLine(QStringLiteral("Couldn't install Mivel %1 on quit: %2").arg(m_ready, installed.error()));
    }
}

void Updates::offerDownload(const UpdateItem &item)
{
    QUrl link;
    if (isSafeUrl(item.link))
        link = item.link;
    else if (isSafeUrl(item.download))
        link = item.download;
    const QString reason = !m_installer->canInstall()
        ? QStringLiteral("This copy of Mivel can't update itself.")
        : QStringLiteral("Mivel can't verify this update, so it won't install it by itself.");
    const QString next = link.isEmpty() ? QStringLiteral(" Get it from Mivel's website if you want it.")
                                        : QStringLiteral(" Open its download page to get it.");
    notify({QStringLiteral("Mivel %1 is available").arg(item.displayVersion()), reason + next, link});
}

void Updates::notify(UpdateNotice notice)
{
    logLine(notice.title + QStringLiteral(": ") + notice.body);
    if (m_notice)
        m_notice(notice);
}

std::optional<QString> Updates::takeRelaunchedFrom(SettingsStore &settings)
{
    const auto value = settings.object(QLatin1String(kRelaunchedFromKey));
    if (!value)
        return std::nullopt;
    settings.remove(QLatin1String(kRelaunchedFromKey));
    if (value->typeId() != QMetaType::QString)
        return std::nullopt;
    return value->toString();
}

std::optional<QString> Updates::takeRelaunchedFrom()
{
    return takeRelaunchedFrom(settingsDefaults());
}

QString Updates::versionText()
{
    return mivel::shownVersion(thisBuildVersion());
}

QString Updates::newestVersionText(const AppVersion &version)
{
    const QString shortVersion = version.shortVersion.value_or(QString()).trimmed();
    const QString build = version.build.value_or(QString()).trimmed();
    if (shortVersion.isEmpty() && build.isEmpty())
        return QStringLiteral("This copy of Mivel is the newest version.");
    return QStringLiteral("Mivel %1 is the newest version.").arg(mivel::shownVersion(version));
}

void Updates::setReady(const QString &value)
{
    if (m_ready == value)
        return;
    m_ready = value;
    Q_EMIT readyChanged();
}

void Updates::setAvailable(const QString &value)
{
    if (m_available == value)
        return;
    m_available = value;
    Q_EMIT availableChanged();
}

void Updates::setLastChecked(const QDateTime &value)
{
    if (m_lastChecked == value)
        return;
    m_lastChecked = value;
    Q_EMIT lastCheckedChanged();
}

void Updates::setRunning(bool value)
{
    if (m_running == value)
        return;
    m_running = value;
    Q_EMIT runningChanged();
}

void Updates::setProblem(const QString &value)
{
    if (m_problem == value)
        return;
    m_problem = value;
    Q_EMIT problemChanged();
}

} // namespace mivel
