// The history: saved chats filtered by title and answers, opened and deleted; and "What Mivel
// did": the activity log newest first, what can still be undone, the undo walk and the reload.
#include "agent/chat/chat.h"
#include "agent/chat/historyactivity.h"
#include "agent/chat/historymodel.h"
#include "agent/chat/mivanactivity.h"
#include "app/clocktext.h"
#include "app/undoer.h"
#include "chattestsupport.h"
#include "platform/trashdouble.h"
#include "support/testenv.h"
#include "tooltestsupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;
using Item = SavedChat::SavedItem;

namespace {

const QDateTime kNow(QDate(2025, 3, 14), QTime(15, 0));

SavedChat saved(const QString &title, QList<SavedChat::SavedTurn> turns = {}, int hoursAgo = 1)
{
    SavedChat chat;
    chat.id = QUuid::createUuid();
    chat.title = title;
    chat.created = kNow.addSecs(-hoursAgo * 3600 - 60);
    chat.updated = kNow.addSecs(-hoursAgo * 3600);
    chat.turns = std::move(turns);
    return chat;
}

SavedChat::SavedTurn turn(const QString &prompt, QList<Item> items)
{
    return SavedChat::SavedTurn{prompt, std::move(items), std::nullopt};
}

QStringList titles(const QList<SavedChat> &chats)
{
    QStringList list;
    for (const SavedChat &chat : chats)
        list << chat.title;
    return list;
}

ActivityEntry action(const QString &title, const QString &tool, QList<QUuid> undoIDs = {}, bool ok = true)
{
    return ActivityEntry{QUuid::createUuid(), kNow.addSecs(-600), tool, title, QStringLiteral("detail of ") + title,
                         QStringLiteral("Chat"), ok, std::move(undoIDs)};
}

QCoro::Task<std::expected<int, QString>> undoInJournal(UndoJournal *journal, QSet<QUuid> failing, QList<QUuid> *order,
                                                       QUuid id)
{
    co_await pause(std::chrono::milliseconds(5)); // as a real undo, it finishes later
    order->append(id);
    if (failing.contains(id))
        co_return std::unexpected(QStringLiteral("The Trash was emptied."));
    journal->markUndone(id);
    co_return 1;
}

struct HistoryFixture {
    ChatFixture chatFx;
    std::unique_ptr<Chat> chat = chatFx.chat(nullptr);
    std::shared_ptr<ActivityLog> log = std::make_shared<ActivityLog>(std::nullopt);
    QList<SavedChat> stored;
    QList<QUuid> removed;
    QList<QUuid> forgotten;
    QSet<QUuid> failing;
    QList<QUuid> undoOrder;
    std::optional<QUuid> otherWindowShows;

    HistoryFixture()
    {
        chatFx.undo.undoWith = [this](QUuid id) { return undoInJournal(&chatFx.journal, failing, &undoOrder, id); };
    }

    HistoryServices services()
    {
        HistoryServices s;
        s.loadChats = [this] { return stored; };
        s.deleteChat = [this](const SavedChat &chat, UndoJournal &journal) -> std::expected<QUuid, QString> {
            removed << chat.id;
            stored.removeIf([&chat](const SavedChat &c) { return c.id == chat.id; });
            return journal.recordMoves(QStringLiteral("Deleted chat"), {UndoJournal::Move{QStringLiteral("/c"), QStringLiteral("/t"), std::nullopt}});
        };
        s.showInOtherWindow = [this](const SavedChat &chat) { return otherWindowShows == chat.id; };
        s.forgetInOtherWindows = [this](const QUuid &id) { forgotten << id; };
        s.now = [] { return kNow; };
        return s;
    }

    QUuid journalEntry(const QString &title)
    {
        return chatFx.journal.recordMoves(title, {UndoJournal::Move{QStringLiteral("/a"), QStringLiteral("/b"), std::nullopt}});
    }
};

} // namespace

