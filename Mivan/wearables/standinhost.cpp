#include "wearables/standinhost.h"

#include "app/onthiscomputer.h"
#include "app/settingsstore.h"

#include <QHostAddress>

namespace mivel::wearables {

std::optional<QUrl> standInHost(const QString &outside, const SettingsStore &settings, const char *testHostKey,
                                bool testRun)
{
    if (outside.isEmpty() && !testRun)
        return std::nullopt;
    const QUrl test(!outside.isEmpty() ? outside : settings.stringValue(QString::fromLatin1(testHostKey)));
    if (!test.isValid() || (test.scheme() != QLatin1String("http") && test.scheme() != QLatin1String("https"))
        || test.host().isEmpty())
        return std::nullopt;
    // Outside a test run the sign-in's secret and tokens go nowhere but to a stand-in on this
    // computer: any other host in the environment leaves the service's own.
    if (!testRun && !onThisComputer(test))
        return std::nullopt;
    return test;
}

} // namespace mivel::wearables
