// Turns, items and their live states: confirmations answered once, changes notified only when
// something changed, tool titles, and the run registry's tokens.
#include "agent/chat/turn.h"
#include "agent/chat/runregistry.h"
#include "agent/chat/tooltitles.h"
#include "agent/panel/turnsummary.h"
#include "chattestsupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mivel;
using namespace mivel::test;

namespace {

QCoro::Task<void> waitFor(std::shared_ptr<ConfirmState> state, int *resumed, std::optional<bool> *answer)
{
    *answer = co_await state->wait();
    ++*resumed;
}

std::shared_ptr<ConfirmState> pending()
{
    ConfirmRequest request;
    request.title = QStringLiteral("Move 3 files to the Trash?");
    return std::make_shared<ConfirmState>(request);
}

} // namespace

TEST(ConfirmStates, TheFirstAnswerWinsAndTheWaiterResumesOnce)
{
    auto state = pending();
    int resumed = 0;
    std::optional<bool> answer;
    (void)waitFor(state, &resumed, &answer);
    EXPECT_TRUE(state->waiting());
    QSignalSpy answers(state.get(), &ConfirmState::answerChanged);

    state->settle(true, false);
    state->settle(false, true);
    EXPECT_EQ(state->answer(), std::optional<bool>(true));
    EXPECT_FALSE(state->isAuto());
    EXPECT_EQ(answers.count(), 1);
    EXPECT_FALSE(state->waiting());
    EXPECT_EQ(resumed, 0); // never inside settle itself
    ASSERT_TRUE(runUntil([&] { return resumed == 1; }));
    runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(answer, std::optional<bool>(true));
}

TEST(ConfirmStates, AnAnswerGivenBeforeTheWaitIsReturnedAtOnce)
{
    auto state = pending();
    state->settle(false, false);
    int resumed = 0;
    std::optional<bool> answer;
    (void)waitFor(state, &resumed, &answer);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(answer, std::optional<bool>(false));
}

