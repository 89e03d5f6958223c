#pragma once

// Modes: a named list of tool steps run together ("Night": dark mode on, volume 20%, pause the
// music), kept in "modes.json" of the data folder, and what one step does in words.
//
//   stepText("system_settings", R"({"setting":"volume","value":"20"})");   // "Volume 20%"
//
// The store of modes is `ModeStore` (routines/modestore.h); running them, `ModeRunner`.

#include "app/jsoncodec.h"
#include "routines/routine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace mivel {

// One step: the agent tool to call and its arguments as the text of one JSON object.
struct ModeStep {
    QString tool;
    QString argsJSON;
    bool operator==(const ModeStep &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("tool", &ModeStep::tool), json::field("argsJSON", &ModeStep::argsJSON)};
    }
};

struct Mode {
    QUuid id;
    QString name;
    QString symbol; // the symbol name shown beside it
    QList<ModeStep> steps;
    QDateTime created;
    std::optional<QDateTime> lastRun;
    bool operator==(const Mode &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Mode::id),         json::field("name", &Mode::name),
                          json::field("symbol", &Mode::symbol), json::field("steps", &Mode::steps),
                          json::field("created", &Mode::created), json::field("lastRun", &Mode::lastRun)};
    }
};

// What running a mode did: each step's text in `done`, or in `failed` with the first 120
// characters of its error in brackets; the undo entry grouping what the steps changed.
struct ModeOutcome {
    Mode mode;
    QStringList done;
    QStringList failed;
    std::optional<QUuid> undoID;
    QList<int> failedSteps; // the places in `mode.steps` of those in `failed`
    bool operator==(const ModeOutcome &) const = default;
};

// "3 steps done", "1 step done", or "2 done · couldn't: Volume 20% (no sound server)".
[[nodiscard]] QString outcomeSummary(const ModeOutcome &outcome);

// A step in words: "Dark mode on", "Volume 20%", "Mute the sound", "Pause music", "Open the
// workspace “Writing”"; a tool it has no words for is named by its tool ("Home set").
[[nodiscard]] QString stepText(const QString &tool, const QString &argsJSON);

// The first of `modes` the user's text names: the text lower-cased, trimmed of blanks and
// punctuation, without a leading "/", "switch to ", "switch on ", "turn on ", "start ",
// "activate ", "go to " or "enter ", a leading "the ", a trailing " on", " now" or " please",
// and a trailing " mode", equal to the mode's lower-cased name. A one-word name matches only a
// text that began with "/" or ended with " mode" ("night" alone is a word, not a command).
[[nodiscard]] std::optional<Mode> namedMode(const QList<Mode> &modes, const QString &text);

} // namespace mivel
