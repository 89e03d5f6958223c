#pragma once

// Doubles for the side chat's tests, shared by the C++ tests, the Qt Quick tests and the render
// check: an engine that plays a script and can hold a turn open until the test lets it finish,
// a voice input, and a fixture that makes a SideChat on a private settings store, run registry
// and undo journal, with its saved chats, chats window and panel played by the fixture.

#include "agent/chattestsupport.h"
#include "platform/signalwait.h"
#include "agent/sidechat/chatplaces.h"
#include "agent/sidechat/sidechat.h"
#include "agent/sidechat/sidechatservices.h"
#include "agent/sidechat/sidechatvoice.h"

#include <QTemporaryDir>

namespace mivel::test {

// A turn's script: events, and gates where the turn waits until the test opens them.
struct GateStep {};
using PlayStep = std::variant<EngineEvent, GateStep, EngineFailure>;

// Gates count across every turn of an engine: the test opens them one by one.
struct Gates {
    int opened = 0; // how many gates may have been passed, in all
    int passed = 0;
    int ended = 0; // turns whose stream has ended (run out, stopped or dropped)
};

// Counts a stream's end when its frame goes, however it goes.
struct StreamEnd {
    std::shared_ptr<Gates> gates;
    ~StreamEnd() { ++gates->ended; }
};

inline QCoro::Task<bool> nap(std::chrono::milliseconds time)
{
    co_await mivel::sleepFor(time);
    co_return true;
}

inline EngineStream playGated(QList<PlayStep> steps, std::shared_ptr<RunHandle> handle, std::shared_ptr<Gates> gates)
{
    const StreamEnd end{gates};
    for (const PlayStep &step : steps) {
        if (const auto *event = std::get_if<EngineEvent>(&step)) {
            EngineResult result = *event;
            co_yield result;
        } else if (std::holds_alternative<GateStep>(step)) {
            while (gates->opened <= gates->passed && !handle->isCancelled())
                co_await awaitDetached(nap(std::chrono::milliseconds(5)));
            if (!handle->isCancelled())
                ++gates->passed;
        } else {
            EngineResult failed = std::unexpected(std::get<EngineFailure>(step));
            co_yield failed;
            co_return;
        }
        if (handle->isCancelled()) {
            EngineResult stopped = std::unexpected(EngineFailure::cancelled());
            co_yield stopped;
            co_return;
        }
    }
}

// Plays `script` for every request; records what it was asked.
class GatedEngine final : public Engine
{
public:
    explicit GatedEngine(QList<PlayStep> script = {})
        : script(std::move(script))
    {
    }
    QString id() const override { return QStringLiteral("gated"); }
    QString name() const override { return QStringLiteral("Gated"); }
    QList<EngineModel> models() const override { return {}; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override { return ready(); }
    EngineStream stream(EngineRequest request, std::shared_ptr<RunHandle> handle) const override
    {
        requests->append(request);
        return playGated(script, std::move(handle), gates);
    }

    QList<PlayStep> script;
    std::shared_ptr<Gates> gates = std::make_shared<Gates>();
    std::shared_ptr<QList<EngineRequest>> requests = std::make_shared<QList<EngineRequest>>();

private:
    static QCoro::Task<EngineHealth> ready() { co_return EngineHealth{true, QStringLiteral("ready"), std::nullopt}; }
};

class FakeVoice final : public SideChatVoice
{
public:
    bool enabled() const override { return on; }
    bool listening() const override { return hearing; }
    void toggle(Chat &chat) override
    {
        toggledFor = &chat;
        extraAtToggle = chat.extraInstructions();
        setListening(!hearing);
    }
    void setOn(bool value)
    {
        on = value;
        Q_EMIT enabledChanged();
    }
    void setListening(bool value)
    {
        hearing = value;
        Q_EMIT listeningChanged();
    }