// A coroutine whose frame the test destroys while it waits, as dropping a tool call does.
struct Probe {
    struct promise_type {
        Probe get_return_object() { return Probe{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

Probe probeWait(std::shared_ptr<ConfirmState> state, int *resumed)
{
    co_await state->wait();
    ++*resumed;
}

TEST(ConfirmStates, AWaiterThatGoesAwayIsNeverResumed)
{
    auto state = pending();
    int resumed = 0;
    Probe probe = probeWait(state, &resumed);
    EXPECT_TRUE(state->waiting());
    probe.handle.destroy();
    EXPECT_FALSE(state->waiting());
    state->settle(true, false);
    runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(resumed, 0);
    EXPECT_EQ(state->answer(), std::optional<bool>(true));

    // Answered, then dropped before the resumption ran.
    auto second = pending();
    Probe late = probeWait(second, &resumed);
    second->settle(false, false);
    late.handle.destroy();
    runUntil([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_EQ(resumed, 0);
}

TEST(ItemStates, EqualValuesDoNotNotifyButTurnItemsAlwaysDo)
{
    Turn turn(QStringLiteral("q"));
    QSignalSpy running(&turn, &Turn::runningChanged);
    QSignalSpy items(&turn, &Turn::itemsChanged);
    turn.setRunning(true);
    EXPECT_EQ(running.count(), 0);
    turn.setRunning(false);
    EXPECT_EQ(running.count(), 1);
    turn.setItems({});
    turn.setItems({});
    EXPECT_EQ(items.count(), 2);
    EXPECT_EQ(turn.itemModel()->rowCount(), 0);
    turn.appendItem(ChatItem::error(QStringLiteral("x")));
    EXPECT_EQ(turn.itemModel()->rowCount(), 1);
    EXPECT_EQ(turn.itemModel()->data(turn.itemModel()->index(0), TurnItemsModel::KindRole).toString(),
              QStringLiteral("error"));

    Card::Done done{QStringLiteral("t"), QStringLiteral("d"), QUuid::createUuid(), {}};
    DoneState state(done, nullptr);
    QSignalSpy message(&state, &DoneState::undoMessageChanged);
    state.setUndoMessage(std::nullopt);
    state.setUndoMessage(QStringLiteral("Put back 1 item"));
    state.setUndoMessage(QStringLiteral("Put back 1 item"));
    EXPECT_EQ(message.count(), 1);

    Card::FileList list{QStringLiteral("t"), QString(), {FileItem::fromPath(QStringLiteral("/a"), 1)}, 1, 1};
    FileCardState card(list);
    QSignalSpy cardItems(&card, &FileCardState::itemsChanged);
    card.setItems({FileItem::fromPath(QStringLiteral("/a"), 1)});
    EXPECT_EQ(cardItems.count(), 0);
    card.setItems({FileItem::fromPath(QStringLiteral("/a"), 2)});
    EXPECT_EQ(cardItems.count(), 1);
}

TEST(ItemStates, ADoneStateOutlivesItsFileCard)
{
    auto card = std::make_shared<FileCardState>(Card::FileList{});
    DoneState state(Card::Done{QStringLiteral("t"), QStringLiteral("d"), std::nullopt, {}}, card);
    EXPECT_EQ(state.card(), card);
    card.reset();
    EXPECT_EQ(state.card(), nullptr);
    EXPECT_EQ(state.cardObject(), nullptr);
}

// A list card's rows reach the row view with the icon as one object, as ListRow.qml reads it.
TEST(ItemStates, AListRowCarriesItsIconAsTheRowViewReadsIt)
{
    Card::ListCard list;
    Card::ListCard::Row symbol;
    symbol.icon.value = Card::ListCard::Icon::Symbol{QStringLiteral("rectangle.3.group.fill"), QStringLiteral("#0EA5E9")};
    Card::ListCard::Row app;
    app.icon.value = Card::ListCard::Icon::App{QStringLiteral("org.gnome.TextEditor")};
    list.rows = {symbol, app};
    const QVariantList rows = ChatItem::make(list).viewValue().toMap().value(QStringLiteral("rows")).toList();
    ASSERT_EQ(rows.size(), 2);
    const QVariantMap first = rows[0].toMap().value(QStringLiteral("icon")).toMap();
    EXPECT_EQ(first.value(QStringLiteral("kind")).toString(), QStringLiteral("symbol"));
    EXPECT_EQ(first.value(QStringLiteral("name")).toString(), QStringLiteral("rectangle.3.group.fill"));
    EXPECT_EQ(first.value(QStringLiteral("tint")).toString(), QStringLiteral("#0EA5E9"));
    const QVariantMap second = rows[1].toMap().value(QStringLiteral("icon")).toMap();
    EXPECT_EQ(second.value(QStringLiteral("kind")).toString(), QStringLiteral("app"));
    EXPECT_EQ(second.value(QStringLiteral("desktopId")).toString(), QStringLiteral("org.gnome.TextEditor"));
}

TEST(ToolTitles, RunningAndDonePhrases)
{
    struct Case {
        const char *tool;
        bool finished;
        const char *title;
    };
    const Case cases[] = {
        {"find_files", false, "Searching files…"},
        {"find_files", true, "Searched files"},
        {"Read", false, "Reading a file…"},
        {"read", false, "Using read…"},
        {"log_meal", false, "Using log meal…"},
        {"log_meal", true, "Used log meal"},
        {"a__b", true, "Used a  b"},
        {"", false, "Using …"},
        {"", true, "Used "},
        {"automation_history", true, "Checked automation runs"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolActivityTitle(QString::fromUtf8(c.tool), c.finished), QString::fromUtf8(c.title)) << c.tool;
}

TEST(ToolTitles, ARowSaysWhenItsRunFailedOrWasStopped)
{
    // How the run ended, the words of its row, and whether the row shows the cross.
    struct Case {
        const char *name;
        const char *tool;
        bool answered; // the engine reported the tool's end
        bool isError;
        const char *title;
        bool failed;
    };
    const Case cases[] = {
        {"succeeded", "trash_files", true, false, "Moved to Trash", false},
        {"failed", "trash_files", true, true, "Moving to Trash failed", true},
        {"stopped before it answered", "trash_files", false, false, "Moving to Trash stopped", true},
        {"unknown tool", "frobnicate_files", true, true, "Using frobnicate files failed", true},
        {"unknown tool, stopped", "frobnicate_files", false, false, "Using frobnicate files stopped", true},
    };
    for (const Case &c : cases) {
        Activity activity(QStringLiteral("1"), QString::fromUtf8(c.tool));
        int titleChanges = 0;
        QObject::connect(&activity, &Activity::titleChanged, [&titleChanges] { ++titleChanges; });
        if (c.answered) {
            activity.setFinished(true);
            activity.setFailed(c.isError);
        } else {
            activity.setStopped();
        }
        EXPECT_TRUE(activity.finished()) << c.name;
        EXPECT_EQ(activity.title(), QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(activity.failed(), c.failed) << c.name;
        EXPECT_GE(titleChanges, 1) << c.name;
    }
}

TEST(RunRegistries, TokensAreRandomVersion4UuidsInUpperCase)
{
    const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString token = RunRegistry::newRunToken();
        ASSERT_TRUE(form.match(token).hasMatch()) << token.toStdString();
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 1000);
}

TEST(RunRegistries, LookupsFromOtherThreadsSeeOnlyLiveTokens)
{
    RunRegistry registry;
    class Nothing final : public ToolContext
    {
    public:
        QCoro::Task<void> show(Card) override { co_return; }
        QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
        UndoJournal &journal() override { return m_journal; }
        QString origin() const override { return QStringLiteral("x"); }
        UndoJournal m_journal{std::nullopt};
    };
    auto context = std::make_shared<Nothing>();
    registry.add(QStringLiteral("A"), context);
    std::atomic<int> found = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int n = 0; n < 1000; ++n) {
                if (registry.context(QStringLiteral("A")) == context)
                    ++found;
                EXPECT_EQ(registry.context(QStringLiteral("B")), nullptr);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(found.load(), 4000);
    registry.remove(QStringLiteral("A"));
    EXPECT_EQ(registry.context(QStringLiteral("A")), nullptr);
}

// What reading an answer aloud says: the last text, else the last change as "<title>. <detail>.",
// else the last error; nothing for a turn with none of them.
TEST(TurnSummary, SpokenTextIsTheTextElseTheChangeElseTheError)
{
    const auto done = [](const char *title, const char *detail) {
        return ChatItem::make(std::make_shared<DoneState>(
            Card::Done{QString::fromUtf8(title), QString::fromUtf8(detail), std::nullopt, {}}, nullptr));
    };
    struct Case {
        const char *name;
        QList<ChatItem> items;
        std::optional<QString> spoken;
    };
    const QList<Case> cases = {
        {"text and a change", {done("Set volume", "to 40 %"), ChatItem::text(QStringLiteral("All set."))},
         QStringLiteral("All set.")},
        {"a change alone", {ChatItem::activity(QStringLiteral("t"), QStringLiteral("system_settings")),
                            done("Set volume", "to 40 %")},
         QStringLiteral("Set volume. to 40 %.")},
        {"the last change", {done("Moved 2 files to the Trash", "3 MB"), done("Set volume", "to 40 %")},
         QStringLiteral("Set volume. to 40 %.")},
        {"an error alone", {ChatItem::error(QStringLiteral("The server is busy."))},
         QStringLiteral("The server is busy.")},
        {"a change before an error", {done("Set volume", "to 40 %"), ChatItem::error(QStringLiteral("Stopped."))},
         QStringLiteral("Set volume. to 40 %.")},
        {"nothing to say", {ChatItem::activity(QStringLiteral("t"), QStringLiteral("find_files"))}, std::nullopt},
    };
    for (const Case &c : cases) {
        Turn turn(QStringLiteral("do it"));
        for (const ChatItem &item : c.items)
            turn.appendItem(item);
        EXPECT_EQ(TurnSummary::spokenText(turn), c.spoken) << c.name;
    }
}
