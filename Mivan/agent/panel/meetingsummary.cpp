#include "agent/panel/meetingsummary.h"

#include "agent/chat/chat.h"
#include "agent/panel/composerrules.h"
#include "app/log.h"

#include "platform/signalwait.h"

namespace mivel {

QString MeetingSummary::request(const QString &title)
{
    return QStringLiteral("Summarize the meeting \u201C") + title
        + QStringLiteral("\u201D: decisions, action items with owners and dates, open questions.");
}

QString MeetingSummary::statusLine(const QList<MeetingNotesSource::Line> &lines, const std::optional<QString> &problem)
{
    if (!lines.isEmpty())
        return lines.last().speaker + QStringLiteral(": ") + lines.last().text;
    if (problem)
        return *problem;
    return QStringLiteral("Listening\u2026");
}

QCoro::Task<void> MeetingSummary::stopAndSummarize(QPointer<MeetingNotesSource> notes, QPointer<Chat> chat)
{
    if (!notes)
        co_return;
    const std::optional<QString> transcript = notes->transcriptPath();
    QCoro::Task<void> stopping = notes->stop();
    co_await std::move(stopping);
    if (!transcript || !chat)
        co_return;
    const QString title = notes ? notes->title() : QString();
    chat->setAttachments(ComposerRules::withAttachment(chat->attachments(), *transcript));
    if (chat->isRunning())
        logLine(QStringLiteral("The meeting summary waits for the current answer to finish."));
    while (chat && chat->isRunning())
        co_await sleepFor(kWaitStep);
    if (!chat)
        co_return;
    // The user may have sent (and so used up) the attachments meanwhile: the transcript goes
    // with this request in any case.
    chat->setAttachments(ComposerRules::withAttachment(chat->attachments(), *transcript));
    chat->send(request(title));
}

} // namespace mivel
