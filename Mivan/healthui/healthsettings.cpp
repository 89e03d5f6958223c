#include "healthui/healthsettings.h"

#include "app/settingsstore.h"
#include "healthstore/healthfile.h"
#include "healthstore/healthsources.h"
#include "healthstore/healthstore.h"
#include "life/lifefeature.h"
#include "platform/signalwait.h"
#include "signin/wearableauth.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>

namespace mivel::health {

namespace {

QString siteTitle(const QString &site)
{
    const QString host = signin::siteHost(site);
    return QStringLiteral("Open ") + host;
}

} // namespace

HealthSettingsSection::HealthSettingsSection(Services services, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(services))
{
    for (signin::WearableAuth *auth : std::as_const(m_parts.wearables))
        QObject::connect(auth, &signin::WearableAuth::changed, this, &HealthSettingsSection::reload);
    m_importTimer.setInterval(250);
    connect(&m_importTimer, &QTimer::timeout, this, &HealthSettingsSection::readProgress);
    if (m_parts.lastImport)
        if (const std::optional<std::pair<QString, bool>> last = m_parts.lastImport())
            m_import = Status{false, last->first, last->second};
    reload();
}

HealthSettingsSection::~HealthSettingsSection() = default;

QString HealthSettingsSection::sourcesCaption()
{
    return QStringLiteral("Each number comes from one source, never two added together. On a day the chosen one has "
                          "nothing, another's is shown — and says whose it is.");
}

signin::WearableAuth *HealthSettingsSection::wearable(const QString &key) const
{
    for (signin::WearableAuth *auth : m_parts.wearables)
        if (auth->config().key == key)
            return auth;
    return nullptr;
}

QVariantList HealthSettingsSection::sourceRows(const QList<DailyMetric> &metrics, const QList<Workout> &workouts,
                                               const std::map<QString, QString> &picks, const QDateTime &now)
{
    QVariantList rows;
    for (const SourceCategory category : kSourceCategories) {
        const QStringList available = sources::available(category, metrics, workouts, now);
        if (available.isEmpty())
            continue;
        const QString key = sources::categoryKey(category);
        const auto picked = picks.find(key);
        const QString selected = picked == picks.end() ? QString() : picked->second;
        const QString effective = available.contains(selected) ? selected : available.first();
        QVariantMap row;
        row.insert(QStringLiteral("key"), key);
        row.insert(QStringLiteral("title"), sources::categoryTitle(category));
        row.insert(QStringLiteral("single"), available.size() == 1);
        row.insert(QStringLiteral("name"), available.first());
        QVariantList items;
        items << QVariantMap{{QStringLiteral("text"), QStringLiteral("Automatic — ") + available.first()},
                             {QStringLiteral("value"), QString()}};
        for (const QString &name : available)
            items << QVariantMap{{QStringLiteral("text"), name}, {QStringLiteral("value"), name}};
        row.insert(QStringLiteral("items"), items);
        row.insert(QStringLiteral("selected"), selected);
        QString missingLine;
        if (category != SourceCategory::Workouts) {
            const QList<MetricKind> lacking = sources::missing(category, effective, metrics, now);
            if (!lacking.isEmpty()) {
                QStringList titles;
                for (const MetricKind kind : lacking)
                    titles << QString::fromUtf8(info(kind).title).toLower();
                QString other = QStringLiteral("another source");
                for (const QString &name : available)
                    if (name != effective) {
                        other = name;
                        break;
                    }
                missingLine = effective + QStringLiteral(" doesn't measure ") + QLocale().createSeparatedList(titles)
                    + QStringLiteral(" — that comes from ") + other + u'.';
            }
        }
        row.insert(QStringLiteral("missing"), missingLine);
        rows << row;
    }
    return rows;
}

void HealthSettingsSection::openDashboard()
{
    if (m_parts.openDashboard)
        m_parts.openDashboard();
}

bool HealthSettingsSection::filesAutomatic() const
{
    return m_parts.settings == nullptr || LifeSettings(*m_parts.settings).filesAutomatic();
}

void HealthSettingsSection::setFilesAutomatic(bool on)
{
    if (m_parts.settings == nullptr || on == filesAutomatic())
        return;
    LifeSettings(*m_parts.settings).setFilesAutomatic(on);
    Q_EMIT filesAutomaticChanged();
}

void HealthSettingsSection::reload()
{
    QVariantList services;
    // One sign-in at a time: while either service connects, both show it and neither can start.
    const bool anyBusy = signingIn();
    for (signin::WearableAuth *auth : std::as_const(m_parts.wearables)) {
        const signin::WearableAuthConfig &config = auth->config();
        const Status status = m_status.count(config.key) ? m_status.at(config.key) : Status{};
        QVariantMap row;
        row.insert(QStringLiteral("key"), config.key);
        row.insert(QStringLiteral("label"), config.label);
        row.insert(QStringLiteral("clientID"), auth->clientID());
        row.insert(QStringLiteral("hasSecret"), auth->hasSecret());
        row.insert(QStringLiteral("secretRequired"), config.secretRequired);
        row.insert(QStringLiteral("connected"), auth->connected());
        row.insert(QStringLiteral("refused"), auth->signInRefused());
        row.insert(QStringLiteral("busy"), anyBusy);
        row.insert(QStringLiteral("message"), status.message);
        row.insert(QStringLiteral("failed"), status.failed);
        row.insert(QStringLiteral("steps"), config.setup.steps());
        row.insert(QStringLiteral("before"), config.setup.before);
        row.insert(QStringLiteral("after"), config.setup.after);
        row.insert(QStringLiteral("field"), config.setup.field);
        row.insert(QStringLiteral("callback"), config.setup.callback);
        row.insert(QStringLiteral("copied"), m_copied.contains(config.key));
        {
            // "Character for character: http (not https), localhost, port 8789, nothing after
            // /whoop. …": what the service compares.
            const QUrl address(config.setup.callback);
            const QString last = address.path().section(QLatin1Char('/'), -1);
            row.insert(QStringLiteral("warning"),
                       QStringLiteral("Character for character: http (not https), ") + address.host()
                           + QStringLiteral(", port ") + QString::number(address.port())
                           + QStringLiteral(", nothing after /") + last + QStringLiteral(". Anything else and ")
                           + config.setup.service + QStringLiteral(" answers \u201credirect_uri does not match\u201d."));
        }
        row.insert(QStringLiteral("site"), config.setup.site);
        row.insert(QStringLiteral("siteTitle"), siteTitle(config.setup.site));
        services << row;
    }
    QVariantList rows;
    if (m_parts.store && m_parts.settings) {
        const HealthData data = m_parts.store().data();
        rows = sourceRows(data.metrics, data.workouts, sources::picks(*m_parts.settings), QDateTime::currentDateTime());
    }
    if (services == m_services && rows == m_sources)
        return;
    m_services = services;
    m_sources = rows;
    Q_EMIT changed();
}

void HealthSettingsSection::setClientID(const QString &key, const QString &typed)
{
    if (signin::WearableAuth *auth = wearable(key))
        auth->setClientID(typed);
    reload();
}

void HealthSettingsSection::setSecret(const QString &key, const QString &typed)
{
    if (signin::WearableAuth *auth = wearable(key))
        auth->setSecret(typed);
    reload();
}

bool HealthSettingsSection::signingIn() const
{
    return std::ranges::any_of(m_status, [](const auto &entry) { return entry.second.busy; });
}

void HealthSettingsSection::connectService(const QString &key)
{
    signin::WearableAuth *auth = wearable(key);
    if (!auth || signingIn())
        return;
    (void)runConnect(QPointer<HealthSettingsSection>(this), auth);
}

QCoro::Task<void> HealthSettingsSection::runConnect(QPointer<HealthSettingsSection> self, signin::WearableAuth *auth)
{
    const QString key = auth->config().key;
    const QString label = auth->config().label;
    QPointer<signin::WearableAuth> kept(auth);
    std::shared_ptr<void> hold = m_parts.holdBusy ? m_parts.holdBusy() : nullptr;
    ++m_running;
    m_status[key] = Status{true, QStringLiteral("Waiting for ") + label + QStringLiteral(" in your browser…"), false};
    reload();
    QCoro::Task<std::expected<void, QString>> connecting = auth->connect();
    const std::expected<void, QString> connected = co_await std::move(connecting);
    if (!self || !kept)
        co_return;
    Status done;
    if (!connected) {
        done = Status{false, connected.error(), true};
    } else if (m_parts.firstSync) {
        m_status[key] = Status{true, label + QStringLiteral(" is connected. Bringing in the last 30 days…"), false};
        reload();
        std::function<QCoro::Task<std::expected<void, QString>>(QString)> sync = m_parts.firstSync;
        QCoro::Task<std::expected<void, QString>> syncing = sync(key);
        const std::expected<void, QString> synced = co_await std::move(syncing);
        if (!self)
            co_return;
        done = synced ? Status{false, label + QStringLiteral(" is connected and the last 30 days are in."), false}
                      : Status{false, label + QStringLiteral(" is connected, but its first import failed: ") + synced.error(),
                               true};
    } else {
        done = Status{false, label + QStringLiteral(" is connected."), false};
    }
    m_status[key] = done;
    --m_running;
    reload();
    Q_EMIT changed();
}

void HealthSettingsSection::disconnectService(const QString &key)
{
    if (signin::WearableAuth *auth = wearable(key)) {
        auth->disconnect();
        m_status[key] = Status{false, auth->config().label + QStringLiteral(" is disconnected. Its data stays in Health."), false};
    }
    reload();
}

void HealthSettingsSection::openGuide(const QString &key)
{
    if (signin::WearableAuth *auth = wearable(key); auth && m_parts.openSite)
        m_parts.openSite(QUrl(auth->config().setup.site));
}

void HealthSettingsSection::copyAddress(const QString &key)
{
    signin::WearableAuth *auth = wearable(key);
    QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                                          : nullptr;
    if (!auth || !clipboard)
        return;
    clipboard->setText(auth->config().setup.callback);
    m_copied.insert(key);
    reload();
}

void HealthSettingsSection::setPick(const QString &category, const QString &value)
{
    const std::optional<SourceCategory> which = sources::categoryFromKey(category);
    if (!which || !m_parts.settings)
        return;
    const std::optional<QString> source = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    const SourcePicks before = sources::picks(*m_parts.settings);
    const auto stored = before.find(category);
    const std::optional<QString> was = stored == before.end() ? std::nullopt : std::optional<QString>(stored->second);
    if (was == source)
        return;
    sources::setPick(*m_parts.settings, source, *which);
    reload();
    if (m_parts.picksChanged)
        m_parts.picksChanged();
}

QVariantMap HealthSettingsSection::healthExport() const
{
    return {{QStringLiteral("available"), bool(m_parts.importExport)},
            {QStringLiteral("busy"), m_import.busy},
            {QStringLiteral("progress"), m_importShare},
            {QStringLiteral("message"), m_import.message},
            {QStringLiteral("failed"), m_import.failed}};
}

void HealthSettingsSection::importHealthExport(const QUrl &file)
{
    if (!m_parts.importExport || m_import.busy)
        return;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString(QUrl::PreferLocalFile);
    if (path.isEmpty())
        return;
    (void)runImport(QPointer<HealthSettingsSection>(this), path);
}

void HealthSettingsSection::readProgress()
{
    const std::optional<double> share = m_importRead ? m_importRead() : std::nullopt;
    const double shown = share ? *share : -1;
    if (shown == m_importShare)
        return;
    m_importShare = shown;
    Q_EMIT healthExportChanged();
}

QCoro::Task<void> HealthSettingsSection::runImport(QPointer<HealthSettingsSection> self, QString path)
{
    std::shared_ptr<void> hold = m_parts.holdBusy ? m_parts.holdBusy() : nullptr;
    ++m_running;
    m_import = Status{true, QStringLiteral("Importing the health export \u2014 a big one takes a minute\u2026"), false};
    m_importShare = -1;
    ExportRun run = m_parts.importExport(path);
    m_importRead = run.share;
    m_importTimer.start();
    Q_EMIT healthExportChanged();
    const std::expected<QString, QString> imported = co_await std::move(run.done);
    if (!self)
        co_return;
    m_importTimer.stop();
    m_importRead = {};
    m_importShare = -1;
    m_import = imported ? Status{false, *imported, false} : Status{false, imported.error(), true};
    --m_running;
    Q_EMIT healthExportChanged();
    // The sources rows follow what came in.
    reload();
    Q_EMIT changed();
}

QCoro::Task<void> HealthSettingsSection::settled()
{
    QPointer<HealthSettingsSection> self(this);
    while (self && m_running > 0) {
        SignalWait wait(std::chrono::seconds(30));
        wait.on(this, &HealthSettingsSection::changed);
        const SignalWait::Result waited = co_await wait;
        if (waited == SignalWait::Result::TimedOut)
            break;
    }
}

} // namespace mivel::health
