#pragma once

// Doubles of what a Chat is made with (its ChatPorts): engines the test hands out, a process
// with a set clock and home folder, a Trash and undo that record what they were asked, a front
// app and remembered facts the test sets, and a store of saved chats in memory; ChatDoubles holds one of each with
// a settings store in a folder of its own and a run registry of its own.

#include "agent/chat/chatengines.h"
#include "agent/chat/chatenvironment.h"
#include "agent/chat/chatports.h"
#include "agent/chat/chatstore.h"
#include "agent/chat/chatundo.h"
#include "agent/chat/frontcapture.h"
#include "agent/chat/rememberedfacts.h"
#include "agent/chat/runregistry.h"
#include "agent/chat/savedchat.h"
#include "app/settingsstore.h"

#include <QCoro/QCoroTimer>
#include <chrono>
#include "app/undojournal.h"

#include <QMutex>
#include <QTemporaryDir>
#include <QMutexLocker>

#include <functional>

namespace mivel::test {

// Hands out `engine` for every choice unless a test set one of the others.
class FakeChatEngines final : public ChatEngines
{
public:
    EnginePtr routed(const QString &text) override
    {
        routedTexts << text;
        return routedEngine ? routedEngine : engine;
    }
    EnginePtr selected() override { return selectedEngine ? selectedEngine : engine; }
    EnginePtr withID(const QString &id) override
    {
        if (byID)
            return byID(id);
        return engine && engine->id() == id ? engine : nullptr;
    }

    EnginePtr engine;
    EnginePtr routedEngine;
    EnginePtr selectedEngine;
    std::function<EnginePtr(const QString &id)> byID;
    QStringList routedTexts;
};

class FakeChatEnvironment final : public ChatEnvironment
{
public:
    QDateTime now() const override { return clock.isValid() ? clock : QDateTime::currentDateTime(); }
    QString homeFolder() const override { return home; }
    bool isTestRun() const override { return testRun; }
    QStringList toolNames() const override { return tools; }
    bool screenCaptureAllowed() const override { return screenCapture; }
    bool accessibilityEnabled() const override { return accessibility; }
    std::optional<QString> aboutUser() const override { return about; }
    // The memory's lines, when there are any given after a moment, as a read off the main
    // thread is; without any at once, as without a memory.
    QCoro::Task<std::optional<QString>> recentActivity(QDateTime now) const override
    {
        asked << now;
        if (recent)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return recent;
    }
    Memory memory() const override { return memoryState; }
    // The habits after a moment, as the proactive area's reader gives them.
    QCoro::Task<QList<HabitSuggestionInput>> habits() const override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return spottedHabits;
    }

    QDateTime clock; // invalid: the real clock
    Memory memoryState;
    QList<HabitSuggestionInput> spottedHabits;
    std::optional<QString> recent;
    mutable QList<QDateTime> asked;
    QString home = QStringLiteral("/home/tester");
    bool testRun = false;
    QStringList tools;
    bool screenCapture = true;
    bool accessibility = true;
    std::optional<QString> about;
};

class FakeRememberedFacts final : public RememberedFacts
{
public:
    QStringList texts() override { return facts; }

    QStringList facts; // stored order
};

// Moves nothing: every path is reported moved (or failed, for the paths in `failing`), and one
// undo entry is recorded in the journal for the moved ones. Undo answers `undoResult`.
class FakeChatUndo final : public ChatUndo
{
public:
    FileActions::TrashOutcome trash(const QStringList &paths, UndoJournal &journal) override
    {
        if (trashWith)
            return trashWith(paths, journal);
        FileActions::TrashOutcome outcome;
        QList<UndoJournal::Move> moves;
        for (const QString &path : paths) {
            if (failing.contains(path)) {
                outcome.failed << FileActions::FailedItem{path, QStringLiteral("it is locked")};
                continue;
            }
            outcome.moved << FileActions::TrashedItem{path, path + QStringLiteral(".trashed"), 1000};
            moves << UndoJournal::Move{path, path + QStringLiteral(".trashed"), std::nullopt};
        }
        if (!moves.isEmpty())
            outcome.undoID = journal.recordMoves(QStringLiteral("Moved to the Trash"), moves);
        QMutexLocker lock(&m_mutex);
        trashed << paths;
        return outcome;
    }
    QCoro::Task<std::expected<int, QString>> undo(QUuid id) override
    {
        undone << id;
        return undoWith ? undoWith(id) : answer(undoResult);
    }

    // Called off the main thread when set.
    std::function<FileActions::TrashOutcome(const QStringList &paths, UndoJournal &journal)> trashWith;
    std::function<QCoro::Task<std::expected<int, QString>>(QUuid id)> undoWith;
    QStringList failing;
    QList<QStringList> trashed;
    QList<QUuid> undone;
    std::expected<int, QString> undoResult = 1;

private:
    static QCoro::Task<std::expected<int, QString>> answer(std::expected<int, QString> result) { co_return result; }

    QMutex m_mutex;
};

class FakeFrontCapture final : public FrontCapture
{
public:
    QCoro::Task<std::optional<FrontApp>> capture() override
    {
        ++captures;
        return answer(front);
    }
    bool panelShowing() const override { return panelUp; }

    std::optional<FrontApp> front;
    bool panelUp = false;
    int captures = 0;

private:
    static QCoro::Task<std::optional<FrontApp>> answer(std::optional<FrontApp> front) { co_return front; }
};

// Saved chats in memory, newest first; a save replaces the chat with the same id.
class MemoryChatStore final : public ChatStore
{
public:
    std::expected<void, QString> save(const SavedChat &chat) override
    {
        ++saves;
        if (failure)
            return std::unexpected(*failure);
        chats.removeIf([&chat](const SavedChat &c) { return c.id == chat.id; });
        chats.prepend(chat);
        return {};
    }
    QList<SavedChat> loadAll() override { return chats; }

    QList<SavedChat> chats;
    int saves = 0;
    std::optional<QString> failure;
};

// One of each double, a settings store in a folder of its own and a run registry of its own.
struct ChatDoubles {
    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("chat-test")};
    RunRegistry runs;
    FakeChatEngines engines;
    FakeChatEnvironment environment;
    FakeChatUndo undo;
    FakeFrontCapture front;
    FakeRememberedFacts facts;
    MemoryChatStore store;

    // `keep`: finished conversations go to `store`.
    [[nodiscard]] ChatPorts ports(bool keep = true)
    {
        return ChatPorts{engines, environment, settings, runs, undo, front, facts, keep ? &store : nullptr};
    }
};

} // namespace mivel::test
