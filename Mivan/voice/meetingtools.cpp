#include "voice/meetingtools.h"
#include "app/graphemes.h"

#include "agent/engines/toolhost.h"
#include "agent/tools/toolarguments.h"
#include "agent/tools/toolcatalogue.h"
#include "voice/meetingnotes.h"

#include <QCoro/QCoroFuture>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPromise>
#include <QTextBoundaryFinder>
#include <QThread>

#include <functional>

namespace mivel {
namespace {

ToolTraits traitsOf(const char *name, Risk risk)
{
    if (auto traits = ToolCatalogue::traits(QString::fromLatin1(name)))
        return *traits;
    return ToolTraits{QString::fromLatin1(name), QString(), risk, false};
}

// Runs `work` (a coroutine over the recorder) on the recorder's thread and gives its result.
template<class T>
using RecorderWork = std::function<QCoro::Task<T>(MeetingNotes *notes)>;

template<class T>
QCoro::Task<void> runAndPromise(QPointer<MeetingNotes> notes, RecorderWork<T> work,
                                std::shared_ptr<QPromise<std::optional<T>>> promise)
{
    std::optional<T> result;
    if (notes)
        result = co_await work(notes.data());
    promise->addResult(std::move(result));
    promise->finish();
}

template<class T>
QCoro::Task<std::optional<T>> onRecorderThread(QPointer<MeetingNotes> notes, RecorderWork<T> work)
{
    if (!notes)
        co_return std::nullopt;
    if (QThread::currentThread() == notes->thread()) {
        T result = co_await work(notes.data());
        co_return result;
    }
    auto promise = std::make_shared<QPromise<std::optional<T>>>();
    QFuture<std::optional<T>> future = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        notes.data(),
        [notes, work, promise] { (void)runAndPromise<T>(notes, work, promise); },
        Qt::QueuedConnection);
    std::optional<T> result = co_await future;
    co_return result;
}

struct Started {
    std::expected<void, QString> outcome;
    std::optional<QString> problem;
};

QCoro::Task<Started> startOn(MeetingNotes *notes, std::optional<QString> title)
{
    QPointer<MeetingNotes> held(notes);
    QCoro::Task<std::expected<void, QString>> start = notes->start(title);
    std::expected<void, QString> outcome = co_await std::move(start);
    co_return Started{outcome, held ? held->problem() : std::nullopt};
}

struct Stopped {
    QString transcript;
    QString title;
    std::optional<QString> file;
    std::optional<QString> saveError;
};

// The file and title are read before the stop.
QCoro::Task<Stopped> stopOn(MeetingNotes *notes)
{
    QPointer<MeetingNotes> held(notes);
    Stopped stopped;
    stopped.file = notes->fileURL();
    stopped.title = notes->title();
    QCoro::Task<QString> stop = notes->stopNotes();
    stopped.transcript = co_await std::move(stop);
    if (held)
        stopped.saveError = held->saveError();
    co_return stopped;
}

const QString kGone = QStringLiteral("Meeting notes aren't available right now.");

} // namespace

// ---- start_meeting_notes ----

StartMeetingNotes::StartMeetingNotes(MeetingNotes &notes)
    : MivanTool(traitsOf(kName, Risk::Change))
    , m_notes(&notes)
{
}

QJsonObject StartMeetingNotes::schema() const
{
    return objectSchema(QJsonObject{{QStringLiteral("title"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}});
}

std::expected<std::optional<ConfirmRequest>, ToolError>
StartMeetingNotes::confirmation(const ToolArguments &arguments) const
{
    const QString title = stringArg(QStringLiteral("title"), arguments).value_or(QStringLiteral("this meeting"));
    ConfirmRequest request;
    request.title = QStringLiteral("Take notes of \u201C") + title + QStringLiteral("\u201D?");
    request.detail = QStringLiteral("Transcribes your microphone and the call's sound on this computer until you stop it. "
                                    "Tell others you're taking notes.");
    request.confirmLabel = QStringLiteral("Start");
    return request;
}

QCoro::Task<std::expected<ToolReply, ToolError>> StartMeetingNotes::run(ToolArguments arguments,
                                                                        ToolContext &context) const
{
    const std::optional<QString> title = stringArg(QStringLiteral("title"), arguments);
    QCoro::Task<std::optional<Started>> starting =
        onRecorderThread<Started>(m_notes, std::bind(&startOn, std::placeholders::_1, title));
    const std::optional<Started> started = co_await std::move(starting);
    if (!started)
        co_return std::unexpected(ToolError{kGone});
    if (!started->outcome)
        co_return std::unexpected(ToolError{started->outcome.error()});
    const QString warning = started->problem.value_or(QString());
    QCoro::Task<void> showing = context.show(Card{Card::Done{
        QStringLiteral("Taking meeting notes"),
        warning.isEmpty() ? QStringLiteral("Stop it from the bar at the top of the panel, or ask me to stop.") : warning,
        std::nullopt,
        {}}});
    co_await std::move(showing);
    co_return jsonReply(QJsonObject{{QStringLiteral("recording"), true}, {QStringLiteral("warning"), warning}});
}

// ---- stop_meeting_notes ----

StopMeetingNotes::StopMeetingNotes(MeetingNotes &notes)
    : MivanTool(traitsOf(kName, Risk::Safe))
    , m_notes(&notes)
{
}

QCoro::Task<std::expected<ToolReply, ToolError>> StopMeetingNotes::run(ToolArguments arguments,
                                                                       ToolContext &context) const
{
    (void)arguments;
    (void)context;
    QCoro::Task<std::optional<Stopped>> stopping = onRecorderThread<Stopped>(m_notes, &stopOn);
    const std::optional<Stopped> stopped = co_await std::move(stopping);
    if (!stopped)
        co_return std::unexpected(ToolError{kGone});
    if (stopped->transcript.isEmpty())
        co_return std::unexpected(ToolError{QStringLiteral("Nothing was transcribed.")});
    QJsonObject reply{
        {QStringLiteral("title"), stopped->title},
        {QStringLiteral("transcript"), firstGraphemes(stopped->transcript, kTranscriptCharacters)},
        {QStringLiteral("file"), stopped->saveError ? QString() : stopped->file.value_or(QString())},
        {QStringLiteral("note"), QStringLiteral("Summarize: decisions, action items with owners and dates, open questions. "
                                                "Offer to create reminders or a follow-up email.")}};
    if (stopped->saveError)
        reply.insert(QStringLiteral("warning"), QStringLiteral("The transcript couldn't be saved: ") + *stopped->saveError);
    co_return jsonReply(reply);
}

} // namespace mivel
