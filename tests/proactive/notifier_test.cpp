// The notifier against the notifications double: questions and their answers (Approve, Skip,
// dismissed, gone, no buttons, the time-out, a locked screen), and the Undo button over a real
// undo journal and undoer whose settings restorer the test plays.
#include "app/undoer.h"
#include "app/undojournal.h"
#include "platform/fakedesktopnotifications.h"
#include "proactive/notifier.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

// Puts settings back, failing for the setting "broken".
class FakeRestorer final : public SettingRestorer
{
public:
    QCoro::Task<std::expected<void, QString>> restore(QString setting, QString value) override
    {
        restored << setting + QLatin1Char('=') + value;
        if (setting == QLatin1String("broken"))
            co_return std::unexpected(QStringLiteral("the settings file is read-only"));
        co_return {};
    }
    QStringList restored;
};

struct Rig {
    FakeDesktopNotifications notices;
    UndoJournal journal{std::nullopt};
    FakeRestorer restorer;
    Undoer undoer{journal, Undoer::Services{.settings = &restorer}};
    bool locked = false;
    std::unique_ptr<Notifier> notifier =
        std::make_unique<Notifier>(notices, journal, undoer, [this] { return locked; });
};

TEST(NotifierAsk, ApproveAnswersYesOnceAndTakesTheNoticeAway)
{
    Rig rig;
    QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Move your run to 18:00?"), QStringLiteral("It clashes."));
    ASSERT_EQ(rig.notices.withButtons.size(), 1);
    const auto &post = rig.notices.withButtons.first();
    EXPECT_EQ(post.notification.title, "Move your run to 18:00?");
    EXPECT_FALSE(post.notification.prompt.has_value());
    EXPECT_TRUE(post.requireButtons);
    ASSERT_EQ(post.buttons.size(), 2);
    EXPECT_EQ(post.buttons[0].key, "approve");
    EXPECT_EQ(post.buttons[0].label, "Approve");
    EXPECT_EQ(post.buttons[1].key, "skip");
    EXPECT_EQ(post.buttons[1].label, "Skip");
    EXPECT_EQ(rig.notifier->openQuestions(), 1);

    rig.notices.press(1, QStringLiteral("approve"));
    EXPECT_TRUE(test::await(std::move(asked)));
    EXPECT_TRUE(rig.notices.withButtons.first().closed);
    EXPECT_EQ(rig.notices.closedByApp, 1);
    EXPECT_EQ(rig.notifier->openQuestions(), 0);
}

