// Choosing the day's suggestions: filtering, scoring with goals and skip streaks, clashes
// between picks, confidence bands and the busy-day limit; and scores worked out once each, so
// an outcome store that changes while the choice runs can't unsettle the order.
#include "agent/chat/daysuggestions.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace mivel;

namespace {

enum class Goal { Energy, Fitness, Strength, Weight, Sleep, Stress, Money };

// The suggestion record as the life window keeps it, with a member the choice never reads.
struct Suggestion {
    QString key;
    QString kind = QStringLiteral("move");
    QString title;
    QString why;
    double benefit = 1;
    double confidence = 0.8;
    double urgency = 0;
    double effort = 0;
    std::set<Goal> goals;
    QSet<QString> tags;
    QString symbol = QStringLiteral("figure.walk"); // passes through
    bool operator==(const Suggestion &) const = default;
};

Suggestion make(const QString &key, double benefit, double confidence = 0.8, QSet<QString> tags = {})
{
    Suggestion s;
    s.key = key;
    s.title = QStringLiteral("Title ") + key.toUpper();
    s.why = QStringLiteral("Because.");
    s.benefit = benefit;
    s.confidence = confidence;
    s.tags = std::move(tags);
    return s;
}

QStringList keys(const QList<Suggestion> &list)
{
    QStringList k;
    for (const Suggestion &s : list)
        k << s.key;
    return k;
}

// The outcome store's readings over a list of entries, oldest first.
class FakeOutcomes final : public SuggestionOutcomes
{
public:
    struct Entry {
        QString key;
        QString kind;
        QString choice;
    };
    QList<Entry> entries;
    QStringList muted;
    mutable int streakReads = 0;

    bool isMuted(const QString &kind) const override { return muted.contains(kind); }
    bool lastSkipped(const QString &key) const override
    {
        for (auto e = entries.crbegin(); e != entries.crend(); ++e)
            if (e->key == key)
                return e->choice == QLatin1String("skipped");
        return false;
    }
    int skipStreak(const QString &kind) const override
    {
        ++streakReads;
        int streak = 0;
        for (auto e = entries.crbegin(); e != entries.crend(); ++e) {
            if (e->kind != kind)
                continue;
            if (e->choice != QLatin1String("skipped"))
                break;
            ++streak;
        }
        return streak;
    }
};

// A store that changes under the choice: every reading of a streak gives another answer.
class RestlessOutcomes final : public SuggestionOutcomes
{
public:
    mutable int reads = 0;
    bool isMuted(const QString &) const override { return false; }
    bool lastSkipped(const QString &) const override { return false; }
    int skipStreak(const QString &) const override { return (reads++ % 2) * 5; }
};

} // namespace

TEST(DaySuggestions, FilterDropsMutedSkippedAndRepeatedKeys)
{
    FakeOutcomes outcomes;
    outcomes.muted = {QStringLiteral("news")};
    outcomes.entries = {{"walk", "move", "done"}, {"walk", "move", "skipped"}, // skipped last time
                        {"read", "move", "skipped"}, {"read", "move", "done"}}; // done last time
    Suggestion mutedTwin = make("stretch", 3);
    mutedTwin.kind = QStringLiteral("news");
    Suggestion laterTwin = make("stretch", 1);
    laterTwin.title = QStringLiteral("Second stretch");
    const QList<Suggestion> candidates{make("walk", 9), make("read", 2), mutedTwin, laterTwin, make("read", 8)};

    const DayChoice<Suggestion> day = chooseYourDay(candidates, QList<Goal>{}, outcomes, false);
    // The first "stretch" that passes the mute check stays; the second "read" is a repeat.
    EXPECT_EQ(keys(day.items), (QStringList{"read", "stretch"}));
    EXPECT_EQ(day.items.at(1).title, QStringLiteral("Second stretch"));
    EXPECT_EQ(day.items.at(0).benefit, 2);
}

