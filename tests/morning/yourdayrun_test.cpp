// Running a pick of your day through the real tool registry: its steps strictly in order, a
// failing step stopping the run (the later ones not run, what the earlier ones recorded taken
// back, the row saying "Couldn't: …"), a step that must be asked put to the user in the row every
// time even though the press approves ordinary ones, the pick recorded done (in the outcome file,
// read by jq) only when every step went through, its Undo, the shut-down answering open
// questions no, and the "Remind me" step the bill and return builders give.
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "morning/yourday.h"
#include "morning/yourdayrun.h"
#include "support/coro.h"
#include "../agent/tooltestsupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::morning;
using namespace mivel::test;

namespace {

const QTimeZone kZone("Europe/Berlin");

QDateTime at(int day, int h, int m = 0)
{
    return QDateTime(QDate(2026, 3, 20).addDays(day), QTime(h, m), kZone);
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

QJsonObject argumentsOf(const LifeSuggestion::Step &step)
{
    return QJsonDocument::fromJson(step.arguments.toUtf8()).object();
}

// Tools that record what ran, in order; one records an undo entry, one fails, one must be asked.
struct Tools {
    QStringList order;
    std::shared_ptr<ScriptedTool> note, broken, secret, reminder;
    UndoJournal journal{std::nullopt};
    QList<QUuid> undone;
    std::optional<QString> undoFails;
    QString brokenWhy = QStringLiteral("No player is running");

    Tools()
    {
        note = std::make_shared<ScriptedTool>(QStringLiteral("remember"), Risk::Safe);
        note->work = [this](const ToolArguments &args, ToolContext &context) -> std::expected<ToolReply, ToolError> {
            order << QStringLiteral("note ") + args.value(QLatin1String("text")).toString();
            context.madeUndoEntry(context.journal().recordGroup(QStringLiteral("Remembered"), {}));
            return ToolReply{QStringLiteral("ok"), false};
        };
        broken = std::make_shared<ScriptedTool>(QStringLiteral("music"), Risk::Safe);
        broken->work = [this](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
            order << QStringLiteral("broken");
            return std::unexpected(ToolError{brokenWhy});
        };
        secret = std::make_shared<ScriptedTool>(QStringLiteral("run_command"), Risk::Dangerous);
        secret->asks = askWithTitle(QStringLiteral("Run a command?"));
        secret->work = [this](const ToolArguments &, ToolContext &) -> std::expected<ToolReply, ToolError> {
            order << QStringLiteral("command");
            return ToolReply{QStringLiteral("ok"), false};
        };
        // The builders' step, as a tool that asks first (approved by the press) and, like the
        // calendar's first use, must ask the user once more.
        reminder = std::make_shared<ScriptedTool>(QStringLiteral("create_reminder"), Risk::Change);
        reminder->asks = askWithTitle(QStringLiteral("Add the reminder?"));
        reminder->work = [this](const ToolArguments &args, ToolContext &context) -> std::expected<ToolReply, ToolError> {
            order << QStringLiteral("reminder ") + args.value(QLatin1String("title")).toString();
            context.madeUndoEntry(context.journal().recordGroup(QStringLiteral("Reminder"), {}));
            return ToolReply{QStringLiteral("ok"), false};
        };
    }

    ToolRegistry registry() const { return ToolRegistry({note, broken, secret, reminder}, ToolRegistry::Connection::Local); }

    std::function<QCoro::Task<std::optional<QString>>(QUuid)> undo()
    {
        return [this](QUuid id) -> QCoro::Task<std::optional<QString>> {
            undone << id;
            co_return undoFails;
        };
    }
};

QCoro::Task<bool> answerWith(bool yes, QStringList *asked, ConfirmRequest request)
{
    *asked << request.title;
    co_return yes;
}

LifeSuggestion pick(QList<LifeSuggestion::Step> steps)
{
    LifeSuggestion s;
    s.key = QStringLiteral("test:1");
    s.kind = QStringLiteral("test");
    s.title = QStringLiteral("Get ready");
    s.actions = std::move(steps);
    s.actionLabel = QStringLiteral("Do it");
    return s;
}

const LifeSuggestion::Step kNoteA{QStringLiteral("remember"), QStringLiteral(R"({"text":"a"})")};
const LifeSuggestion::Step kNoteB{QStringLiteral("remember"), QStringLiteral(R"({"text":"b"})")};
const LifeSuggestion::Step kBroken{QStringLiteral("music"), QStringLiteral(R"({"action":"pause"})")};
const LifeSuggestion::Step kCommand{QStringLiteral("run_command"), QStringLiteral(R"({"command":"true"})")};

} // namespace

TEST(YourDayRun, StepsRunInOrderAndTheirUndoIsOneGroup)
{
    Tools t;
    QStringList asked;
    PickRunParts parts{t.registry(), &t.journal, [&](ConfirmRequest r) { return answerWith(true, &asked, std::move(r)); },
                       t.undo(), {}, {}};
    QList<int> told;
    parts.progress = [&](int i, const QString &) { told << i; };
    const PickRun run = await(runPick(pick({kNoteA, kNoteB}), parts));
    EXPECT_EQ(t.order, (QStringList{QStringLiteral("note a"), QStringLiteral("note b")}));
    EXPECT_EQ(told, (QList<int>{0, 1}));
    EXPECT_FALSE(run.failed);
    EXPECT_TRUE(asked.isEmpty()) << "nothing there had to be asked";
    ASSERT_TRUE(run.undo);
    const auto group = t.journal.entry(*run.undo);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->title, QStringLiteral("Get ready"));
    EXPECT_EQ(group->children.value_or(QList<QUuid>{}).size(), 2);
    EXPECT_TRUE(t.undone.isEmpty());
}

