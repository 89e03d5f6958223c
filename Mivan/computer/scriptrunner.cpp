#include "computer/scriptrunner.h"

#include "app/childprocess.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <future>

namespace mivel {

using Clock = std::chrono::steady_clock;
using Result = std::expected<ScriptResult, ToolError>;

struct ScriptRunner::Job {
    Work work;
    Clock::time_point deadline;
    SkipCheck skip;
    std::function<void(Result)> done;
};

namespace {

ScriptRunner::SkipCheck noSkip()
{
    return {};
}

Result callBus(const DBusJob &job, std::chrono::milliseconds left)
{
    QDBusMessage message = QDBusMessage::createMethodCall(job.service, job.path, job.interface, job.method);
    message.setArguments(job.arguments);
    const int ms = int(std::clamp<qint64>(left.count(), 1, 600000));
    const QDBusMessage reply = job.bus.call(message, QDBus::Block, ms);
    if (reply.type() == QDBusMessage::ErrorMessage)
        return std::unexpected(ToolError{ScriptRunner::dbusErrorText(reply.errorName(), reply.errorMessage())});
    if (reply.type() != QDBusMessage::ReplyMessage) {
        const QDBusError error = job.bus.lastError();
        return std::unexpected(ToolError{ScriptRunner::dbusErrorText(error.name(), error.message())});
    }
    ScriptResult result;
    result.values = reply.arguments();
    return result;
}

Result runProgram(const ProgramJob &job, std::chrono::milliseconds left)
{
    const std::optional<ChildProcess::Outcome> outcome = ChildProcess::runHere(job.program, job.arguments, QString(), left);
    if (!outcome)
        return std::unexpected(ToolError{QStringLiteral("Couldn't start %1.").arg(job.program)});
    ScriptResult result;
    result.status = outcome->status;
    result.output = outcome->output;
    return result;
}

} // namespace

const QString &ScriptRunner::notAllowedMessage()
{
    static const QString text = QStringLiteral(
        "Your desktop didn't allow Mivel to control that app. Check the app's permissions (a Flatpak or Snap sandbox, "
        "or the session bus policy), allow Mivel there, and try again.");
    return text;
}

const QString &ScriptRunner::busyMessage()
{
    static const QString text = QStringLiteral("The desktop is busy with another action; try again in a moment.");
    return text;
}

QString ScriptRunner::dbusErrorText(const QString &name, const QString &message)
{
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied")
        || name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed")
        || name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")
        || name == QLatin1String("org.freedesktop.portal.Error.NotAllowed"))
        return notAllowedMessage();
    if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") || name == QLatin1String("org.freedesktop.DBus.Error.Timeout")
        || name == QLatin1String("org.freedesktop.DBus.Error.TimedOut"))
        return busyMessage();
    if (!message.trimmed().isEmpty())
        return message.trimmed();
    return name.isEmpty() ? QStringLiteral("The app didn't answer.") : name;
}

ScriptRunner::ScriptRunner()
    : m_thread([this] { loop(); })
{
}

ScriptRunner::~ScriptRunner()
{
    {
        std::lock_guard locker(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ScriptRunner::enqueue(std::shared_ptr<Job> job)
{
    {
        std::lock_guard locker(m_lock);
        if (!m_stopping) {
            m_queue.push_back(std::move(job));
            job = nullptr;
        }
    }
    if (job) {
        job->done(std::unexpected(ToolError{busyMessage()}));
        return;
    }
    m_wake.notify_one();
}

void ScriptRunner::loop()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock locker(m_lock);
            m_wake.wait(locker, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            if (m_stopping) {
                locker.unlock();
                job->done(std::unexpected(ToolError{busyMessage()}));
                continue;
            }
        }
        if (job->skip) {
            if (std::optional<QString> reason = job->skip()) {
                job->done(std::unexpected(ToolError{*reason}));
                continue;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(job->deadline - Clock::now());
        if (left.count() <= 0) {
            job->done(std::unexpected(ToolError{busyMessage()}));
            continue;
        }
        job->done(job->work(left));
    }
}

QCoro::Task<Result> ScriptRunner::submit(Work work, std::chrono::milliseconds timeout, SkipCheck skip)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    job->deadline = Clock::now() + timeout;
    job->skip = std::move(skip);
    job->done = [promise](Result result) {
        promise->addResult(std::move(result));
        promise->finish();
    };
    enqueue(std::move(job));
    Result result = co_await future;
    co_return result;
}

QCoro::Task<Result> ScriptRunner::run(DBusJob job, std::chrono::milliseconds timeout, SkipCheck skip)
{
    Work work = [job = std::move(job)](std::chrono::milliseconds left) { return callBus(job, left); };
    Result result = co_await submit(std::move(work), timeout, std::move(skip));
    co_return result;
}

QCoro::Task<Result> ScriptRunner::run(ProgramJob job, std::chrono::milliseconds timeout, SkipCheck skip)
{
    Work work = [job = std::move(job)](std::chrono::milliseconds left) { return runProgram(job, left); };
    Result result = co_await submit(std::move(work), timeout, std::move(skip));
    co_return result;
}

Result ScriptRunner::runBlocking(DBusJob job, std::chrono::milliseconds timeout)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    auto queued = std::make_shared<Job>();
    queued->work = [job = std::move(job)](std::chrono::milliseconds left) { return callBus(job, left); };
    queued->deadline = Clock::now() + timeout;
    queued->skip = noSkip();
    queued->done = [promise](Result result) { promise->set_value(std::move(result)); };
    enqueue(std::move(queued));
    // The deadline keeps a job that is still queued from starting; one that started ends
    // within its own call's time-out, which is what was left of this one.
    if (future.wait_for(timeout + std::chrono::milliseconds(200)) != std::future_status::ready)
        return std::unexpected(ToolError{busyMessage()});
    return future.get();
}

} // namespace mivel
