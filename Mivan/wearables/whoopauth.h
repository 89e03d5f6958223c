#pragma once

// The WHOOP sign-in (the WHOOP v2 API with the user's own developer app): its hosts, redirect
// address, scopes and set-up guide, the reader of WHOOP's error page in the browser, and the one
// token client the WHOOP sync takes its access tokens from. WHOOP's hosts are WHOOP's own; only a
// test run may point them at a loopback server ("whoop.testHost").

#include "signin/wearableauth.h"

#include <memory>

namespace mivel {
class SettingsStore;
}

namespace mivel::wearables {

inline constexpr auto kWhoopKey = "whoop";
inline constexpr auto kWhoopClientIDKey = "whoop.clientID";
inline constexpr auto kWhoopLastSyncKey = "whoop.lastSync";
// A test run's stand-in for WHOOP's API and sign-in host ("http://127.0.0.1:<port>").
inline constexpr auto kWhoopTestHostKey = "whoop.testHost";
inline constexpr auto kWhoopScope = "offline read:recovery read:cycles read:sleep read:workout read:profile";

struct WhoopHosts {
    QUrl api;       // the API and its OAuth endpoints
    QString domain; // the web domain whose error pages the browser check reads
    QString dashboard; // the developer dashboard
};
// WHOOP's own hosts, or in a test run the test host when one is set.
[[nodiscard]] WhoopHosts whoopHosts(const SettingsStore &settings, bool testRun);

[[nodiscard]] QString whoopRedirect(quint16 port = signin::kSignInPort);
[[nodiscard]] signin::WearableSetup whoopSetup(const WhoopHosts &hosts, quint16 port = signin::kSignInPort);
// The message of WHOOP's error page the browser shows ("…/oauth2/fallbacks/error?…"), or none.
[[nodiscard]] std::optional<QString> whoopSignInProblem(const QUrl &page, const WhoopHosts &hosts,
                                                        quint16 port = signin::kSignInPort);
[[nodiscard]] signin::WearableAuthConfig whoopAuthConfig(const WhoopHosts &hosts, quint16 port = signin::kSignInPort);

// The WHOOP token client.
[[nodiscard]] std::unique_ptr<signin::WearableAuth> makeWhoopAuth(const WhoopHosts &hosts,
                                                                  signin::WearableAuth::Services services,
                                                                  QObject *parent = nullptr);

} // namespace mivel::wearables
