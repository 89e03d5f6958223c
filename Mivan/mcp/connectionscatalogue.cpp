#include "mcp/connectionscatalogue.h"

#include "app/log.h"
#include "app/settingsstore.h"
#include "mcp/remotehttp.h"

#include <QVariantMap>

namespace mivel {

const QList<Connection> &Connection::catalogue()
{
    static const QList<Connection> entries = [] {
        auto entry = [](const char *id, const char *name, const char *url, const QString &about, const char *tint,
                        const char *symbol, std::optional<QString> unavailable = std::nullopt) {
            return Connection{QString::fromLatin1(id), QString::fromLatin1(name), QUrl(QString::fromLatin1(url)), about,
                              QString::fromLatin1(tint), QString::fromLatin1(symbol), std::move(unavailable)};
        };
        return QList<Connection>{
            entry("linear", "Linear", "https://mcp.linear.app/mcp", QStringLiteral("Issues assigned to you, projects and comments"),
                  "#5E6AD2", "checklist"),
            entry("sentry", "Sentry", "https://mcp.sentry.dev/mcp", QStringLiteral("New and rising errors, and releases"),
                  "#7553FF", "exclamationmark.triangle.fill"),
            entry("cloudflare", "Cloudflare", "https://mcp.cloudflare.com/mcp",
                  QStringLiteral("Workers, DNS, logs and analytics"), "#F38020", "cloud.fill"),
            entry("notion", "Notion", "https://mcp.notion.com/mcp", QStringLiteral("Pages, databases and comments"),
                  "#64748B", "doc.text.fill"),
            entry("supabase", "Supabase", "https://mcp.supabase.com/mcp?read_only=true",
                  QStringLiteral("Projects, tables, logs and advisors — read-only"), "#3ECF8E", "cylinder.split.1x2.fill"),
            entry("stripe", "Stripe", "https://mcp.stripe.com", QStringLiteral("Payments, customers and subscriptions"),
                  "#635BFF", "creditcard.fill"),
            entry("github", "GitHub", "https://api.githubcopilot.com/mcp/", QStringLiteral("Pull requests, issues and checks"),
                  "#24292F", "chevron.left.forwardslash.chevron.right",
                  QStringLiteral("Soon — GitHub needs Mivel's own app first")),
            entry("vercel", "Vercel", "https://mcp.vercel.com", QStringLiteral("Deployments, logs and domains"), "#111111",
                  "triangle.fill", QStringLiteral("Soon — Vercel lets in only the apps it has approved")),
        };
    }();
    return entries;
}

std::optional<Connection> Connection::find(const QString &id)
{
    for (const Connection &entry : catalogue())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

ConnectionCatalogue::ConnectionCatalogue()
    : m_entries(Connection::catalogue())
{
}

QList<Connection> ConnectionCatalogue::entries() const
{
    QMutexLocker locker(&m_lock);
    return m_entries;
}

std::optional<Connection> ConnectionCatalogue::find(const QString &id) const
{
    QMutexLocker locker(&m_lock);
    for (const Connection &entry : m_entries)
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

bool ConnectionCatalogue::setAddress(const QString &id, const QUrl &address)
{
    if (!isSafeEndpoint(address))
        return false;
    QMutexLocker locker(&m_lock);
    for (Connection &entry : m_entries)
        if (entry.id == id) {
            entry.url = address;
            return true;
        }
    return false;
}

void ConnectionCatalogue::resetAddress(const QString &id)
{
    const std::optional<Connection> builtIn = Connection::find(id);
    if (!builtIn)
        return;
    QMutexLocker locker(&m_lock);
    for (Connection &entry : m_entries)
        if (entry.id == id)
            entry.url = builtIn->url;
}

void ConnectionCatalogue::readAddresses(const SettingsStore &settings)
{
    const std::optional<QVariant> stored = settings.object(QString::fromLatin1(kConnectionAddressesKey));
    const QVariantMap addresses = stored ? stored->toMap() : QVariantMap();
    for (const Connection &entry : Connection::catalogue()) {
        if (!addresses.contains(entry.id)) {
            resetAddress(entry.id);
            continue;
        }
        const QVariant value = addresses.value(entry.id);
        const QUrl address(value.toString(), QUrl::StrictMode);
        if (value.typeId() != QMetaType::QString || !setAddress(entry.id, address)) {
            logLine(QStringLiteral("The address set for %1 in %2 isn't a safe web address; the usual one is used.")
                        .arg(entry.name, QString::fromLatin1(kConnectionAddressesKey)));
            resetAddress(entry.id);
        }
    }
}

} // namespace mivel
