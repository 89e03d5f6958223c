#pragma once

// ScriptRunner: the one serial worker for automation jobs, the calls that drive other apps
// (D-Bus methods of media players and desktop services, command-line programs through
// ChildProcess). Jobs run one at a time on the runner's own thread, in the order they were
// handed in, so two jobs never drive apps at once. Every job has a time-out that covers its
// wait in the queue and its run: a job still queued at its deadline never starts, and a
// started job's D-Bus call or program gets only the time that is left. A hung app therefore
// holds the queue for at most one job's time-out.

#include "agent/tools/tooltypes.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace mivel {

// One D-Bus method call. `bus` is the connection to call on (the session bus normally).
struct DBusJob {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString service;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
};

// One program, by absolute path.
struct ProgramJob {
    QString program;
    QStringList arguments;
};

// What a job gave: the reply's arguments of a D-Bus call, or a program's exit status and output.
struct ScriptResult {
    QVariantList values;
    int status = 0;
    QByteArray output;
};

class ScriptRunner
{
public:
    // Answers a text when the job must not run (the text becomes its error); none to run it.
    using SkipCheck = std::function<std::optional<QString>()>;

    ScriptRunner();
    ~ScriptRunner(); // waits for the running job, drops the queued ones as busy
    ScriptRunner(const ScriptRunner &) = delete;
    ScriptRunner &operator=(const ScriptRunner &) = delete;

    // Queues the job and resumes the caller on its own thread with its result. Errors are
    // ToolErrors in the user's words: the app's own error text, the "not allowed" sentence for a
    // refused call, the busy sentence when the deadline passed in the queue.
    [[nodiscard]] QCoro::Task<std::expected<ScriptResult, ToolError>> run(DBusJob job, std::chrono::milliseconds timeout,
                                                                          SkipCheck skip = {});
    [[nodiscard]] QCoro::Task<std::expected<ScriptResult, ToolError>> run(ProgramJob job, std::chrono::milliseconds timeout,
                                                                          SkipCheck skip = {});

    // The same, blocking the calling thread for at most `timeout`; for undo and quick reads that
    // must finish before they return. Never call it from the runner's own jobs.
    [[nodiscard]] std::expected<ScriptResult, ToolError> runBlocking(DBusJob job, std::chrono::milliseconds timeout);

    // The message of a refused D-Bus call, and of a job whose time ran out before it started.
    static const QString &notAllowedMessage();
    static const QString &busyMessage();

    // A D-Bus error turned into the user's words: AccessDenied (and the other refusals of a bus
    // policy or sandbox) give notAllowedMessage, NoReply and Timeout the busy message, anything
    // else the service's own message (its name when it has none).
    [[nodiscard]] static QString dbusErrorText(const QString &name, const QString &message);

private:
    struct Job;
    using Work = std::function<std::expected<ScriptResult, ToolError>(std::chrono::milliseconds left)>;
    void enqueue(std::shared_ptr<Job> job);
    void loop();
    [[nodiscard]] QCoro::Task<std::expected<ScriptResult, ToolError>> submit(Work work, std::chrono::milliseconds timeout,
                                                                             SkipCheck skip);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace mivel
