#include "wearables/fitbitauth.h"

#include "app/outsideaddresses.h"
#include "wearables/standinhost.h"

#include <QUrlQuery>

namespace mivel::wearables {

FitbitHosts fitbitHosts(const SettingsStore &settings, bool testRun)
{
    FitbitHosts hosts{QUrl(QStringLiteral("https://www.fitbit.com")), QUrl(QStringLiteral("https://api.fitbit.com")),
                      QStringLiteral("fitbit.com"), QStringLiteral("https://dev.fitbit.com/apps/new")};
    if (const std::optional<QUrl> test = standInHost(outsideAddresses().fitbitHost, settings, kFitbitTestHostKey, testRun)) {
        hosts.web = *test;
        hosts.api = *test;
        hosts.domain = test->host();
    }
    return hosts;
}

QString fitbitRedirect(quint16 port)
{
    return QStringLiteral("http://localhost:%1/fitbit").arg(port);
}

signin::WearableSetup fitbitSetup(const FitbitHosts &hosts, quint16 port)
{
    signin::WearableSetup setup;
    setup.service = QStringLiteral("Fitbit");
    setup.site = hosts.developer;
    setup.field = QStringLiteral("Redirect URL");
    setup.callback = fitbitRedirect(port);
    const QUrl developer(hosts.developer);
    const QString withoutScheme = developer.host().isEmpty() ? hosts.developer : developer.host() + developer.path();
    setup.before = {QStringLiteral("Sign in at ") + withoutScheme
                        + QStringLiteral(" and fill in the name and website fields (any website works)."),
                    QStringLiteral("Set OAuth 2.0 Application Type to Personal and Default Access Type to Read Only.")};
    setup.after = {QStringLiteral("Register, paste the OAuth 2.0 Client ID below (and the Client Secret if it shows "
                                  "one), and click Connect Fitbit.")};
    return setup;
}

std::optional<QString> fitbitSignInProblem(const QUrl &page, const FitbitHosts &hosts, quint16 port)
{
    if (!signin::hostIsIn(page, hosts.domain))
        return std::nullopt;
    const QUrlQuery query(page);
    if (!query.hasQueryItem(QStringLiteral("error")))
        return std::nullopt;
    QString error = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (error.isEmpty())
        return std::nullopt;
    QString text = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
    if (text.isEmpty())
        text = error;
    text.replace(u'+', u' ');
    if (text.toLower().contains(QLatin1String("redirect")))
        return QStringLiteral("Fitbit refused the sign-in: the redirect address doesn't match. ")
            + fitbitSetup(hosts, port).redirectHint();
    return QStringLiteral("Fitbit couldn't sign you in: ") + text.left(300);
}

signin::WearableAuthConfig fitbitAuthConfig(const FitbitHosts &hosts, quint16 port)
{
    signin::WearableAuthConfig config;
    config.key = QString::fromLatin1(kFitbitKey);
    config.label = QStringLiteral("Fitbit");
    config.clientIDKey = QString::fromLatin1(kFitbitClientIDKey);
    config.lastSyncKey = QString::fromLatin1(kFitbitLastSyncKey);
    config.authorize = hosts.web;
    config.authorize.setPath(QStringLiteral("/oauth2/authorize"));
    config.token = hosts.api;
    config.token.setPath(QStringLiteral("/oauth2/token"));
    config.path = QStringLiteral("/fitbit");
    config.redirect = fitbitRedirect(port);
    config.scope = QString::fromLatin1(kFitbitScope);
    config.secretRequired = false;
    config.basicAuth = true;
    config.defaultLifetime = std::chrono::seconds(28740);
    config.setup = fitbitSetup(hosts, port);
    config.problem = [hosts, port](const QUrl &page) { return fitbitSignInProblem(page, hosts, port); };
    config.missingClient = QStringLiteral("Add your Fitbit Client ID first.");
    return config;
}

std::unique_ptr<signin::WearableAuth> makeFitbitAuth(const FitbitHosts &hosts, signin::WearableAuth::Services services,
                                                     QObject *parent)
{
    const quint16 port = services.port;
    return std::make_unique<signin::WearableAuth>(fitbitAuthConfig(hosts, port), std::move(services), parent);
}

} // namespace mivel::wearables