TEST(YourDayRun, AFailingStepStopsTheRunAndWhatCameBeforeIsTakenBack)
{
    Tools t;
    PickRunParts parts{t.registry(), &t.journal, {}, t.undo(), {}, {}};
    const PickRun run = await(runPick(pick({kNoteA, kBroken, kNoteB}), parts));
    EXPECT_EQ(t.order, (QStringList{QStringLiteral("note a"), QStringLiteral("broken")})) << "the third step never ran";
    ASSERT_TRUE(run.failed);
    EXPECT_EQ(*run.failed, QStringLiteral("Pause music (No player is running)"));
    EXPECT_EQ(run.notRun, QStringList{QStringLiteral("Remember")});
    ASSERT_EQ(t.undone.size(), 1) << "the first step's entry is taken back";
    const auto group = t.journal.entry(t.undone.first());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.value_or(QList<QUuid>{}).size(), 1);
    EXPECT_TRUE(run.rolledBack);
    EXPECT_FALSE(run.undo);
    EXPECT_EQ(pickProblem(run), QStringLiteral("Couldn't: Pause music (No player is running). What it did before that "
                                               "was undone. Not run: Remember."));

    // A taking back that fails leaves the entry to undo by hand, and says what stayed.
    t.undoFails = QStringLiteral("the note is still there");
    const PickRun stuck = await(runPick(pick({kNoteA, kBroken}), parts));
    EXPECT_FALSE(stuck.rolledBack);
    ASSERT_TRUE(stuck.undo);
    EXPECT_EQ(pickProblem(stuck), QStringLiteral("Couldn't: Pause music (No player is running). What it did before that "
                                                 "is still there: the note is still there."));
}

TEST(YourDayRun, WhyAStepFailedIsShortEnoughForTheRow)
{
    const QString words = QStringLiteral("word ").repeated(40);
    const struct {
        QString error;
        QString failed;
    } cases[] = {
        {QStringLiteral("No player is running."), QStringLiteral("Pause music (No player is running)")},
        {QStringLiteral("No player\n   is running"), QStringLiteral("Pause music (No player is running)")},
        // Cut after the last whole sentence that fits.
        {QStringLiteral("Mivel didn't get access to Reminders, so nothing was read or changed. Mivel asks again next "
                        "time; to stop it asking, turn off the switch in Settings."),
         QStringLiteral("Pause music (Mivel didn't get access to Reminders, so nothing was read or changed)")},
        // Without a sentence to end on, after a whole word.
        {words, QStringLiteral("Pause music (") + words.left(119) + QStringLiteral("…)")},
    };
    for (const auto &c : cases) {
        Tools t;
        t.brokenWhy = c.error;
        const PickRun run = await(runPick(pick({kBroken}), {t.registry(), &t.journal, {}, t.undo(), {}, {}}));
        ASSERT_TRUE(run.failed);
        EXPECT_EQ(*run.failed, c.failed);
        EXPECT_LE(run.failed->size(), QStringLiteral("Pause music ()").size() + 121);
    }
}