TEST(DaySuggestions, ScoreWeighsGoalsAndHalvesKindsSkippedThreeTimesRunning)
{
    Suggestion s = make("gym", 4, 0.5);
    s.urgency = 1;
    s.effort = 0.25;
    s.goals = {Goal::Fitness};
    const QList<Goal> goals{Goal::Energy, Goal::Sleep, Goal::Money, Goal::Fitness};
    EXPECT_EQ(goalFactor(s, goals), 1.0); // fitness is fourth: it doesn't count
    s.goals = {Goal::Fitness, Goal::Sleep};
    EXPECT_EQ(goalFactor(s, goals), 1.5);
    EXPECT_EQ(goalFactor(s, QList<Goal>{}), 1.0);

    FakeOutcomes outcomes;
    outcomes.entries = {{"a", "move", "skipped"}, {"b", "move", "skipped"}, {"x", "food", "done"},
                        {"c", "move", "skipped"}};
    EXPECT_DOUBLE_EQ(suggestionScore(s, goals, outcomes), 1.5 * 2 * 0.5 + 1 - 0.25); // three skips: half
    outcomes.entries.append({"d", "move", "done"});
    EXPECT_DOUBLE_EQ(suggestionScore(s, goals, outcomes), 1.5 * 4 * 0.5 + 1 - 0.25); // a newer done ends it
    outcomes.entries = {{"a", "move", "skipped"}, {"b", "move", "skipped"}};
    EXPECT_DOUBLE_EQ(suggestionScore(s, goals, outcomes), 1.5 * 4 * 0.5 + 1 - 0.25);
}

TEST(DaySuggestions, RanksByScoreKeepingTiesInOrder)
{
    FakeOutcomes outcomes;
    Suggestion sleepy = make("sleep", 3); // 1.5 × 3 × 0.8 beats 3 × 0.8
    sleepy.goals = {Goal::Sleep};
    const QList<Suggestion> candidates{make("a", 2), make("b", 3), make("c", 2), sleepy, make("d", 2)};
    const DayChoice<Suggestion> day = chooseYourDay(candidates, QList<Goal>{Goal::Sleep}, outcomes, false);
    EXPECT_EQ(keys(day.items), (QStringList{"sleep", "b", "a", "c", "d"}));
}

TEST(DaySuggestions, EachScoreIsReadOnceSoARestlessStoreCantUnsettleTheOrder)
{
    RestlessOutcomes outcomes;
    QList<Suggestion> candidates;
    for (int i = 0; i < 40; ++i)
        candidates << make(QStringLiteral("k%1").arg(i), 1 + (i % 7), 0.5);
    const DayChoice<Suggestion> day = chooseYourDay(candidates, QList<Goal>{}, outcomes, false);
    EXPECT_EQ(outcomes.reads, 40);
    ASSERT_EQ(day.unsure.size(), 40);
    // Whatever each candidate's one reading was, the list is ordered by it.
    int reads = 0;
    QHash<QString, double> score;
    for (const Suggestion &s : candidates)
        score.insert(s.key, suggestionScore(s, QList<Goal>{}, (reads++ % 2) * 5));
    for (qsizetype i = 1; i < day.unsure.size(); ++i)
        EXPECT_GE(score.value(day.unsure.at(i - 1).key), score.value(day.unsure.at(i).key));
}

TEST(DaySuggestions, AScoreThatIsNotANumberRanksLast)
{
    FakeOutcomes outcomes;
    Suggestion broken = make("broken", std::numeric_limits<double>::infinity());
    broken.effort = std::numeric_limits<double>::infinity();
    const DayChoice<Suggestion> day =
        chooseYourDay(QList<Suggestion>{broken, make("a", 1), make("b", -1)}, QList<Goal>{}, outcomes, false);
    EXPECT_EQ(keys(day.items), (QStringList{"a", "b", "broken"}));
}