    bool on = true;
    bool hearing = false;
    Chat *toggledFor = nullptr;
    std::optional<QString> extraAtToggle;
};

// A saved chat with one turn.
inline SavedChat savedChat(const QString &title, const QDateTime &updated, QUuid id = QUuid::createUuid())
{
    SavedChat chat;
    chat.id = id;
    chat.title = title;
    chat.created = updated.addSecs(-60);
    chat.updated = updated;
    chat.turns = {SavedChat::SavedTurn{title, {SavedChat::SavedItem{SavedChat::SavedItem::Text{QStringLiteral("Answer to ") + title}}}, std::nullopt}};
    return chat;
}

// Saved chats the fixture lists; saves are only counted.
class ListedChats final : public ChatStore
{
public:
    ListedChats(const QList<SavedChat> &listed, int &saves)
        : m_listed(listed)
        , m_saves(saves)
    {
    }
    std::expected<void, QString> save(const SavedChat &) override
    {
        ++m_saves;
        return {};
    }
    QList<SavedChat> loadAll() override { return m_listed; }

private:
    const QList<SavedChat> &m_listed;
    int &m_saves;
};

// The chats window and the panel, played by a fixture's fields.
class FakeChatPlaces final : public ChatPlaces
{
public:
    std::optional<QUuid> chatsWindowChatID() const override { return chatsWindowHolds; }
    void showChatsWindow() override { ++chatsWindowShown; }
    void adoptIntoChatsWindow(Chat &chat) override
    {
        adopted << chat.chatID();
        if (!chat.turns().isEmpty() && !chat.isRunning())
            chat.reset(true);
    }
    Chat *panelChat() const override { return panel ? panel->get() : nullptr; }
    void showPanel() override { ++panelShown; }

    std::optional<QUuid> chatsWindowHolds;
    int chatsWindowShown = 0;
    QList<QUuid> adopted; // chat ids handed to the chats window
    const std::unique_ptr<Chat> *panel = nullptr; // the fixture's panel chat, when it has one
    int panelShown = 0;
};

// A side chat with everything outside it played by the fixture.
struct SideChatFixture {
    ChatDoubles doubles;
    SettingsStore &settings = doubles.settings;
    RunRegistry &runs = doubles.runs;
    UndoJournal journal{std::nullopt};
    std::shared_ptr<GatedEngine> engine = std::make_shared<GatedEngine>();
    FakeVoice voice;
    FakeChatPlaces places;
    QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(15, 0));

    // The outside world.
    QList<SavedChat> saved;                  // newest first
    std::optional<QUuid> &chatsWindowHolds = places.chatsWindowHolds;
    int &chatsWindowShown = places.chatsWindowShown;
    QList<QUuid> &adopted = places.adopted;
    std::unique_ptr<Chat> panel;             // the panel's chat, when a test makes one
    int &panelShown = places.panelShown;
    int archived = 0;                        // conversations saved
    ListedChats store{saved, archived};
    std::shared_ptr<SideChatServices> services;

    SideChatFixture()
    {
        doubles.environment.clock = now;
        places.panel = &panel;
        doubles.engines.engine = engine;
        ChatPorts ports = doubles.ports();
        ports.store = &store;
        services = std::make_shared<SideChatServices>(
            SideChatServices{journal, ports, QStringLiteral("/run/test/mcp.sock"), &places, &voice, {}});
        // Answers copy and open nothing outside the test.
        services->answers.settings = &settings;
        services->answers.isTestRun = [] { return true; };
        services->answers.copyText = [](const QString &) {};
        services->answers.openLink = [](const QString &) { return false; };
    }

    [[nodiscard]] std::unique_ptr<SideChat> makeSide() { return std::make_unique<SideChat>(services); }

    // A chat like the panel's, on the same doubles.
    [[nodiscard]] std::unique_ptr<Chat> makeChat()
    {
        return std::make_unique<Chat>(engine, journal, QStringLiteral("/run/test/mcp.sock"), services->chat);
    }
};

} // namespace mivel::test
