#pragma once
// A private home for a benchmark that draws: the XDG folders point into a fresh folder (kept for
// the life of the process), Qt draws offscreen unless told otherwise, so nothing of the user's is
// read or written.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace mivel::bench {

// Returns the folder; `name` goes into its name ("panel" gives /tmp/mivel-panel-bench-XXXXXX).
inline QString usePrivateHome(const char *name)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-%1-bench-XXXXXX").arg(QLatin1String(name)));
    const QByteArray r = root.path().toLocal8Bit();
    for (const char *sub : {"/home", "/data", "/config", "/cache", "/runtime", "/tmp"})
        QDir().mkpath(root.path() + QLatin1String(sub));
    QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", (r + "/home").constData(), 1);
    setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return root.path();
}

// A fresh folder that the environment's folders point into (HOME the folder itself, the XDG data,
// config and runtime folders inside it), for this process and the programs it starts. Made before
// anything of the app's side: the app reads its folders once per process.
struct FreshHome {
    FreshHome()
    {
        for (const char *sub : {"data", "config", "run"})
            QDir(folder.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(folder.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", folder.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", folder.filePath(QStringLiteral("run")).toLocal8Bit());
    }
    QTemporaryDir folder;
};

} // namespace mivel::bench
