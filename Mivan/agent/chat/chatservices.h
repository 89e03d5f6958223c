#pragma once

// What a Chat reaches outside the conversation: the engines, the settings, the app in front, the
// run registry, modes, saving, voice, the Trash and undo, and the sources of the system prompt
// and of the suggestions. Every hook may be left empty: the chat then uses the app's own default
// where one exists in the layers below it (engine settings, settings store, run registry) and
// otherwise leaves that part out (no mode matches, nothing is read aloud, no facts, no recent
// activity). The composition root fills ChatServices::standard() once at start-up, before the
// first chat is made; tests give each chat services of their own.

#include "agent/engines/engine.h"
#include "agent/tools/toolcontext.h"
#include "agent/tools/tooltypes.h"
#include "agent/chat/suggestion.h"
#include "app/fileactions.h"
#include "app/frontapp.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class Chat;
class RunRegistry;
class SettingsStore;
class UndoJournal;

// A saved mode (a named scene of tool steps), as the chat knows it.
struct ChatMode {
    QString id;
    QString name;
    bool operator==(const ChatMode &) const = default;
};

// What a mode run did.
struct ModeOutcome {
    QString mode;
    QStringList done;   // the steps that ran
    QStringList failed; // the steps that failed, in words
    std::optional<QUuid> undoID;

    // "3 steps done", "1 step done"; with failures "2 done · couldn't: a; b".
    [[nodiscard]] QString summary() const;
};

struct ChatServices {
    // ---- engines (the root's engine settings; empty: no engine, and a request says so) ----
    std::function<EnginePtr(const QString &text)> routedEngine; // the engine for a new conversation
    std::function<EnginePtr()> selectedEngine;                  // the engine of the selected kind
    std::function<EnginePtr(const QString &id)> engineWithID;   // none when no engine has that id

    // ---- environment (empty: the process's own) ----
    SettingsStore *settings = nullptr;   // null: settingsDefaults()
    RunRegistry *runs = nullptr;         // the root's one table; null: the chat keeps its own
    std::function<bool()> isTestRun;
    std::function<QDateTime()> now;
    std::function<QString()> homeFolder;

    // ---- the app in front and the panel ----
    // The app in front with the file manager's selection; none when none or this app is in front.
    std::function<QCoro::Task<std::optional<FrontApp>>()> captureFront;
    // The panel is being presented (then sending doesn't capture the front app).
    std::function<bool()> panelPresenting;

    // ---- modes ----
    // The saved mode a request's text names, if any.
    std::function<std::optional<ChatMode>(const QString &text)> namedMode;
    // Runs a mode's steps quietly; approvals go to `parent`.
    std::function<QCoro::Task<ModeOutcome>(ChatMode mode, ToolContextPtr parent, UndoJournal *journal,
                                           QString origin)>
        runMode;

    // ---- saving (empty: the chat is not saved) ----
    std::function<void(Chat &chat)> archive;

    // ---- voice ----
    // Reads `text` aloud; `done` gets whether the speech ended on its own (not stopped).
    std::function<void(const QString &text, bool talkOver, std::function<void(bool endedOnItsOwn)> done)> speak;
    std::function<QString(const QString &reply)> speakableText;
    std::function<bool()> dictationListening;
    // Listens for the user talking over the reply being read.
    std::function<void(Chat &chat, const QString &speakable)> listenWhileSpeaking;
    // Listens for a follow-up request after a spoken reply.
    std::function<void(Chat &chat)> followUp;

    // ---- files and undo ----
    // Moves files to the Trash with one undo entry; called off the main thread.
    std::function<FileActions::TrashOutcome(const QStringList &paths, UndoJournal &journal)> trash;
    // Puts back an undo-journal entry; the number of things put back, or why it failed.
    std::function<QCoro::Task<std::expected<int, QString>>(QUuid id)> undo;
    // The desktop's sound for files going to the Trash.
    std::function<void()> playTrashSound;

    // ---- system prompt ----
    std::function<QStringList()> toolNames;                 // the tools the model can call
    std::function<QStringList()> facts;                     // remembered facts, in stored order
    std::function<std::optional<QString>()> profileSummary; // "About the user: …" once set up
    std::function<bool()> memoryPaused;                     // screen-memory recording is paused
    // The newest timeline blocks of the last `minutes` minutes, one line each; none without a
    // memory store or activity.
    std::function<std::optional<QString>(int minutes, const QDateTime &now)> recentActivityLines;
    std::function<bool()> screenRecordingGranted; // empty: granted
    std::function<bool()> accessibilityTrusted;   // empty: trusted

    // ---- suggestions ----
    std::function<bool()> memoryAvailable;                     // the memory store opened
    std::function<QList<HabitSuggestionInput>()> habits;       // most frequent first

    // The services of the chats the app makes; filled by the composition root.
    [[nodiscard]] static std::shared_ptr<ChatServices> standard();
};

} // namespace mivel
