#pragma once

#include "support/privatebus.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Real desktop peers, private to one test: an X server, a D-Bus bus, a PulseAudio server. Tests
// run in parallel; with their own server each, a key grab or a default device of one test never
// meets another's.
namespace mivel::test {

// Programs started for a test, ended (by their own process) when the test ends.
class ChildPrograms
{
public:
    ~ChildPrograms();
    // Starts `program`; none when it can't be started.
    QProcess *start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    // Runs `program` to its end; true when it exits with 0.
    static bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                    int timeoutMs = 10000);

private:
    std::vector<std::unique_ptr<QProcess>> m_children;
};

class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();
    [[nodiscard]] bool isRunning() const { return !m_display.isEmpty(); }
    [[nodiscard]] QByteArray display() const { return m_display; } // ":3"
    [[nodiscard]] QProcessEnvironment environment() const;
    // xdotool on this display.
    bool xdotool(const QStringList &arguments);
    // Starts a client of this display (a window manager, a window).
    QProcess *client(const QString &program, const QStringList &arguments);
    // Starts openbox and waits until it announces itself on the root window; started again when
    // it ended before that. Empty when it is up, otherwise what went wrong.
    QString startWindowManager(int timeoutMs = 30000);

private:
    QProcess m_server;
    QByteArray m_display;
    std::unique_ptr<ChildPrograms> m_clients = std::make_unique<ChildPrograms>();
};

class PulseServer
{
public:
    // Loads the null sinks and sources given as module arguments ("module-null-sink ...").
    explicit PulseServer(const QStringList &modules);
    ~PulseServer();
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] QByteArray server() const { return m_server; } // "unix:/…/native"
    bool pactl(const QStringList &arguments);
    void kill();
    bool restart();

private:
    bool launch();

    QTemporaryDir m_dir;
    QStringList m_modules;
    QByteArray m_server;
    std::unique_ptr<QProcess> m_process;
    bool m_running = false;
};

} // namespace mivel::test