TEST(YourDayRun, WhatMustBeAskedIsAskedEveryTimeAndANoStops)
{
    Tools t;
    QStringList asked;
    bool yes = false;
    PickRunParts parts{t.registry(), &t.journal, [&](ConfirmRequest r) { return answerWith(yes, &asked, std::move(r)); },
                       t.undo(), {}, {}};
    const PickRun declined = await(runPick(pick({kCommand, kNoteA}), parts));
    EXPECT_EQ(asked, QStringList{QStringLiteral("Run a command?")});
    EXPECT_TRUE(t.order.isEmpty()) << "declined: neither it nor the step after it ran";
    ASSERT_TRUE(declined.failed);
    EXPECT_EQ(*declined.failed, QStringLiteral("Run command (you didn't allow it)")) << "said as the user's answer";

    yes = true;
    EXPECT_FALSE(await(runPick(pick({kCommand}), parts)).failed);
    EXPECT_FALSE(await(runPick(pick({kCommand}), parts)).failed);
    EXPECT_EQ(asked.size(), 3) << "a yes is not remembered: each run asks again";
    EXPECT_EQ(t.order, (QStringList{QStringLiteral("command"), QStringLiteral("command")}));

    // Without anyone to ask, it is a no.
    parts.ask = {};
    EXPECT_TRUE(await(runPick(pick({kCommand}), parts)).failed);
    EXPECT_EQ(t.secret->runs, 2);
}

namespace {

// Your day over a bill due tomorrow, whose "Remind me" runs the scripted create_reminder.
struct Day {
    QTemporaryDir dir;
    SettingsStore settings{dir.path(), QStringLiteral("test")};
    Outcomes outcomes{dir.filePath(QStringLiteral("outcomes.json"))};
    QDateTime now = at(0, 8);
    Tools tools;
    DayInput input{now, {}, {}, {}, 0};
    YourDayModel model{{&settings, &outcomes,
                        [this](QDateTime when) {
                            DayInput in = input;
                            in.now = when;
                            return in;
                        },
                        [this] { return now; }}};

    Day()
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QStringLiteral("Stadtwerke");
        b.due = at(1, 12);
        b.amount = 42.5;
        b.currency = QStringLiteral("€");
        input.bills = {b};
        model.refreshAt(now, true);
        model.useRunner({tools.registry(), &tools.journal, tools.undo()});
    }
    QString key() const { return model.day().items.value(0).key; }
    QVariantMap row() const { return model.items().value(0).toMap(); }
    QString jq(const char *filter)
    {
        QProcess p;
        p.start(QStringLiteral("jq"), {QStringLiteral("-c"), QString::fromLatin1(filter), dir.filePath(QStringLiteral("outcomes.json"))});
        p.waitForFinished();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
};

} // namespace

TEST(YourDayRow, RemindMeAsksInTheRowThenRecordsDoneAndOffersUndo)
{
    Day d;
    d.tools.reminder->mustAsk = [](const ToolArguments &) { return std::optional<QString>(QStringLiteral("first use of your reminders")); };
    ASSERT_FALSE(d.key().isEmpty());
    EXPECT_EQ(d.row().value(QStringLiteral("action")).toString(), QStringLiteral("Remind me"));
    EXPECT_FALSE(d.model.run(QStringLiteral("bill:unknown")));

    ASSERT_TRUE(d.model.run(d.key()));
    settle();
    EXPECT_FALSE(d.model.run(d.key())) << "one run at a time";
    EXPECT_FALSE(d.model.choose(d.key(), QStringLiteral("skipped"))) << "no answer from the menu while its steps run";
    QVariantMap row = d.row();
    EXPECT_TRUE(row.value(QStringLiteral("running")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("progress")).toString(), QStringLiteral("Add the reminder “Pay Stadtwerke”…"));
    EXPECT_EQ(row.value(QStringLiteral("question")).toMap().value(QStringLiteral("title")).toString(),
              QStringLiteral("Add the reminder?")) << "the must-ask step waits for the user in the row";
    EXPECT_TRUE(d.tools.order.isEmpty());
    EXPECT_TRUE(d.outcomes.entries().isEmpty());

    d.model.answerQuestion(d.key(), true);
    settle();
    EXPECT_EQ(d.tools.order, QStringList{QStringLiteral("reminder Pay Stadtwerke")});
    row = d.row();
    EXPECT_FALSE(row.value(QStringLiteral("running")).toBool());
    EXPECT_TRUE(row.value(QStringLiteral("question")).toMap().isEmpty());
    EXPECT_TRUE(row.value(QStringLiteral("done")).toBool()) << "recorded done, and the day picked again keeps it";
    EXPECT_TRUE(row.value(QStringLiteral("undoable")).toBool());
    EXPECT_EQ(d.jq("[.entries[] | [.key[0:5], .kind, .choice]]"), QStringLiteral("[[\"bill:\",\"bill\",\"done\"]]"));

    d.model.undoRun(d.key());
    settle();
    ASSERT_EQ(d.tools.undone.size(), 1);
    row = d.row();
    EXPECT_FALSE(row.value(QStringLiteral("done")).toBool()) << "taken back: the row is open again";
    EXPECT_FALSE(row.value(QStringLiteral("undoable")).toBool());
    EXPECT_EQ(d.jq("[.entries[] | .choice]"), QStringLiteral("[\"wouldDo\"]"));

    // Asked again on the next run, and a "Don't" records nothing.
    ASSERT_TRUE(d.model.run(d.key()));
    settle();
    d.model.answerQuestion(d.key(), false);
    settle();
    row = d.row();
    EXPECT_EQ(row.value(QStringLiteral("problem")).toString(),
              QStringLiteral("Couldn't: Add the reminder “Pay Stadtwerke” (you didn't allow it)."));
    EXPECT_FALSE(row.value(QStringLiteral("done")).toBool());
    EXPECT_EQ(d.jq("[.entries[] | .choice]"), QStringLiteral("[\"wouldDo\"]"));
    EXPECT_EQ(d.tools.order.size(), 1);
}

