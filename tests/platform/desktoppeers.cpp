#include "desktoppeers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace mivel::test {
namespace {

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// The first line the process prints, within the time.
QByteArray firstLine(QProcess &process, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine() && !deadline.hasExpired()) {
        if (process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(100);
    }
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

} // namespace

ChildPrograms::~ChildPrograms()
{
    for (auto &child : m_children)
        endProcess(*child);
}

QProcess *ChildPrograms::start(const QString &program, const QStringList &arguments,
                               const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(5000))
        return nullptr;
    m_children.push_back(std::move(process));
    return m_children.back().get();
}

bool ChildPrograms::run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                        int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        endProcess(process);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

PrivateXServer::PrivateXServer()
{
    // -displayfd picks a free display and prints its number.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000))
        return;
    const QByteArray number = firstLine(m_server, 10000);
    if (!number.isEmpty())
        m_display = ':' + number;
}

PrivateXServer::~PrivateXServer()
{
    m_clients.reset(); // clients first, while their display is still there
    endProcess(m_server);
}

QProcessEnvironment PrivateXServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool PrivateXServer::xdotool(const QStringList &arguments)
{
    return ChildPrograms::run(QStringLiteral("xdotool"), arguments, environment());
}

QProcess *PrivateXServer::client(const QString &program, const QStringList &arguments)
{
    return m_clients->start(program, arguments, environment());
}

QString PrivateXServer::startWindowManager(int timeoutMs)
{
    // An EWMH window manager names its check window on the root window.
    const auto announced = [this] {
        QProcess xprop;
        xprop.setProcessEnvironment(environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(3000) && xprop.readAllStandardOutput().contains("window id");
    };
    QDeadlineTimer deadline(timeoutMs); // a parallel test run can keep the machine busy this long
    QString ended;
    for (int start = 0; start < 3 && !deadline.hasExpired(); ++start) {
        QProcess *manager = client(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!manager)
            return QStringLiteral("openbox couldn't be started");
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (announced())
                return {};
            if (manager->state() == QProcess::NotRunning) {
                ended = QStringLiteral("openbox ended with exit code %1").arg(manager->exitCode());
                break;
            }
            QThread::msleep(100);
        }
    }
    return ended.isEmpty() ? QStringLiteral("openbox didn't announce itself in time") : ended;
}

PulseServer::PulseServer(const QStringList &modules)
    : m_modules(modules)
{
    m_server = "unix:" + QFile::encodeName(m_dir.filePath(QStringLiteral("native")));
    launch();
}

PulseServer::~PulseServer()
{
    kill();
}

bool PulseServer::launch()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The daemon keeps its state and runtime files in our folder, not the user's.
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
    // Off the session bus: a daemon there claims org.PulseAudio1, and a second one, seeing the
    // name taken, would think a server already runs and quit. Without a display it can't
    // autolaunch a bus either.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    env.remove(QStringLiteral("DISPLAY"));
    QStringList args{QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=")
                         + m_dir.filePath(QStringLiteral("native"))};
    for (const QString &module : std::as_const(m_modules))
        args << QStringLiteral("-L") << module;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setStandardErrorFile(m_dir.filePath(QStringLiteral("pulse.log")));
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("pulseaudio"), args);
    if (!m_process->waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (pactl({QStringLiteral("info")}))
            return m_running = true;
        QThread::msleep(100);
    }
    QFile log(m_dir.filePath(QStringLiteral("pulse.log")));
    if (log.open(QIODevice::ReadOnly))
        qWarning().noquote() << "pulseaudio did not answer:" << log.readAll();
    return false;
}

bool PulseServer::pactl(const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("pactl"), QStringList{QStringLiteral("-s"), QString::fromUtf8(m_server)} + arguments);
    return process.waitForFinished(5000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void PulseServer::kill()
{
    if (m_process)
        endProcess(*m_process);
    m_running = false;
}

bool PulseServer::restart()
{
    kill();
    return launch();
}

} // namespace mivel::test
