#include "settings/aiconnectionssection.h"

#include "app/settingsstore.h"
#include "mcp/externalcontext.h"
#include "mcp/toolsocket.h"
#include "platform/signalwait.h"

namespace mivel {

namespace {

QString symbolOf(AIConnections::App app)
{
    switch (app) {
    case AIConnections::App::ClaudeDesktop:
        return QStringLiteral("bubble.left.and.text.bubble.right.fill");
    case AIConnections::App::ClaudeCode:
        return QStringLiteral("terminal.fill");
    case AIConnections::App::Cursor:
        return QStringLiteral("cursorarrow.rays");
    }
    return {};
}

std::optional<AIConnections::App> appOf(const QString &raw)
{
    for (AIConnections::App app : AIConnections::apps()) {
        if (AIConnections::rawValue(app) == raw)
            return app;
    }
    return std::nullopt;
}

// A Boolean setting; another type, or none, is `fallback`.
bool flag(const SettingsStore &settings, const char *key, bool fallback)
{
    const std::optional<QVariant> value = settings.object(QLatin1String(key));
    if (!value || value->typeId() != QMetaType::Bool)
        return fallback;
    return value->toBool();
}

} // namespace

AIConnectionsSection::AIConnectionsSection(SettingsStore &settings, AIConnections &connections,
                                           std::function<void(const QString &)> copyText, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_connections(connections)
    , m_copy(std::move(copyText))
{
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("ext.")))
            Q_EMIT changed();
    });
}

bool AIConnectionsSection::enabled() const
{
    return flag(m_settings, kSharingSetting, false);
}

bool AIConnectionsSection::people() const
{
    return flag(m_settings, kSharePeopleSetting, true);
}

bool AIConnectionsSection::clipboard() const
{
    return flag(m_settings, kShareClipboardSetting, false);
}

QVariantList AIConnectionsSection::apps() const
{
    QVariantList rows;
    for (AIConnections::App app : AIConnections::apps()) {
        if (!m_installed.value(app))
            continue;
        const QString state = m_busy == app               ? QStringLiteral("busy")
                              : m_connected.value(app) ? QStringLiteral("connected")
                                                       : QStringLiteral("connect");
        rows << QVariantMap{{QStringLiteral("id"), AIConnections::rawValue(app)},
                            {QStringLiteral("name"), AIConnections::shownName(app)},
                            {QStringLiteral("symbol"), symbolOf(app)},
                            {QStringLiteral("state"), state}};
    }
    return rows;
}

void AIConnectionsSection::write(const char *key, bool on, bool current)
{
    if (on == current)
        return;
    m_settings.setValue(QLatin1String(key), on);
}

void AIConnectionsSection::setEnabled(bool on)
{
    write(kSharingSetting, on, enabled());
}

void AIConnectionsSection::setPeople(bool on)
{
    write(kSharePeopleSetting, on, people());
}

void AIConnectionsSection::setClipboard(bool on)
{
    write(kShareClipboardSetting, on, clipboard());
}

void AIConnectionsSection::change(const QString &raw, bool on)
{
    if (const std::optional<AIConnections::App> app = appOf(raw))
        (void)doChange(QPointer<AIConnectionsSection>(this), *app, on);
}

void AIConnectionsSection::copySetup()
{
    if (m_copy)
        m_copy(AIConnections::setupSnippet());
    m_message = QStringLiteral("Copied. Paste it into the app's MCP servers settings.");
    m_failed = false;
    Q_EMIT changed();
}

void AIConnectionsSection::refresh()
{
    (void)doRefresh(QPointer<AIConnectionsSection>(this));
}

QCoro::Task<void> AIConnectionsSection::doRefresh(QPointer<AIConnectionsSection> self)
{
    if (!self)
        co_return;
    ++self->m_refreshing;
    for (AIConnections::App app : AIConnections::apps()) {
        const bool installed = co_await self->m_connections.isInstalled(app);
        if (!self)
            co_return;
        self->m_installed[app] = installed;
        self->m_connected[app] = self->m_connections.isConnected(app);
    }
    --self->m_refreshing;
    Q_EMIT self->changed();
    Q_EMIT self->refreshFinished();
}

QCoro::Task<void> AIConnectionsSection::doChange(QPointer<AIConnectionsSection> self, AIConnections::App app, bool on)
{
    if (!self)
        co_return;
    ++self->m_changing;
    self->m_busy = app;
    Q_EMIT self->changed();
    const auto done = co_await self->m_connections.set(app, on);
    if (!self)
        co_return;
    const QString name = AIConnections::shownName(app);
    self->m_message = !done ? done.error()
                      : on  ? name + QStringLiteral(" is connected. Restart it, then ask it about something you did earlier.")
                            : name + QStringLiteral(" is disconnected.");
    self->m_failed = !done;
    if (self->m_busy == app)
        self->m_busy.reset();
    --self->m_changing;
    Q_EMIT self->changed();
    Q_EMIT self->changeFinished();
    co_await doRefresh(self);
}

QCoro::Task<void> AIConnectionsSection::refreshed()
{
    while (m_refreshing > 0) {
        SignalWait wait(std::chrono::seconds(30));
        wait.on(this, &AIConnectionsSection::refreshFinished);
        co_await wait;
    }
}

QCoro::Task<void> AIConnectionsSection::changeDone()
{
    while (m_changing > 0) {
        SignalWait wait(std::chrono::seconds(60));
        wait.on(this, &AIConnectionsSection::changeFinished);
        co_await wait;
    }
}

} // namespace mivel