TEST(YourDayRow, AFailedUndoSaysSoAndTheShutDownAnswersNo)
{
    Day d;
    ASSERT_TRUE(d.model.run(d.key()));
    settle();
    ASSERT_TRUE(d.row().value(QStringLiteral("done")).toBool()) << "an ordinary request is the press's to approve";
    d.tools.undoFails = QStringLiteral("The reminder was already gone.");
    d.model.undoRun(d.key());
    settle();
    EXPECT_EQ(d.row().value(QStringLiteral("problem")).toString(), QStringLiteral("Couldn't undo it: The reminder was already gone."));
    EXPECT_TRUE(d.row().value(QStringLiteral("done")).toBool());
    EXPECT_TRUE(d.row().value(QStringLiteral("undoable")).toBool()) << "still there to try again";

    // A question open at the shut-down is a no, and nothing else starts.
    Day e;
    e.tools.reminder->mustAsk = [](const ToolArguments &) { return std::optional<QString>(QStringLiteral("asked")); };
    ASSERT_TRUE(e.model.run(e.key()));
    settle();
    ASSERT_FALSE(e.row().value(QStringLiteral("question")).toMap().isEmpty());
    e.model.shutDown();
    settle();
    EXPECT_TRUE(e.tools.order.isEmpty());
    EXPECT_FALSE(e.row().value(QStringLiteral("running")).toBool());
    EXPECT_TRUE(e.outcomes.entries().isEmpty());
    EXPECT_FALSE(e.model.run(e.key()));
}

TEST(YourDayBuilders, RemindMeAtNineOnTheDayWhileThatIsAhead)
{
    auto bill = [](QDateTime due) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QStringLiteral("Acme <b>Energy</b>");
        b.due = due;
        return b;
    };
    auto returned = [](int returnDays) {
        Order o;
        o.merchant = QStringLiteral("Zalando");
        o.status = Order::Status::Delivered;
        o.delivered = at(-28, 10);
        o.returnDays = returnDays;
        o.mightReturn = true;
        return o;
    };
    const struct {
        QDateTime now;
        std::optional<Bill> bill;
        std::optional<Order> order;
        const char *title;
        const char *due; // empty: no due time
    } cases[] = {
        {at(0, 8), bill(at(1, 18)), {}, "Pay Acme <b>Energy</b>", "2026-03-21T09:00:00"},
        {at(0, 8), bill(at(0, 18)), {}, "Pay Acme <b>Energy</b>", "2026-03-20T09:00:00"},
        {at(0, 10), bill(at(0, 18)), {}, "Pay Acme <b>Energy</b>", ""},              // 9:00 today has passed
        {at(0, 8), {}, returned(30), "Send back the Zalando order", "2026-03-21T09:00:00"}, // closes the 22nd: the day before
        {at(0, 8), {}, returned(29), "Send back the Zalando order", "2026-03-20T09:00:00"},
        {at(0, 10), {}, returned(29), "Send back the Zalando order", "2026-03-21T09:00:00"}, // closes the 21st: its last day
        {at(1, 10), {}, returned(29), "Send back the Zalando order", ""},
    };
    for (const auto &c : cases) {
        DayInput in{c.now, {}, {}, {}, 0};
        if (c.bill)
            in.bills = {*c.bill};
        if (c.order)
            in.returns = {*c.order};
        const QList<LifeSuggestion> all = dayCandidates(in);
        ASSERT_EQ(all.size(), 1) << c.title;
        const LifeSuggestion &s = all.first();
        EXPECT_EQ(s.actionLabel, std::optional<QString>(QStringLiteral("Remind me")));
        ASSERT_EQ(s.actions.size(), 1);
        EXPECT_EQ(s.actions.first().tool, QStringLiteral("create_reminder"));
        const QJsonObject args = argumentsOf(s.actions.first());
        EXPECT_EQ(args.value(QLatin1String("title")).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(args.value(QLatin1String("due")).toString(), QString::fromLatin1(c.due)) << c.title << ' ' << c.due;
    }
}