TEST(History, SearchFindsTitlesAndAnswersButNotPrompts)
{
    const QList<SavedChat> chats{
        saved(QStringLiteral("Trip to Rome"), {turn(QStringLiteral("flights?"), {Item{Item::Text{"Two FLIGHTS found."}}})}),
        saved(QStringLiteral("Disk space"),
              {turn(QStringLiteral("where is my invoice"),
                    {Item{Item::Error{"invoice error"}}, Item{Item::Note{"doc", "Invoice card", "invoice.pdf"}},
                     Item{Item::Text{"Your downloads hold 40 GB."}}})}),
        saved(QStringLiteral("Empty")),
    };
    struct Case {
        const char16_t *query;
        QStringList found;
    };
    const Case cases[] = {
        {u"", {"Trip to Rome", "Disk space", "Empty"}},
        {u" \t\u00a0 ", {"Trip to Rome", "Disk space", "Empty"}},
        {u"  rome\t", {"Trip to Rome"}},
        {u"flights", {"Trip to Rome"}},   // an answer, case ignored
        {u"invoice", {}},                  // prompts, errors and card notes aren't searched
        {u"40 gb", {"Disk space"}},
        {u"\nrome", {}},                   // line breaks are not trimmed
        {u"e", {"Trip to Rome", "Disk space", "Empty"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(titles(HistoryModel::filtered(chats, QString::fromUtf16(c.query))), c.found)
            << QString::fromUtf16(c.query).toStdString();
}

TEST(History, RowsSayWhenAndHowManyMessages)
{
    const QLocale english(QLocale::English);
    // as the desktop's clock shows it, in the locale's words
    const QString time = clockText(kNow.addSecs(-3600).time(), english);
    EXPECT_EQ(HistoryModel::rowSubtitle(saved("a"), kNow, english), time + QStringLiteral(" · 0 messages"));
    EXPECT_EQ(HistoryModel::rowSubtitle(saved("a", {turn("q", {})}), kNow, english), time + QStringLiteral(" · 1 message"));
    EXPECT_EQ(HistoryModel::rowSubtitle(saved("a", {turn("q", {}), turn("r", {})}, 24), kNow, english),
              QStringLiteral("Yesterday ") + clockText(kNow.addSecs(-24 * 3600).time(), english) +
                  QStringLiteral(" · 2 messages"));
}

TEST(History, EmptyTextsAndQueryFollowTheList)
{
    HistoryFixture fx;
    HistoryModel empty(fx.chat.get(), fx.log, fx.services());
    EXPECT_EQ(empty.emptyText(), QStringLiteral("No conversations yet."));

    fx.stored = {saved(QStringLiteral("Rome")), saved(QStringLiteral("Paris"))};
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(history.count(), 2);
    EXPECT_EQ(history.emptyText(), QString());
    history.setQuery(QStringLiteral("lisbon"));
    EXPECT_EQ(history.count(), 0);
    EXPECT_EQ(history.emptyText(), QStringLiteral("Nothing matches."));
    history.setQuery(QStringLiteral("par"));
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(history.data(history.index(0), HistoryModel::TitleRole).toString(), QStringLiteral("Paris"));
    EXPECT_EQ(history.data(history.index(0), HistoryModel::ChatIdRole).toString(),
              fx.stored.at(1).id.toString(QUuid::WithoutBraces));
}

// Without a loader of its own the history lists the chat's store; a chat that isn't kept lists
// nothing.
TEST(History, WithoutALoaderItListsTheChatsStore)
{
    HistoryFixture fx;
    fx.chatFx.store.chats = {saved(QStringLiteral("Lisbon"))};
    HistoryServices services = fx.services();
    services.loadChats = nullptr;
    HistoryModel history(fx.chat.get(), fx.log, services);
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(history.data(history.index(0), HistoryModel::TitleRole).toString(), QStringLiteral("Lisbon"));

    auto unkept = std::make_unique<Chat>(nullptr, fx.chatFx.journal, QString(), fx.chatFx.ports(false));
    HistoryModel none(unkept.get(), fx.log, services);
    EXPECT_EQ(none.count(), 0);
}

TEST(History, OpeningRestoresIntoThePanelUnlessAnotherWindowShowsIt)
{
    HistoryFixture fx;
    fx.stored = {saved(QStringLiteral("Rome"), {turn(QStringLiteral("flights?"), {Item{Item::Text{"Two."}}})}),
                 saved(QStringLiteral("Paris"))};
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    QSignalSpy closing(&history, &HistoryModel::closeRequested);
    const QUuid panelChat = fx.chat->chatID();

    fx.otherWindowShows = fx.stored.at(1).id;
    history.open(1);
    EXPECT_EQ(closing.size(), 1);
    EXPECT_EQ(fx.chat->chatID(), panelChat);
    EXPECT_EQ(fx.chat->turnCount(), 0);

    history.open(0);
    EXPECT_EQ(closing.size(), 2);
    EXPECT_EQ(fx.chat->chatID(), fx.stored.at(0).id);
    ASSERT_EQ(fx.chat->turnCount(), 1);
    EXPECT_EQ(fx.chat->turns().first()->prompt(), QStringLiteral("flights?"));
}

TEST(History, DeletingEmptiesEveryChatShowingIt)
{
    HistoryFixture fx;
    fx.stored = {saved(QStringLiteral("Rome"), {turn(QStringLiteral("flights?"), {Item{Item::Text{"Two."}}})}),
                 saved(QStringLiteral("Paris"))};
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    history.open(0);
    const QUuid rome = fx.stored.at(0).id;
    ASSERT_EQ(fx.chat->chatID(), rome);

    history.remove(0);
    EXPECT_EQ(fx.removed, QList<QUuid>{rome});
    EXPECT_EQ(fx.forgotten, QList<QUuid>{rome});
    EXPECT_NE(fx.chat->chatID(), rome);
    EXPECT_EQ(fx.chat->turnCount(), 0);
    EXPECT_EQ(titles(history.chats()), QStringList{"Paris"});

    // Deleting a chat the panel doesn't show leaves the panel alone.
    fx.chat->setDraft(QStringLiteral("typing"));
    history.remove(0);
    EXPECT_EQ(fx.chat->draft(), QStringLiteral("typing"));
    EXPECT_EQ(history.emptyText(), QStringLiteral("No conversations yet."));
}

// Through the real archive, Trash and undo: a deleted chat is only moved aside, and Undo
// brings it back into the list.
TEST(History, ADeletedChatGoesToTheTrashAndUndoPutsItBack)
{
    HistoryFixture fx;
    TempFolder data;
    ChatArchive archive(data.path());
    TrashDouble trash(data.file(QStringLiteral("Trash")));
    Undoer undoer(fx.chatFx.journal, Undoer::Services{&trash});
    fx.chatFx.undo.undoWith = undoThrough(undoer);
    const SavedChat rome = saved(QStringLiteral("Rome"), {turn(QStringLiteral("flights?"), {Item{Item::Text{"Two."}}})});
    ASSERT_TRUE(archive.save(rome));
    HistoryServices services = fx.services();
    services.loadChats = [&archive] { return archive.loadAll(); };
    services.deleteChat = [&](const SavedChat &chat, UndoJournal &journal) {
        return archive.moveToTrash(chat.id, QStringLiteral("Deleted chat"), trash, journal);
    };
    HistoryModel history(fx.chat.get(), fx.log, services);
    ASSERT_TRUE(history.canDelete());
    ASSERT_EQ(titles(history.chats()), QStringList{"Rome"});

    history.remove(0);
    EXPECT_TRUE(archive.loadAll().isEmpty());
    EXPECT_TRUE(history.chats().isEmpty());
    EXPECT_EQ(trash.trashed().size(), 1) << "moved aside, not deleted";
    EXPECT_EQ(history.deletedText(), QString::fromUtf8("Deleted \u201cRome\u201d"));
    ASSERT_TRUE(history.canUndoDelete());

    QSignalSpy finished(&history, &HistoryModel::undoDeleteFinished);
    history.undoDelete();
    ASSERT_TRUE(runUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(titles(history.chats()), QStringList{"Rome"});
    EXPECT_EQ(archive.loadAll().value(0).id, rome.id);
    EXPECT_EQ(history.deletedText(), QString::fromUtf8("Put back \u201cRome\u201d"));
    EXPECT_FALSE(history.canUndoDelete());
}

TEST(History, WithoutADeleteServiceNothingIsDeleted)
{
    HistoryFixture fx;
    fx.stored = {saved(QStringLiteral("Rome"))};
    HistoryServices services = fx.services();
    services.deleteChat = nullptr;
    HistoryModel history(fx.chat.get(), fx.log, services);
    EXPECT_FALSE(history.canDelete());
    history.remove(0);
    EXPECT_EQ(titles(history.chats()), QStringList{"Rome"});
    EXPECT_TRUE(fx.removed.isEmpty());
}

TEST(History, ActionsNewestFirstWithWhatCanBeUndone)
{
    HistoryFixture fx;
    const QUuid open = fx.journalEntry(QStringLiteral("Moved 1 item to the Trash"));
    const QUuid undone = fx.journalEntry(QStringLiteral("Moved 2 items to the Trash"));
    fx.chatFx.journal.markUndone(undone);
    fx.log->add(action(QStringLiteral("Volume set"), QStringLiteral("system_settings")));
    fx.log->add(action(QStringLiteral("Cleared Desktop"), QStringLiteral("trash_files"), {QUuid::createUuid(), open}));
    fx.log->add(action(QStringLiteral("Put back"), QStringLiteral("trash_files"), {undone}));
    fx.log->add(action(QStringLiteral("Outside"), QStringLiteral("external_memory_search")));
    fx.log->add(action(QStringLiteral("Outside undoable"), QStringLiteral("external_trash"), {open}));
    fx.log->add(action(QStringLiteral("Failed"), QStringLiteral("run_command"), {}, false));

    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    ActivityListModel &actions = *history.activity();
    QAbstractItemModelTester tester(&actions, QAbstractItemModelTester::FailureReportingMode::Fatal);
    actions.setActive(true);
    ASSERT_EQ(actions.count(), 6);
    struct Row {
        QString title;
        QString symbol;
        bool canUndo;
        QString trailing;
    };
    const QList<Row> expected{
        {"Failed", "exclamationmark.triangle.fill", false, "No undo"},
        {"Outside undoable", "checkmark", true, ""},
        {"Outside", "checkmark", false, ""},
        {"Put back", "trash.fill", false, "Undone"},
        {"Cleared Desktop", "trash.fill", true, ""},
        {"Volume set", "slider.horizontal.3", false, "No undo"},
    };
    for (int i = 0; i < expected.size(); ++i) {
        const QModelIndex index = actions.index(i);
        EXPECT_EQ(actions.data(index, ActivityListModel::TitleRole).toString(), expected.at(i).title);
        EXPECT_EQ(actions.data(index, ActivityListModel::SymbolRole).toString(), expected.at(i).symbol) << i;
        EXPECT_EQ(actions.data(index, ActivityListModel::CanUndoRole).toBool(), expected.at(i).canUndo) << i;
        EXPECT_EQ(actions.data(index, ActivityListModel::TrailingTextRole).toString(), expected.at(i).trailing) << i;
    }
    const QString when = MivanActivity::dayTimeLabel(kNow.addSecs(-600), kNow);
    EXPECT_EQ(actions.data(actions.index(0), ActivityListModel::SubtitleRole).toString(),
              QStringLiteral("Chat · ") + when);
    EXPECT_EQ(actions.data(actions.index(0), ActivityListModel::DetailRole).toString(), QStringLiteral("detail of Failed"));
}

TEST(History, SymbolsMatchWholeToolNames)
{
    const std::pair<const char *, const char *> table[] = {
        {"system_settings", "slider.horizontal.3"}, {"trash_files", "trash.fill"},
        {"run_mode", "switch.2"},                   {"run_command", "terminal.fill"},
        {"run_shortcut", "square.stack.3d.up.fill"}, {"create_automation", "bolt.fill"},
        {"change_automation", "bolt.fill"},         {"delete_automation", "bolt.fill"},
        {"rename_files", "doc.fill"},               {"organize_folder", "doc.fill"},
        {"write_file", "doc.fill"},                 {"mail_draft", "envelope.fill"},
        {"message_draft", "envelope.fill"},         {"create_event", "calendar"},
        {"create_reminder", "calendar"},            {"trash_files_now", "checkmark"},
        {"Trash_files", "checkmark"},               {"", "checkmark"},
    };
    for (const auto &[tool, symbol] : table)
        EXPECT_EQ(ActivityListModel::symbolFor(QString::fromLatin1(tool)), QString::fromLatin1(symbol)) << tool;
}

TEST(History, UndoWalksBackThroughEveryIdAndSaysWhatHappened)
{
    HistoryFixture fx;
    const QUuid first = fx.journalEntry(QStringLiteral("first"));
    const QUuid second = fx.journalEntry(QStringLiteral("second"));
    const QUuid gone = QUuid::createUuid();
    fx.log->add(action(QStringLiteral("Cleared Desktop"), QStringLiteral("trash_files"), {first, gone, second}));
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    ActivityListModel &actions = *history.activity();
    actions.setActive(true);
    QSignalSpy finished(&actions, &ActivityListModel::undoFinished);

    // The later one fails, the earlier one is still put back, and the failure is what shows.
    fx.failing = {second};
    actions.undo(0);
    actions.undo(0); // a second click while the walk runs does nothing
    ASSERT_TRUE(runUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(fx.undoOrder, (QList<QUuid>{second, first}));
    EXPECT_EQ(actions.message(), QStringLiteral("The Trash was emptied."));
    EXPECT_TRUE(actions.failed()) << "drawn as an error";
    EXPECT_TRUE(fx.chatFx.journal.entry(first)->undone);
    EXPECT_TRUE(actions.data(actions.index(0), ActivityListModel::CanUndoRole).toBool());

    // Again, with nothing failing: only what is left is undone.
    fx.failing.clear();
    actions.undo(0);
    ASSERT_TRUE(runUntil([&] { return finished.size() == 2; }));
    EXPECT_EQ(fx.undoOrder, (QList<QUuid>{second, first, second}));
    EXPECT_EQ(actions.message(), QStringLiteral("Put back: Cleared Desktop."));
    EXPECT_FALSE(actions.failed());
    EXPECT_FALSE(actions.data(actions.index(0), ActivityListModel::CanUndoRole).toBool());
    EXPECT_EQ(actions.data(actions.index(0), ActivityListModel::TrailingTextRole).toString(), QStringLiteral("Undone"));

    // Switching away and back starts without a message.
    actions.setActive(false);
    actions.setActive(true);
    EXPECT_EQ(actions.message(), QString());
}

TEST(History, TheActionListFollowsTheLogWhileShown)
{
    HistoryFixture fx;
    fx.log->add(action(QStringLiteral("Older"), QStringLiteral("write_file")));
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    ActivityListModel &actions = *history.activity();
    QAbstractItemModelTester tester(&actions, QAbstractItemModelTester::FailureReportingMode::Fatal);
    actions.setActive(true);
    ASSERT_EQ(actions.count(), 1);
    QSignalSpy inserted(&actions, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&actions, &QAbstractItemModel::modelReset);

    fx.log->add(action(QStringLiteral("Newer"), QStringLiteral("write_file")));
    ASSERT_TRUE(runUntil([&] { return actions.count() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(actions.data(actions.index(0), ActivityListModel::TitleRole).toString(), QStringLiteral("Newer"));
    // The new row went in on top; the rows shown stayed.
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(reset.size(), 0);

    actions.setActive(false);
    fx.log->add(action(QStringLiteral("Unseen"), QStringLiteral("write_file")));
    QTest::qWait(ActivityListModel::kReloadMilliseconds + 500);
    EXPECT_EQ(actions.count(), 2);
}

TEST(History, AFullLogDropsItsOldestRowAsANewOneArrives)
{
    HistoryFixture fx;
    for (qsizetype i = 0; i < ActivityLog::kMaxEntries; ++i)
        fx.log->add(action(QStringLiteral("Action %1").arg(i), QStringLiteral("write_file")));
    HistoryModel history(fx.chat.get(), fx.log, fx.services());
    ActivityListModel &actions = *history.activity();
    QAbstractItemModelTester tester(&actions, QAbstractItemModelTester::FailureReportingMode::Fatal);
    actions.setActive(true);
    ASSERT_EQ(actions.count(), ActivityLog::kMaxEntries);
    QSignalSpy inserted(&actions, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&actions, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&actions, &QAbstractItemModel::modelReset);

    fx.log->add(action(QStringLiteral("Newest"), QStringLiteral("write_file")));
    actions.reload();
    EXPECT_EQ(actions.count(), ActivityLog::kMaxEntries);
    EXPECT_EQ(actions.data(actions.index(0), ActivityListModel::TitleRole).toString(), QStringLiteral("Newest"));
    EXPECT_EQ(actions.data(actions.index(int(ActivityLog::kMaxEntries - 1)), ActivityListModel::TitleRole).toString(),
              QStringLiteral("Action 1"));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(reset.size(), 0);
}