TEST(DaySuggestions, ClashingPicksLeaveANoteOnTheWinner)
{
    struct Case {
        QString first; // the better one's tag
        QString second;
        bool clash;
    };
    const Case cases[] = {
        {"bedtimeTonight", "bedtimeTonight", true}, {"earlyFlight", "hardTraining", true},
        {"hardTraining", "earlyFlight", true},      {"hardTraining", "easyDay", true},
        {"easyDay", "hardTraining", true},          {"lateEvening", "earlyBed", true},
        {"earlyBed", "lateEvening", true},          {"hardTraining", "hardTraining", false},
        {"earlyFlight", "easyDay", false},          {"lateEvening", "bedtimeTonight", false},
    };
    FakeOutcomes outcomes;
    for (const Case &c : cases) {
        Suggestion winner = make("win", 5, 0.9, {c.first, QStringLiteral("other")});
        Suggestion loser = make("lose", 4, 0.75, {c.second});
        loser.title = QStringLiteral("Hard Intervals");
        const DayChoice<Suggestion> day =
            chooseYourDay(QList<Suggestion>{loser, winner}, QList<Goal>{}, outcomes, false);
        const std::string label = (c.first + QLatin1Char('/') + c.second).toStdString();
        if (c.clash) {
            EXPECT_EQ(keys(day.items), QStringList{"win"}) << label;
            EXPECT_EQ(day.items.first().why,
                      QStringLiteral("Because. Chosen over \u201chard intervals\u201d for today."))
                << label;
            EXPECT_TRUE(day.unsure.isEmpty()) << label;
        } else {
            EXPECT_EQ(keys(day.items), (QStringList{"win", "lose"})) << label;
            EXPECT_EQ(day.items.first().why, QStringLiteral("Because.")) << label;
        }
    }
    // The input is left as it was.
    const QList<Suggestion> input{make("a", 5, 0.9, {"bedtimeTonight"}), make("b", 4, 0.9, {"bedtimeTonight"})};
    const QList<Suggestion> copy = input;
    (void)chooseYourDay(input, QList<Goal>{}, outcomes, false);
    EXPECT_EQ(input, copy);
}

TEST(DaySuggestions, ConfidenceDecidesBetweenPickUnsureAndDropped)
{
    FakeOutcomes outcomes;
    const QList<Suggestion> candidates{make("sure", 4, 0.75), make("half", 3, 0.45), make("low", 9, 0.44),
                                       make("mid", 2, 0.6)};
    const DayChoice<Suggestion> day = chooseYourDay(candidates, QList<Goal>{}, outcomes, true);
    EXPECT_EQ(keys(day.items), QStringList{"sure"});
    EXPECT_EQ(keys(day.unsure), (QStringList{"half", "mid"}));
    EXPECT_TRUE(day.busy);
}

TEST(DaySuggestions, ABusyDayGetsThreePicksAQuietOneFive)
{
    FakeOutcomes outcomes;
    QList<Suggestion> candidates;
    for (int i = 0; i < 7; ++i)
        candidates << make(QStringLiteral("p%1").arg(i), 10 - i, 0.9);
    for (int i = 0; i < 8; ++i)
        candidates << make(QStringLiteral("u%1").arg(i), 10 - i, 0.5);
    const DayChoice<Suggestion> busy = chooseYourDay(candidates, QList<Goal>{}, outcomes, true);
    EXPECT_EQ(keys(busy.items), (QStringList{"p0", "p1", "p2"}));
    EXPECT_EQ(busy.unsure.size(), 8);
    const DayChoice<Suggestion> quiet = chooseYourDay(candidates, QList<Goal>{}, outcomes, false);
    EXPECT_EQ(keys(quiet.items), (QStringList{"p0", "p1", "p2", "p3", "p4"}));
    EXPECT_FALSE(quiet.busy);
    EXPECT_EQ(quiet.items.first().symbol, QStringLiteral("figure.walk"));

    // A clash with a pick the limit cuts off still drops the candidate.
    candidates = {make("a", 9, 0.9), make("b", 8, 0.9), make("c", 7, 0.9), make("d", 6, 0.9, {"earlyBed"}),
                  make("e", 5, 0.9, {"lateEvening"})};
    EXPECT_EQ(keys(chooseYourDay(candidates, QList<Goal>{}, outcomes, true).items), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(keys(chooseYourDay(candidates, QList<Goal>{}, outcomes, false).items),
              (QStringList{"a", "b", "c", "d"}));
}

TEST(DaySuggestions, NothingToChooseFrom)
{
    FakeOutcomes outcomes;
    outcomes.muted = {QStringLiteral("move")};
    for (const QList<Suggestion> &candidates : {QList<Suggestion>{}, QList<Suggestion>{make("a", 1), make("b", 2)}}) {
        const DayChoice<Suggestion> day = chooseYourDay(candidates, QList<Goal>{Goal::Energy}, outcomes, true);
        EXPECT_TRUE(day.items.isEmpty());
        EXPECT_TRUE(day.unsure.isEmpty());
        EXPECT_TRUE(day.busy);
    }
}
