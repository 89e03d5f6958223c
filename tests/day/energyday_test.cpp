// The energy planner: the model's values by hand, the readiness read as recovery and sleep debt,
// which blocks are focus (a cached reading, the titles kept in place in any case, the calendar's
// own facts matched by the exact UID), and the plan's rules: the working window, the blocks too
// soon or too short or long to move, a block already in its best slot, two blocks wanting one
// slot, a new focus block of 90 or 60 minutes or none, the dip never before noon; and the kept
// plan made again only when its inputs change.
#include "app/settingsstore.h"
#include "day/energyday.h"

#include "support/testenv.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kZone("Europe/Berlin");
const QDate kDay(2026, 3, 10);

QDateTime at(int h, int m = 0)
{
    return QDateTime(kDay, QTime(h, m), kZone);
}

EnergyDay::Block block(const QString &id, QDateTime start, qint64 minutes, bool focus = true, bool busy = true)
{
    return EnergyDay::Block{id, id, id, start, start.addSecs(minutes * 60), QStringLiteral("#336699"), focus, busy};
}

TEST(EnergyModel, GivesTheWorkedValues)
{
    const struct {
        double hour;
        std::optional<double> recovery;
        double debt;
        double expected;
        double places;
    } cases[] = {
        {10.5, 100, 0, 0.9495, 4}, {10.5, std::nullopt, 0, 0.7696, 4}, {14.3, 100, 0, 0.2883, 4},
        {14.3, 100, 3, 0.0383, 4}, {23, 100, 0, 0.05, 2},              {23.75, std::nullopt, 2, 0.05, 2},
        {23, -20, 6, 0.05, 2},
    };
    for (const auto &c : cases) {
        const double scale = std::pow(10, c.places);
        EXPECT_EQ(std::round(EnergyDay::energy(c.hour, c.recovery, c.debt) * scale) / scale, c.expected) << c.hour;
    }
    // Seconds are left out; the wall clock is the zone's.
    EXPECT_EQ(EnergyDay::energyAt(at(10, 30).addSecs(59), {100, 0}, kZone), EnergyDay::energy(10.5, 100, 0));
}