TEST(NotifierAsk, EveryOtherEndIsNo)
{
    struct Case {
        const char *name;
        std::function<void(Rig &)> answer;
        bool locked = false;
    };
    const Case cases[] = {
        {"Skip", [](Rig &r) { r.notices.press(1, QStringLiteral("skip")); }},
        {"dismissed", [](Rig &r) { r.notices.end(1, {NoticeEvent::Kind::Dismissed, {}}); }},
        {"gone", [](Rig &r) { r.notices.end(1, {NoticeEvent::Kind::Gone, {}}); }},
        {"a button of nobody's", [](Rig &r) {
             r.notices.press(1, QStringLiteral("undo"));
             r.notices.press(1, QStringLiteral("skip"));
         }},
        {"Approve from a locked screen, then Skip", [](Rig &r) {
             r.notices.press(1, QStringLiteral("approve"));
             r.notices.press(1, QStringLiteral("skip"));
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.locked = c.locked;
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"), 20s);
        c.answer(rig);
        EXPECT_FALSE(test::await(std::move(asked)));
        // Answered then, not by the time-out.
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(rig.notifier->openQuestions(), 0);
    }
}

TEST(NotifierAsk, ApproveIsTakenOnceTheScreenIsUnlocked)
{
    Rig rig;
    rig.locked = true;
    QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"));
    rig.notices.press(1, QStringLiteral("approve"));
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.notifier->openQuestions(), 1);
    EXPECT_EQ(rig.notices.closedByApp, 0);
    rig.locked = false;
    rig.notices.press(1, QStringLiteral("approve"));
    EXPECT_TRUE(test::await(std::move(asked)));
}

TEST(NotifierAsk, ADesktopWithoutButtonsHasTheAppAsk)
{
    for (const bool approved : {true, false}) {
        SCOPED_TRACE(approved);
        Rig rig;
        rig.notices.showsButtons = false;
        QStringList asked;
        rig.notifier->askInApp([&asked, approved](QString title, QString body, std::chrono::seconds) {
            asked << title + QLatin1Char('|') + body;
            return [](bool answer) -> QCoro::Task<bool> { co_return answer; }(approved);
        });
        EXPECT_EQ(test::await(rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"))), approved);
        EXPECT_EQ(asked, QStringList{"Q|B"});
        EXPECT_EQ(rig.notifier->openQuestions(), 0);
    }
    // With no window to ask in, no at once.
    Rig rig;
    rig.notices.showsButtons = false;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(test::await(rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"))));
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(NotifierAsk, TheButtonsCarryTheLabelsAsked)
{
    Rig rig;
    QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"), 20s,
                                                {QStringLiteral("Allow"), QStringLiteral("Don't Allow")});
    ASSERT_EQ(rig.notices.withButtons.size(), 1);
    EXPECT_EQ(rig.notices.withButtons[0].buttons[0].label, "Allow");
    EXPECT_EQ(rig.notices.withButtons[0].buttons[1].label, "Don't Allow");
    rig.notices.press(1, QStringLiteral("skip"));
    EXPECT_FALSE(test::await(std::move(asked)));
}

TEST(NotifierAsk, TheTimeOutAnswersNoAndTakesTheNoticeAway)
{
    Rig rig;
    EXPECT_FALSE(test::await(rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"), 1s)));
    EXPECT_TRUE(rig.notices.withButtons.first().closed);
    EXPECT_EQ(rig.notifier->openQuestions(), 0);
    // A press that comes after changes nothing.
    rig.notices.press(1, QStringLiteral("approve"));
    EXPECT_EQ(rig.notifier->openQuestions(), 0);
}

TEST(NotifierAsk, AQuestionOutlivingTheNotifierHearsNo)
{
    Rig rig;
    QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Q"), QStringLiteral("B"));
    rig.notifier.reset();
    EXPECT_FALSE(test::await(std::move(asked)));
    rig.notices.press(1, QStringLiteral("approve"));
}

TEST(NotifierPost, PromptsAndChatsGoAsPlainNotices)
{
    Rig rig;
    const QUuid chat = QUuid::createUuid();
    rig.notifier->post(QStringLiteral("Week ahead"), QStringLiteral("Ready."), NoticePrompt("mivel:week-brief"));
    rig.notifier->post(QStringLiteral("Done"), QStringLiteral("Your chat finished."), std::nullopt, {}, chat);
    ASSERT_EQ(rig.notices.posted.size(), 2);
    EXPECT_EQ(rig.notices.posted[0].prompt->text(), "mivel:week-brief");
    EXPECT_EQ(rig.notices.posted[1].chat, chat);
    EXPECT_TRUE(rig.notices.withButtons.isEmpty());
}

// A question waiting for its answer and a reminder at its minute are heard; every other
// notice, the one with an Undo button too, arrives silently.
TEST(NotifierPost, OnlyQuestionsAndRemindersAreHeard)
{
    const QUuid entry = QUuid::createUuid();
    const struct {
        const char *name;
        std::function<DesktopNotification(Rig &)> speak;
        bool heard;
    } cases[] = {
        {"a plain notice",
         [](Rig &rig) {
             rig.notifier->post(QStringLiteral("Week ahead"), QStringLiteral("Ready."));
             return rig.notices.posted.value(0, {{}, {}});
         },
         false},
        {"a notice told to its poster",
         [](Rig &rig) {
             rig.notifier->tell(QStringLiteral("Dinner idea"), QStringLiteral("Salmon"), std::nullopt, {});
             return rig.notices.posted.value(0, {{}, {}});
         },
         false},
        {"a notice with Undo",
         [entry](Rig &rig) {
             rig.notifier->post(QStringLiteral("Done"), QStringLiteral("Moved 3 files."), std::nullopt, {entry});
             return rig.notices.withButtons.isEmpty() ? DesktopNotification({}, {})
                                                       : rig.notices.withButtons[0].notification;
         },
         false},
        {"a question",
         [](Rig &rig) {
             QCoro::Task<bool> asked = rig.notifier->ask(QStringLiteral("Send it?"), QStringLiteral("B"), 20s);
             const DesktopNotification sent = rig.notices.withButtons.isEmpty()
                                                  ? DesktopNotification({}, {})
                                                  : rig.notices.withButtons[0].notification;
             rig.notices.press(1, QStringLiteral("skip"));
             (void)test::await(std::move(asked));
             return sent;
         },
         true},
        {"a reminder at its minute",
         [](Rig &rig) {
             QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
             rig.notifier->keepScheduledIn(std::nullopt, [&now] { return now; });
             EXPECT_TRUE(rig.notifier->schedule("Check in", "Check-in is open.", now.addSecs(60), "checkin|a"));
             now = now.addSecs(60);
             rig.notifier->scheduled().showDue();
             return rig.notices.posted.value(0, {{}, {}});
         },
         true},
    };
    for (const auto &c : cases) {
        Rig rig;
        const DesktopNotification sent = c.speak(rig);
        EXPECT_FALSE(sent.title.isEmpty()) << c.name << ": nothing was posted";
        EXPECT_EQ(sent.sound, c.heard) << c.name;
    }
}

TEST(NotifierUndo, TheUndoButtonPutsBackNewestFirstAndSaysHowItWent)
{
    struct Case {
        const char *name;
        QList<QStringList> entries; // settings each entry puts back ("name=value")
        QList<int> undoneBefore;    // entries already undone
        QStringList restored;       // what the restorer was asked, in order
        QString body;
    };
    const Case cases[] = {
        {"two entries", {{"a=1"}, {"b=2"}}, {}, {"b=2", "a=1"}, "Put back how it was."},
        {"all already undone", {{"a=1"}}, {0}, {}, "That was already put back."},
        {"one fails, the walk goes on",
         {{"a=1"}, {"broken=1"}},
         {},
         {"broken=1", "a=1"},
         "Couldn't undo: the settings file is read-only."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        QList<QUuid> ids;
        for (const QStringList &settings : c.entries) {
            QList<UndoJournal::SettingRestore> restores;
            for (const QString &s : settings)
                restores.append({s.section(QLatin1Char('='), 0, 0), s.section(QLatin1Char('='), 1)});
            ids << rig.journal.recordSettings(QStringLiteral("Changed settings"), restores);
        }
        for (int i : c.undoneBefore)
            rig.journal.markUndone(ids[i]);
        rig.notifier->post(QStringLiteral("Evening set"), QStringLiteral("Dark mode on."), std::nullopt, ids);
        ASSERT_EQ(rig.notices.withButtons.size(), 1);
        ASSERT_EQ(rig.notices.withButtons[0].buttons.size(), 1);
        EXPECT_EQ(rig.notices.withButtons[0].buttons[0].key, "undo");
        EXPECT_EQ(rig.notices.withButtons[0].buttons[0].label, "Undo");
        rig.notices.press(1, QStringLiteral("undo"));
        ASSERT_TRUE(test::waitUntil([&] { return !rig.notices.posted.isEmpty(); }));
        EXPECT_EQ(rig.notices.posted.last().title, "Undone");
        EXPECT_EQ(rig.notices.posted.last().body, c.body);
        EXPECT_EQ(rig.restorer.restored, c.restored);
        // Pressed once, the notice goes: a second press does nothing.
        EXPECT_TRUE(rig.notices.withButtons[0].closed);
        rig.notices.press(1, QStringLiteral("undo"));
        QCoreApplication::processEvents();
        EXPECT_EQ(rig.notices.posted.size(), 1);
    }
}

TEST(NotifierUndo, AnEmptyListOrAnEntryNoLongerKeptSaysAlreadyPutBack)
{
    Rig rig;
    test::await(rig.notifier->undoEntries({}));
    test::await(rig.notifier->undoEntries({QUuid::createUuid()}));
    ASSERT_EQ(rig.notices.posted.size(), 2);
    EXPECT_EQ(rig.notices.posted[0].body, "That was already put back.");
    EXPECT_EQ(rig.notices.posted[1].body, "That was already put back.");
}

} // namespace

// Notices for a later minute: shown at their minute, once; one scheduled again under its
// identifier replaces the waiting one; one whose minute passed while the app was closed shows at
// the next start, late, and a damaged file loses nothing else.
TEST(NotifierSchedule, ANoticeShowsAtItsMinuteOnceAndReplacesOneWithItsName)
{
    Rig rig;
    QDateTime now = QDateTime(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
    rig.notifier->keepScheduledIn(std::nullopt, [&now] { return now; });
    ASSERT_TRUE(rig.notifier->schedule("Check in for LH 1", "Check-in is open.", now.addSecs(3600), "checkin|a"));
    ASSERT_TRUE(rig.notifier->schedule("Check in for LH 2", "Moved.", now.addSecs(7200), "checkin|a"));
    ASSERT_TRUE(rig.notifier->schedule("Check in for AZ 3", "Check-in is open.", now.addSecs(60), "checkin|b"));
    EXPECT_FALSE(rig.notifier->schedule("No time", "", QDateTime(), "checkin|c"));
    EXPECT_EQ(rig.notifier->scheduled().waiting().size(), 2);
    rig.notifier->scheduled().showDue();
    EXPECT_TRUE(rig.notices.posted.isEmpty()) << "nothing is due yet";
    now = now.addSecs(60);
    rig.notifier->scheduled().showDue();
    ASSERT_EQ(rig.notices.posted.size(), 1);
    EXPECT_EQ(rig.notices.posted[0].title, "Check in for AZ 3");
    now = now.addSecs(7200);
    rig.notifier->scheduled().showDue();
    rig.notifier->scheduled().showDue();
    ASSERT_EQ(rig.notices.posted.size(), 2) << "each shows once";
    EXPECT_EQ(rig.notices.posted[1].title, "Check in for LH 2") << "the later one replaced the first";
    EXPECT_TRUE(rig.notifier->scheduled().waiting().isEmpty());
}

TEST(NotifierSchedule, ANoticeDueWhileTheAppWasClosedShowsAtTheNextStartLateAndOnce)
{
    test::TempFolder folder;
    const QString file = folder.file("scheduled-notices.json");
    const QDateTime at(QDate(2026, 12, 20), QTime(9, 0), Qt::UTC);
    {
        Rig first;
        first.notifier->keepScheduledIn(file, [at] { return at.addSecs(-600); });
        ASSERT_TRUE(first.notifier->schedule("Check in for LH 1", "Check-in is open.", at, "checkin|a"));
        ASSERT_TRUE(first.notifier->schedule("Later", "Tomorrow.", at.addDays(1), "checkin|b"));
    }
    QFile stored(file);
    EXPECT_EQ(stored.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    Rig second;
    second.notifier->keepScheduledIn(file, [at] { return at.addSecs(3 * 3600); });
    EXPECT_TRUE(test::waitUntil([&] { return second.notices.posted.size() == 1; }));
    ASSERT_EQ(second.notices.posted.size(), 1);
    EXPECT_EQ(second.notices.posted[0].title, "Check in for LH 1");
    Rig third;
    third.notifier->keepScheduledIn(file, [at] { return at.addSecs(4 * 3600); });
    (void)test::waitUntil([] { return false; }, 200ms);
    EXPECT_TRUE(third.notices.posted.isEmpty()) << "shown once, not again at every start";
    ASSERT_EQ(third.notifier->scheduled().waiting().size(), 1);
    EXPECT_EQ(third.notifier->scheduled().waiting()[0].identifier, "checkin|b");
}
