#include "wearables/whoopauth.h"

#include "app/outsideaddresses.h"
#include "wearables/standinhost.h"

#include <QUrlQuery>

namespace mivel::wearables {

namespace {

QString queryText(const QUrlQuery &query, const QString &name)
{
    QString value = query.queryItemValue(name, QUrl::FullyDecoded);
    value.replace(u'+', u' ');
    return value;
}

} // namespace

WhoopHosts whoopHosts(const SettingsStore &settings, bool testRun)
{
    WhoopHosts hosts{QUrl(QStringLiteral("https://api.prod.whoop.com")), QStringLiteral("whoop.com"),
                     QStringLiteral("https://developer-dashboard.whoop.com")};
    if (const std::optional<QUrl> test = standInHost(outsideAddresses().whoopHost, settings, kWhoopTestHostKey, testRun)) {
        hosts.api = *test;
        hosts.domain = test->host();
    }
    return hosts;
}

QString whoopRedirect(quint16 port)
{
    return QStringLiteral("http://localhost:%1/whoop").arg(port);
}

signin::WearableSetup whoopSetup(const WhoopHosts &hosts, quint16 port)
{
    signin::WearableSetup setup;
    setup.service = QStringLiteral("WHOOP");
    setup.site = hosts.dashboard;
    setup.field = QStringLiteral("Redirect URIs");
    setup.callback = whoopRedirect(port);
    setup.before = {QStringLiteral("Sign in at ") + signin::siteHost(hosts.dashboard)
                        + QStringLiteral(" (create a Team if it asks), then click Create App and name it, e.g. Mivel."),
                    QStringLiteral("Under Scopes, select offline, read:recovery, read:cycles, read:sleep, read:workout "
                                   "and read:profile.")};
    setup.after = {QStringLiteral("Save the app, paste its Client ID and Client Secret below, and click Connect WHOOP.")};
    return setup;
}

std::optional<QString> whoopSignInProblem(const QUrl &page, const WhoopHosts &hosts, quint16 port)
{
    if (!signin::hostIsIn(page, hosts.domain) || !page.path().contains(QLatin1String("/oauth2/fallbacks/error")))
        return std::nullopt;
    const QUrlQuery query(page);
    QStringList parts;
    for (const QString &name : {QStringLiteral("error_hint"), QStringLiteral("error_description")}) {
        const QString text = queryText(query, name).trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    const QString problem = parts.join(u' ');
    if (problem.contains(QLatin1String("redirect_uri")))
        return QStringLiteral("WHOOP refused the sign-in: the redirect address doesn't match. ")
            + whoopSetup(hosts, port).redirectHint();
    const QString error = queryText(query, QStringLiteral("error")).trimmed();
    if (error == QLatin1String("invalid_scope"))
        return QStringLiteral("WHOOP refused the sign-in: the app is missing scopes. In your WHOOP app, select offline, "
                              "read:recovery, read:cycles, read:sleep, read:workout and read:profile, save, then connect "
                              "again.");
    const QString said = problem.isEmpty() ? error : problem;
    if (said.isEmpty())
        return QStringLiteral("WHOOP couldn't sign you in.");
    return QStringLiteral("WHOOP couldn't sign you in: ") + said.left(300);
}

signin::WearableAuthConfig whoopAuthConfig(const WhoopHosts &hosts, quint16 port)
{
    signin::WearableAuthConfig config;
    config.key = QString::fromLatin1(kWhoopKey);
    config.label = QStringLiteral("WHOOP");
    config.clientIDKey = QString::fromLatin1(kWhoopClientIDKey);
    config.lastSyncKey = QString::fromLatin1(kWhoopLastSyncKey);
    config.authorize = hosts.api;
    config.authorize.setPath(QStringLiteral("/oauth/oauth2/auth"));
    config.token = hosts.api;
    config.token.setPath(QStringLiteral("/oauth/oauth2/token"));
    config.path = QStringLiteral("/whoop");
    config.redirect = whoopRedirect(port);
    config.scope = QString::fromLatin1(kWhoopScope);
    config.secretRequired = true;
    config.basicAuth = false; // WHOOP reads the client's ID and secret from the form
    config.refreshExtras = {{QStringLiteral("scope"), QStringLiteral("offline")}};
    config.defaultLifetime = std::chrono::seconds(3540);
    config.setup = whoopSetup(hosts, port);
    config.problem = [hosts, port](const QUrl &page) { return whoopSignInProblem(page, hosts, port); };
    config.missingClient = QStringLiteral("Add your WHOOP Client ID and Secret first.");
    return config;
}

std::unique_ptr<signin::WearableAuth> makeWhoopAuth(const WhoopHosts &hosts, signin::WearableAuth::Services services,
                                                    QObject *parent)
{
    const quint16 port = services.port;
    return std::make_unique<signin::WearableAuth>(whoopAuthConfig(hosts, port), std::move(services), parent);
}

} // namespace mivel::wearables
