// The record of offers' outcomes: an answer replaces the offer's earlier one, the list keeps the
// newest 2000, "not for me" mutes a kind once, the skip streak of one kind, the next-day effect
// against the baseline (same weekday, else all days, else none), effects set once, and files
// that lack a key set aside. The file is read back by jq, an independent JSON reader.
#include "proactive/outcomes.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace {

const QTimeZone kRome("Europe/Rome");
using C = Outcomes::Choice;

QDateTime at(int year, int month, int day, int hour = 21)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), kRome);
}

QString jq(const QString &filter, const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("jq"), {QStringLiteral("-c"), filter, file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString keys(const Outcomes &o)
{
    QStringList k;
    for (const auto &e : o.entries())
        k << e.key;
    return k.join(QLatin1Char(','));
}

TEST(Outcomes, AnAnswerReplacesTheOffersEarlierOneAtTheEnd)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("outcomes.json"));
    Outcomes o(file);
    ASSERT_TRUE(o.record("a", "bedtime", C::Done, at(2026, 3, 2)));
    ASSERT_TRUE(o.record("b", "jetlag", C::Skipped, at(2026, 3, 3)));
    // An effect on "a" that the new answer must not keep.
    LifeDay tuesday{at(2026, 3, 3, 8), {{DayFeature::Sleep, 7.0}}};
    QList<LifeDay> days{tuesday};
    for (int i = 1; i <= 7; ++i)
        days.append(LifeDay{at(2026, 3, 3, 8).addDays(-i), {{DayFeature::Sleep, 6.0}}});
    ASSERT_TRUE(o.fillEffects(days, kRome));
    ASSERT_TRUE(o.entries().first().effect.has_value());

    ASSERT_TRUE(o.record("a", "bedtime", C::Skipped, at(2026, 3, 4)));
    EXPECT_EQ(keys(o), "b,a");
    EXPECT_EQ(o.entries().last().date, at(2026, 3, 4));
    EXPECT_FALSE(o.entries().last().effect.has_value());
    EXPECT_EQ(o.latest("a"), C::Skipped);
    EXPECT_EQ(o.latest("never"), std::nullopt);
    // The file as written: dates in seconds since 1970, no "effect" key while there is none.
    EXPECT_EQ(jq(".entries | map(.key)", file), R"(["b","a"])");
    EXPECT_EQ(jq(".entries[1] | has(\"effect\")", file), "false");
    EXPECT_EQ(jq(".entries[1].date", file), QString::number(at(2026, 3, 4).toSecsSinceEpoch()));

    // A restart reads the same record.
    Outcomes again(file);
    EXPECT_EQ(again.entries(), o.entries());
}

TEST(Outcomes, KeepsTheNewest2000)
{
    Outcomes o(std::nullopt);
    for (int i = 0; i < 2000; ++i)
        o.record(QString::number(i), "habit.lateMeal", C::WouldDo, at(2026, 1, 1).addSecs(i));
    ASSERT_EQ(o.entries().size(), 2000);
    o.record("new", "habit.lateMeal", C::Done, at(2026, 2, 1));
    ASSERT_EQ(o.entries().size(), 2000);
    EXPECT_EQ(o.entries().first().key, "1");
    EXPECT_EQ(o.entries().last().key, "new");
    // Answering an offer already in a full list drops nothing else.
    o.record("5", "habit.lateMeal", C::Done, at(2026, 2, 2));
    EXPECT_EQ(o.entries().size(), 2000);
    EXPECT_EQ(o.entries().first().key, "1");
}

TEST(Outcomes, NotForMeMutesAKindOnceAndUnmuteWrites)
{
    TempFolder folder;
    const QString file = folder.file(QStringLiteral("outcomes.json"));
    Outcomes o(file);
    int told = 0;
    QObject::connect(&o, &Outcomes::changed, [&] { ++told; });
    o.record("x1", "habit.lateCaffeine", C::Done, at(2026, 3, 1));
    o.record("x2", "habit.lateCaffeine", C::NotForMe, at(2026, 3, 2));
    o.record("x3", "habit.lateCaffeine", C::NotForMe, at(2026, 3, 3));
    EXPECT_EQ(o.muted(), QStringList{"habit.lateCaffeine"});
    EXPECT_EQ(keys(o), "x1,x2,x3"); // muting removes no earlier answers
    EXPECT_TRUE(o.unmute("habit.lateCaffeine"));
    EXPECT_TRUE(o.muted().isEmpty());
    EXPECT_EQ(jq(".muted", file), "[]");

    QFile::remove(file);
    EXPECT_TRUE(o.unmute("bedtime")); // nothing muted, still written
    EXPECT_TRUE(QFile::exists(file));
    QCoreApplication::processEvents();
    EXPECT_EQ(told, 5);
}

TEST(Outcomes, SkipStreakCountsOneKindNewestFirst)
{
    struct Case {
        const char *name;
        QList<std::pair<QString, QString>> answers; // kind, choice text, oldest first
        int streak;
    };
    const QString hb = QStringLiteral("habit.bedtime");
    const QList<Case> cases{
        {"none", {}, 0},
        {"other kinds between", {{hb, "done"}, {hb, "skipped"}, {hb, "skipped"}, {"jetlag", "done"}}, 2},
        {"a done ends it", {{hb, "skipped"}, {hb, "skipped"}, {hb, "done"}}, 0},
        {"an unknown choice ends it", {{hb, "skipped"}, {hb, "maybe"}, {hb, "skipped"}}, 1},
        {"three in a row", {{hb, "skipped"}, {"bedtime", "done"}, {hb, "skipped"}, {hb, "skipped"}}, 3},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        // The unknown choice comes from a file, as a newer build might write it.
        QJsonArray entries;
        int i = 0;
        for (const auto &[kind, choice] : c.answers)
            entries.append(QJsonObject{{"key", QString::number(i)},
                                       {"kind", kind},
                                       {"choice", choice},
                                       {"date", double(1772700000 + i++)}});
        const QString file = folder.write("outcomes.json", QJsonDocument(QJsonObject{{"entries", entries}, {"muted", QJsonArray{}}}).toJson());
        Outcomes o(file);
        EXPECT_EQ(o.skipStreak(hb), c.streak) << c.name;
    }
}

