#include "wearables/standinhost.h"

#include "app/settingsstore.h"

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
    return test;
}

} // namespace mivel::wearables
