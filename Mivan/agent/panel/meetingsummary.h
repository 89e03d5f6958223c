#pragma once

// "Stop & Summarize" of the meeting bar: the notes stop (the transcript is written), the
// transcript joins the chat's attachments and the request to summarize the meeting goes to the
// panel's chat. The user's own attachments stay: the transcript is added, never put in their
// place. A request made while the chat is still answering waits for that answer to finish and
// is sent then, instead of being dropped.

#include "agent/panel/meetingnotessource.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

namespace mivel {

class Chat;

struct MeetingSummary {
    // How often a waiting request looks whether the chat has finished its answer.
    static constexpr std::chrono::milliseconds kWaitStep{200};

    // "Summarize the meeting “<title>”: decisions, action items with owners and dates, open
    // questions."
    [[nodiscard]] static QString request(const QString &title);

    // The status line under the title: the latest line as "speaker: text", else the problem,
    // else "Listening…".
    [[nodiscard]] static QString statusLine(const QList<MeetingNotesSource::Line> &lines,
                                            const std::optional<QString> &problem);

    // The button's work. Nothing is sent when the notes have no transcript location or the
    // chat is gone.
    static QCoro::Task<void> stopAndSummarize(QPointer<MeetingNotesSource> notes, QPointer<Chat> chat);
};

} // namespace mivel
