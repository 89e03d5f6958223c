#pragma once

// The Fitbit sign-in (the Fitbit Web API with the user's own "Personal" app): its hosts, redirect
// address, scopes and set-up guide, the reader of Fitbit's error page in the browser, and the one
// token client the Fitbit sync takes its access tokens from. The client secret is optional (a
// server-type app shows one) and goes as Basic authentication. Fitbit's hosts are Fitbit's own;
// only a test run may point them at a loopback server ("fitbit.testHost").

#include "signin/wearableauth.h"

#include <memory>

namespace mivel {
class SettingsStore;
}

namespace mivel::wearables {

inline constexpr auto kFitbitKey = "fitbit";
inline constexpr auto kFitbitClientIDKey = "fitbit.clientID";
inline constexpr auto kFitbitLastSyncKey = "fitbit.lastSync";
inline constexpr auto kFitbitTestHostKey = "fitbit.testHost";
inline constexpr auto kFitbitScope = "activity heartrate sleep oxygen_saturation weight profile";

struct FitbitHosts {
    QUrl web;       // the authorization page's host
    QUrl api;       // the token endpoint and the data calls
    QString domain; // the web domain whose error pages the browser check reads
    QString developer; // the page where a new app is registered
};
[[nodiscard]] FitbitHosts fitbitHosts(const SettingsStore &settings, bool testRun);

[[nodiscard]] QString fitbitRedirect(quint16 port = signin::kSignInPort);
[[nodiscard]] signin::WearableSetup fitbitSetup(const FitbitHosts &hosts, quint16 port = signin::kSignInPort);
[[nodiscard]] std::optional<QString> fitbitSignInProblem(const QUrl &page, const FitbitHosts &hosts,
                                                         quint16 port = signin::kSignInPort);
[[nodiscard]] signin::WearableAuthConfig fitbitAuthConfig(const FitbitHosts &hosts, quint16 port = signin::kSignInPort);

[[nodiscard]] std::unique_ptr<signin::WearableAuth> makeFitbitAuth(const FitbitHosts &hosts,
                                                                   signin::WearableAuth::Services services,
                                                                   QObject *parent = nullptr);

} // namespace mivel::wearables
