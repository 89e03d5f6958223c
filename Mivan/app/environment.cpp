#include "app/environment.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace mivel {
namespace {

QMutex argumentsLock;
QStringList storedArguments;

QString runtimeFolder()
{
    const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
    if (dir.isEmpty())
        return {};
    struct stat st {};
    if (::lstat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return QString::fromLocal8Bit(dir);
}

QString freshTempFolder(const QString &name)
{
    // QTemporaryDir makes the folder 0700 with a random suffix; we keep it for the process.
    QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
    dir.setAutoRemove(false);
    return dir.isValid() ? dir.path() : QString();
}

} // namespace

bool isTestRunFor(const QStringList &arguments, bool underTestHost)
{
    for (const QString &arg : arguments) {
        if (arg == QLatin1String("--snapshot") || arg.startsWith(QLatin1String("--design"))
            || arg.startsWith(QLatin1String("--selftest")) || arg.startsWith(QLatin1String("--record")))
            return true;
    }
    return underTestHost;
}

void setProcessArguments(const QStringList &arguments)
{
    QMutexLocker locker(&argumentsLock);
    storedArguments = arguments;
}

QStringList processArguments()
{
    QMutexLocker locker(&argumentsLock);
    return storedArguments;
}

bool isTestRun()
{
    static const bool value = [] {
        return isTestRunFor(processArguments(), underTestHost());
    }();
    return value;
}

bool underTestHost()
{
    return qEnvironmentVariableIsSet(kTestHostVariable);
}

bool ensurePrivateFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(path);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString privateTempFolder(const QString &name)
{
    const QString runtime = runtimeFolder();
    if (!runtime.isEmpty()) {
        const QString path = runtime + QLatin1Char('/') + name;
        if (ensurePrivateFolder(path))
            return path;
    }
    return freshTempFolder(name);
}

QString appFolder()
{
    static const QString value = [] {
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        const QString path = base + QStringLiteral("/Mivan");
        ensurePrivateFolder(path); // a failure shows up in the writes that follow
        return path;
    }();
    return value;
}

QString testRunFolder()
{
    static const QString value = privateTempFolder(QStringLiteral("mivan-test-run"));
    return value;
}

QString dataFolder()
{
    return isTestRun() ? testRunFolder() : appFolder();
}

} // namespace mivel