TEST(EnergyModel, ReadsTheReadinessAsRecoveryAndSleepDebt)
{
    const struct {
        std::optional<double> recovery;
        std::optional<int> score;
        std::optional<double> sleep;
        std::optional<double> usual;
        std::optional<double> expectedRecovery;
        double expectedDebt;
    } cases[] = {
        {0.65, std::nullopt, std::nullopt, std::nullopt, 65, 0},
        {1, std::nullopt, std::nullopt, std::nullopt, 100, 0},
        {std::nullopt, 72, std::nullopt, std::nullopt, 72, 0},
        {80, std::nullopt, 6, 7.5, 80, 1.5},
        {80, std::nullopt, 8, 7.5, 80, 0},
        {std::nullopt, std::nullopt, std::nullopt, 7.5, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        health::Readiness r;
        r.recovery = c.recovery;
        r.score = c.score;
        r.sleep = c.sleep;
        r.usualSleep = c.usual;
        const EnergyDay::Inputs in = EnergyDay::inputs(r);
        EXPECT_EQ(in.recovery, c.expectedRecovery);
        EXPECT_DOUBLE_EQ(in.sleepDebt, c.expectedDebt);
    }
}

TEST(EnergyBlocks, AreFocusOnlyWithAReadingNotKeptInPlaceAndTheSameCalendarOccurrence)
{
    brief::Event deep;
    deep.id = QStringLiteral("abc1773133200");
    deep.uid = QStringLiteral("abc");
    deep.title = QStringLiteral("Deep work");
    deep.start = at(15);
    deep.end = at(16);
    brief::Event allDay = deep;
    allDay.allDay = true;
    const EnergyDay::FocusReading reading = [](const QString &title) -> std::optional<bool> {
        if (title == QLatin1String("Deep work"))
            return true;
        if (title == QLatin1String("Standup"))
            return false;
        return std::nullopt;
    };
    // An all-day event is never a block.
    EXPECT_EQ(EnergyDay::blocks({allDay}, reading, {}, {}).size(), 0);
    const struct {
        const char *name;
        QString title;
        QStringList notFocus;
        QList<EnergyDay::CalendarFacts> facts;
        bool focus;
    } cases[] = {
        {"read as focus", QStringLiteral("Deep work"), {}, {}, true},
        {"read as not focus", QStringLiteral("Standup"), {}, {}, false},
        {"no reading", QStringLiteral("Lunch"), {}, {}, false},
        {"kept in place, another case", QStringLiteral("Deep work"), {QStringLiteral("deep work")}, {}, false},
        {"the calendar's own, alone and writable", QStringLiteral("Deep work"), {},
         {{QStringLiteral("abc"), at(15), false, true, false}}, true},
        {"with attendees", QStringLiteral("Deep work"), {}, {{QStringLiteral("abc"), at(15), true, true, false}}, false},
        {"read-only calendar", QStringLiteral("Deep work"), {}, {{QStringLiteral("abc"), at(15), false, false, false}}, false},
        // A UID that this one's begins with is another event, however its start lies.
        {"a UID that prefixes it", QStringLiteral("Deep work"), {}, {{QStringLiteral("ab"), at(15), false, true, false}}, false},
        {"another start", QStringLiteral("Deep work"), {}, {{QStringLiteral("abc"), at(15, 1), false, true, false}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        brief::Event e = deep;
        e.title = c.title;
        const QList<EnergyDay::Block> made = EnergyDay::blocks({e}, reading, c.notFocus, c.facts);
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0].focus, c.focus);
        EXPECT_EQ(made[0].uid, QStringLiteral("abc"));
    }
    // Kept in place once, in the settings, in lower case.
    test::TempFolder folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    EnergyDay::markNotFocus(settings, QStringLiteral("Deep Work"));
    EnergyDay::markNotFocus(settings, QStringLiteral("DEEP WORK"));
    EXPECT_EQ(EnergyDay::notFocus(settings), QStringList{QStringLiteral("deep work")});
    settings.setValue(QString::fromLatin1(kNotFocusKey), 5);
    EXPECT_TRUE(EnergyDay::notFocus(settings).isEmpty());
}

TEST(EnergyPlan, MovesFocusBlocksByItsRules)
{
    const QDateTime morning = at(7);
    const EnergyDay::Inputs in{100, 0};
    // No working window: nothing, focus blocks or not.
    EXPECT_EQ(EnergyDay::plan({block("a", at(15), 60)}, morning, 18, 9, in, kZone), EnergyDay::Plan{});
    EXPECT_EQ(EnergyDay::plan({block("a", at(15), 60)}, morning, 9, 9, in, kZone), EnergyDay::Plan{});

    // A block in the dip moves to the morning's best hour, never before the start plus ten minutes.
    const EnergyDay::Plan moved = EnergyDay::plan({block("a", at(14), 60)}, morning, 9, 18, in, kZone);
    ASSERT_EQ(moved.moves.size(), 1);
    EXPECT_EQ(moved.moves[0].from, at(14));
    EXPECT_GE(moved.moves[0].to, at(9, 15));
    EXPECT_LE(moved.moves[0].to.secsTo(at(10, 30)), 3600);
    EXPECT_GE(moved.moves[0].after - moved.moves[0].before, EnergyDay::kMoveGain);
    EXPECT_FALSE(moved.alreadyGood);
    EXPECT_FALSE(moved.newFocus);
    // The block already in that slot stays where it is.
    const EnergyDay::Plan stays = EnergyDay::plan({block("a", moved.moves[0].to, 60)}, morning, 9, 18, in, kZone);
    EXPECT_TRUE(stays.moves.isEmpty());
    EXPECT_TRUE(stays.alreadyGood);

    // Ten minutes or less away: not moved but a candidate, so no new block is offered.
    const EnergyDay::Plan soon = EnergyDay::plan({block("a", at(14, 10), 60)}, at(14), 9, 18, in, kZone);
    EXPECT_TRUE(soon.moves.isEmpty());
    EXPECT_TRUE(soon.alreadyGood);
    EXPECT_FALSE(soon.newFocus);

    // 14 minutes and 4 h 01 are not candidates (a new block is offered); 15 minutes and 4 h are.
    const struct {
        qint64 minutes;
        bool candidate;
    } lengths[] = {{14, false}, {241, false}, {15, true}, {240, true}};
    for (const auto &l : lengths) {
        SCOPED_TRACE(l.minutes);
        const EnergyDay::Plan p = EnergyDay::plan({block("a", at(13), l.minutes)}, morning, 9, 18, in, kZone);
        EXPECT_EQ(p.alreadyGood || !p.moves.isEmpty(), l.candidate);
        EXPECT_EQ(bool(p.newFocus), !l.candidate);
    }

    // Two blocks wanting the morning: the lower one first takes it; the other goes elsewhere,
    // never over it; the moves by their old start.
    const EnergyDay::Plan two = EnergyDay::plan({block("late", at(16), 60), block("dip", at(14), 60)}, morning, 9, 18, in, kZone);
    ASSERT_EQ(two.moves.size(), 2);
    EXPECT_EQ(two.moves[0].id, QStringLiteral("dip"));
    EXPECT_EQ(two.moves[0].to, moved.moves[0].to);
    EXPECT_TRUE(two.moves[1].to.secsTo(two.moves[0].to) >= 3600 || two.moves[0].to.secsTo(two.moves[1].to) >= 3600);

    // A busy meeting blocks a slot; the same not busy doesn't.
    const QDateTime best = moved.moves[0].to;
    const EnergyDay::Plan around =
        EnergyDay::plan({block("a", at(14), 60), block("meeting", best, 60, false, true)}, morning, 9, 18, in, kZone);
    ASSERT_EQ(around.moves.size(), 1);
    EXPECT_NE(around.moves[0].to, best);
    const EnergyDay::Plan free =
        EnergyDay::plan({block("a", at(14), 60), block("meeting", best, 60, false, false)}, morning, 9, 18, in, kZone);
    ASSERT_EQ(free.moves.size(), 1);
    EXPECT_EQ(free.moves[0].to, best);
}

TEST(EnergyPlan, OffersANewFocusBlockOfNinetyOrSixtyMinutesOrNone)
{
    const EnergyDay::Inputs in{100, 0};
    const QDateTime morning = at(7);
    // A free morning: 90 minutes.
    const EnergyDay::Plan open = EnergyDay::plan({}, morning, 9, 18, in, kZone);
    ASSERT_TRUE(open.newFocus);
    EXPECT_EQ(open.newFocus->seconds(), 5400);
    // Only an hour free in the good part of the day: 60 minutes, inside it.
    const EnergyDay::Plan hour = EnergyDay::plan(
        {block("m1", at(9), 60, false), block("m2", at(11), 420, false)}, morning, 9, 18, in, kZone);
    ASSERT_TRUE(hour.newFocus);
    EXPECT_EQ(hour.newFocus->seconds(), 3600);
    EXPECT_EQ(hour.newFocus->start, at(10));
    // Only the dip free: none.
    const EnergyDay::Plan none = EnergyDay::plan({block("m", at(9), 300, false), block("n", at(15, 30), 150, false)},
                                                 morning, 9, 18, in, kZone);
    EXPECT_FALSE(none.newFocus);
    EXPECT_FALSE(none.alreadyGood);
    // The dip lies after noon; a day ending at noon has none; the best stretch holds 10:30.
    ASSERT_TRUE(open.dip);
    EXPECT_GE(open.dip->start.toTimeZone(kZone).time().hour(), 12);
    ASSERT_TRUE(open.best);
    EXPECT_TRUE(open.best->start <= at(10, 30) && at(10, 30) < open.best->end);
    EXPECT_FALSE(EnergyDay::plan({}, morning, 8, 12, in, kZone).dip);
}

TEST(EnergyPlanner, MakesThePlanAgainOnlyWhenItsInputsChange)
{
    EnergyPlanner planner;
    const EnergyDay::Inputs in{100, 0};
    QList<EnergyDay::Block> blocks{block("a", at(14), 60)};
    const EnergyDay::Plan first = planner.plan(blocks, at(7), 9, 18, in, kZone);
    (void)planner.plan(blocks, at(7, 1), 9, 18, in, kZone); // the same earliest slot
    EXPECT_EQ(planner.made(), 1);
    EXPECT_EQ(planner.plan(blocks, at(7, 1), 9, 18, in, kZone), first);
    blocks[0].end = blocks[0].end.addSecs(900);
    (void)planner.plan(blocks, at(7, 1), 9, 18, in, kZone);
    EXPECT_EQ(planner.made(), 2);
    (void)planner.plan(blocks, at(7, 1), 9, 18, EnergyDay::Inputs{50, 0}, kZone);
    EXPECT_EQ(planner.made(), 3);
    // Past a quarter hour the earliest slot moves; a block coming within ten minutes changes too.
    (void)planner.plan(blocks, at(13, 40), 9, 18, EnergyDay::Inputs{50, 0}, kZone);
    (void)planner.plan(blocks, at(13, 51), 9, 18, EnergyDay::Inputs{50, 0}, kZone);
    EXPECT_EQ(planner.made(), 5);
    // The same earliest slot (14:15), but a block at 14:10 comes within ten minutes: no move now.
    EnergyPlanner soon;
    const QList<EnergyDay::Block> at1410{block("a", at(14, 10), 60)};
    EXPECT_EQ(soon.plan(at1410, at(13, 59), 9, 18, in, kZone).moves.size(), 1);
    const EnergyDay::Plan later = soon.plan(at1410, at(14, 1), 9, 18, in, kZone);
    EXPECT_TRUE(later.moves.isEmpty());
    EXPECT_TRUE(later.alreadyGood);
}

} // namespace
