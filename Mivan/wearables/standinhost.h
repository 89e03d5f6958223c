#pragma once

// The stand-in a run may point a wearable service's hosts at: the environment's address
// (end-to-end runs put a loopback server there), else, in a test run only, the service's
// "<service>.testHost" setting. Only an http or https address with a host counts, and outside a
// test run only one on this computer (localhost or a loopback address).

#include <QString>
#include <QUrl>

#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::wearables {

// `outside` is the environment's address for the service (empty: none); `testHostKey` the
// setting a test run reads when there is none. None: the service's own hosts stay.
[[nodiscard]] std::optional<QUrl> standInHost(const QString &outside, const SettingsStore &settings,
                                              const char *testHostKey, bool testRun);

} // namespace mivel::wearables
