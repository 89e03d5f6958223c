#pragma once

// The standing instructions every engine run of a chat carries: who the model is, how to act
// with the app's tools, how to write, which tool serves which request, and what it should know
// about the user and the moment. Built afresh for every request from what holds at that moment;
// nothing that can't be had (facts, profile, front app, memory) fails it, its piece is left out.

#include "app/frontapp.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

struct SystemPromptInputs {
    bool voice = false;     // the request was spoken
    bool autopilot = false; // "pro.autonomy" is "act" outside a test run
    QString customInstructions;             // the "customInstructions" setting, untrimmed
    QStringList facts;                      // remembered facts in stored order (the last 60 are used)
    // "About the user: …" once the profile is set up; put on one line (control and format
    // characters as spaces) and cut to kPromptProfileLimit characters.
    std::optional<QString> profileSummary;
    std::optional<QString> extraInstructions;
    bool shareContext = true;
    std::optional<FrontApp> front;
    std::optional<QString> recentActivity;  // lines of the last 20 minutes; none when paused or empty
    bool screenRecording = true;            // this desktop lets the app read the screen
    bool accessibility = true;              // the desktop's accessibility bus is on
    bool allowComputer = true;
    bool allowWeb = true;
    QString homeFolder;
    QString now;                            // the current date and time as the user reads it
    // The names of the tools the model can call (the tool registry's). A piece that names a
    // catalogued tool not among them keeps only its clauses (up to a "; " or a sentence's end)
    // that name none, and only when one of those tells of a registered tool; the opening lists
    // only these. None given: every piece, as written.
    std::optional<QStringList> tools;
};

// The pieces, in order, joined by single newlines.
[[nodiscard]] QString buildSystemPrompt(const SystemPromptInputs &inputs);

// The 24 fixed pieces (the last with the home folder and the time filled in), every tool named.
[[nodiscard]] QStringList fixedPromptPieces(const QString &homeFolder, const QString &now);

// The pages named in the instructions on connecting services.
inline constexpr auto kGoogleAccountPage = "https://accounts.google.com";
inline constexpr auto kGmailPage = "https://mail.google.com";
inline constexpr auto kDrivePage = "https://drive.google.com";
inline constexpr auto kCalendarPage = "https://calendar.google.com";

inline constexpr qsizetype kPromptFactLimit = 60;
inline constexpr qsizetype kPromptProfileLimit = 1200;

} // namespace mivel
