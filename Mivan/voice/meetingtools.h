#pragma once

// The agent's meeting-notes tools over the one recorder. start_meeting_notes (risk change)
// always asks first ("Take notes of “<title>”?"; the catalogue makes the question one that no
// autonomy answers, "it records the microphone"), starts the recorder and answers
// {"recording": true, "warning": <the recorder's problem or "">} with the card "Taking meeting
// notes". stop_meeting_notes (risk change: it ends a recording, so it asks "Stop taking notes of
// “<title>”?" and a declined stop keeps recording) stops it and answers {"file", "note", "title",
// "transcript"} (the transcript cut to 60,000 characters) for the model to summarize; "file"
// is empty and "warning" says why when the transcript couldn't be written. With nothing
// transcribed it fails with "Nothing was transcribed.".
//
// The recorder lives on the main thread; a call from another thread hops there and waits.

#include "agent/tools/mivantool.h"

#include <QPointer>

namespace mivel {

class MeetingNotes;

class StartMeetingNotes final : public MivanTool
{
public:
    static constexpr auto kName = "start_meeting_notes";
    explicit StartMeetingNotes(MeetingNotes &notes);

    // One optional text, "title".
    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    QPointer<MeetingNotes> m_notes;
};

class StopMeetingNotes final : public MivanTool
{
public:
    static constexpr auto kName = "stop_meeting_notes";
    static constexpr qsizetype kTranscriptCharacters = 60000;
    explicit StopMeetingNotes(MeetingNotes &notes);

    // Stopping asks nothing: the transcript is kept either way.
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    QPointer<MeetingNotes> m_notes;
};

} // namespace mivel