TEST(Outcomes, UnknownChoiceSurvivesARewriteAndIsNoAnswer)
{
    TempFolder folder;
    const QString file = folder.write(
        "outcomes.json",
        R"({"entries":[{"key":"k","kind":"bedtime","choice":"later","date":1772700000}],"muted":[]})");
    Outcomes o(file);
    EXPECT_EQ(o.latest("k"), std::nullopt);
    o.record("other", "jetlag", C::Done, at(2026, 3, 9));
    EXPECT_EQ(jq(".entries[0].choice", file), R"("later")");
}

TEST(Outcomes, AFileWithoutAKeyIsSetAsideAndTheRecordStartsEmpty)
{
    for (const char *text : {R"({"entries":[]})", R"({"muted":[]})", R"([1,2])", "not json"}) {
        TempFolder folder;
        const QString file = folder.write("outcomes.json", text);
        Outcomes o(file);
        EXPECT_TRUE(o.entries().isEmpty()) << text;
        EXPECT_EQ(QDir(folder.path()).entryList({"outcomes.unreadable-*"}).size(), 1) << text;
    }
}

// Sleep values for the days before Tuesday 2026-03-10 (Rome), keyed by days back.
QList<LifeDay> history(const QMap<int, double> &back)
{
    QList<LifeDay> days;
    for (auto it = back.cbegin(); it != back.cend(); ++it)
        days.append(LifeDay{at(2026, 3, 10, 9).addDays(-it.key()), {{DayFeature::Sleep, it.value()}}});
    return days;
}

TEST(Outcomes, EffectIsTheNextDayAgainstItsBaseline)
{
    struct Case {
        const char *name;
        QMap<int, double> back; // days before the Tuesday → sleep
        std::optional<double> effect;
    };
    const QList<Case> cases{
        // Five earlier Tuesdays, four with a value (median of 6, 7, 8, 9 is 7.5); Monday's 1
        // and the other days don't count.
        {"same weekday", {{1, 1}, {2, 2}, {7, 6}, {14, 7}, {21, 8}, {28, 9}}, 8 - 7.5},
        // Three Tuesdays: all eight days of the 35, Monday included: median of 1,2,3,6,7,8,10,11.
        {"all days", {{1, 1}, {2, 2}, {3, 3}, {7, 6}, {14, 7}, {21, 8}, {30, 10}, {34, 11}}, 8 - 6.5},
        // A 36th day back is outside the window: six days, no baseline.
        {"too few days", {{1, 1}, {2, 2}, {3, 3}, {7, 6}, {14, 7}, {36, 8}, {21, 9}}, std::nullopt},
    };
    for (const Case &c : cases) {
        Outcomes o(std::nullopt);
        o.record("jl", "jetlag", C::Done, at(2026, 3, 9, 22)); // Monday night
        QList<LifeDay> days = history(c.back);
        days.prepend(LifeDay{at(2026, 3, 10, 7), {{DayFeature::Sleep, 8}}});
        ASSERT_TRUE(o.fillEffects(days, kRome));
        const auto effect = o.entries().first().effect;
        ASSERT_EQ(effect.has_value(), c.effect.has_value()) << c.name;
        if (c.effect) {
            EXPECT_DOUBLE_EQ(*effect, *c.effect) << c.name;
        }
    }
}

TEST(Outcomes, OnlyDoneAnswersOfMeasuredKindsGetAnEffectAndOnlyOnce)
{
    QList<LifeDay> days = history({{1, 5}, {7, 6}, {14, 6}, {21, 6}, {28, 6}});
    days.prepend(LifeDay{at(2026, 3, 10, 7), {{DayFeature::Sleep, 8}, {DayFeature::Recovery, 50}}});
    Outcomes o(std::nullopt);
    o.record("skip", "bedtime", C::Skipped, at(2026, 3, 9));
    o.record("nfm", "bedtime", C::NotForMe, at(2026, 3, 9));
    o.record("would", "bedtime", C::WouldDo, at(2026, 3, 9));
    o.record("kind", "focus", C::Done, at(2026, 3, 9));
    o.record("recovery", "habit.lateMeal", C::Done, at(2026, 3, 9)); // no recovery history
    o.record("done", "habit.lateScreen", C::Done, at(2026, 3, 9));
    ASSERT_TRUE(o.fillEffects(days, kRome));
    for (const auto &e : o.entries())
        EXPECT_EQ(e.effect.has_value(), e.key == "done") << e.key.toStdString();
    EXPECT_DOUBLE_EQ(*o.entries().last().effect, 2.0);

    // A later call with other days leaves the effect as it was.
    QList<LifeDay> other = history({{7, 1}, {14, 1}, {21, 1}, {28, 1}});
    other.prepend(LifeDay{at(2026, 3, 10, 7), {{DayFeature::Sleep, 9}}});
    o.fillEffects(other, kRome);
    EXPECT_DOUBLE_EQ(*o.entries().last().effect, 2.0);
}

} // namespace
