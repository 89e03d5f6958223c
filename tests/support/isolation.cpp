#include "support/isolation.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace mivel::test {

void isolateFromUserFiles(const QString &root)
{
    for (const char *sub : {"home", "data", "config", "cache", "runtime", "tmp"})
        QDir(root).mkpath(QLatin1String(sub));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const auto &[name, sub] : {std::pair{"HOME", "home"}, std::pair{"XDG_DATA_HOME", "data"},
                                    std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_CACHE_HOME", "cache"},
                                    std::pair{"XDG_RUNTIME_DIR", "runtime"}})
        setenv(name, (root + QLatin1Char('/') + QLatin1String(sub)).toLocal8Bit().constData(), 1);
    // What would lead a program the app starts to the user's own accounts and stores outside
    // those folders: gh's sign-in and its configuration, and notmuch's configuration.
    for (const char *name : {"GH_TOKEN", "GITHUB_TOKEN", "GH_ENTERPRISE_TOKEN", "GITHUB_ENTERPRISE_TOKEN", "GH_HOST",
                             "GH_CONFIG_DIR", "NOTMUCH_CONFIG"})
        unsetenv(name);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

} // namespace mivel::test
