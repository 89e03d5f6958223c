#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace mivel::test {

// The environment for a `mivel` started by a test or benchmark: HOME, the XDG folders and a
// private runtime folder under `root`, the given Qt platform ("" leaves it unset), and the line
// the app prints once it is shown. Unless `firstRun` is Due, its user has skipped the first-run
// window, so the panel opens at launch as it does every day after the first; Due writes no
// settings, as on a new computer, and the first-run window opens.
enum class FirstRun { Skipped, Due };
inline QProcessEnvironment isolatedHome(const QString &root, const QString &platform,
                                        FirstRun firstRun = FirstRun::Skipped)
{
    for (const char *sub : {"home", "data", "config/Mivan", "cache", "runtime"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    QFile settings(root + QStringLiteral("/config/Mivan/com.daliq.mivan.assistant.json"));
    if (firstRun == FirstRun::Skipped && !settings.exists() && settings.open(QIODevice::WriteOnly))
        settings.write("{\"onboarding.skipped\": true, \"understanding.consent\": \"no\"}\n");
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("MIVEL_REPORT_READY"), QStringLiteral("1"));
    env.remove(QStringLiteral("MIVEL_TEST_HOST"));
    if (platform.isEmpty())
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    else
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

} // namespace mivel::test
