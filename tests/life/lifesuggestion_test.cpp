// Life suggestions and the day's choice of them: equality by every field (sets as sets, steps
// in order, a number that is not a number equal to nothing), the raw texts of the three
// enumerations and their JSON form, the busy day, and chooseYourDay over them.

#include "agent/chat/daysuggestions.h"
#include "life/lifesuggestion.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace mivel;

namespace {

LifeSuggestion base()
{
    LifeSuggestion s;
    s.key = QStringLiteral("renew:42");
    s.kind = QStringLiteral("renew");
    s.area = LifeSuggestion::Area::Admin;
    s.title = QStringLiteral("Renew: passport");
    s.why = QStringLiteral("It runs out in 40 days.");
    s.symbol = QStringLiteral("doc.badge.clock.fill");
    s.level = LifeSuggestion::Level::Do;
    s.actions = {{QStringLiteral("add_reminder"), QStringLiteral("{\"title\":\"Renew\"}")},
                 {QStringLiteral("open"), QStringLiteral("{\"url\":\"https://example.org\"}")}};
    s.actionLabel = QStringLiteral("Add to Reminders");
    s.benefit = 0.8;
    s.confidence = 0.9;
    s.urgency = 0.5;
    s.effort = 0.2;
    s.goals = {QStringLiteral("stress")};
    s.tags = {QStringLiteral("admin"), QStringLiteral("morning")};
    return s;
}

TEST(LifeSuggestions, EqualByEveryField)
{
    const LifeSuggestion a = base();
    struct Case {
        const char *what;
        std::function<void(LifeSuggestion &)> change;
        bool equal;
    };
    const Case cases[] = {
        {"a copy", [](LifeSuggestion &) {}, true},
        {"tags in another order", [](LifeSuggestion &s) { s.tags = {QStringLiteral("morning"), QStringLiteral("admin")}; }, true},
        {"a tag more", [](LifeSuggestion &s) { s.tags.insert(QStringLiteral("late")); }, false},
        {"when present", [](LifeSuggestion &s) { s.when = QDateTime(QDate(2026, 3, 1), QTime(9, 0)); }, false},
        {"steps in another order", [](LifeSuggestion &s) { std::swap(s.actions[0], s.actions[1]); }, false},
        {"another argument", [](LifeSuggestion &s) { s.actions[0].arguments = QStringLiteral("{}"); }, false},
        {"no action label", [](LifeSuggestion &s) { s.actionLabel.reset(); }, false},
        {"a handle", [](LifeSuggestion &s) { s.handle = LifeSuggestion::Handle::DayPlan; }, false},
        {"another goal", [](LifeSuggestion &s) { s.goals = {QStringLiteral("sleep")}; }, false},
        {"urgency", [](LifeSuggestion &s) { s.urgency = 0.51; }, false},
        {"benefit not a number", [](LifeSuggestion &s) { s.benefit = std::nan(""); }, false},
    };
    for (const Case &c : cases) {
        LifeSuggestion b = base();
        c.change(b);
        EXPECT_EQ(a == b, c.equal) << c.what;
    }
    LifeSuggestion nan = base();
    nan.effort = std::nan("");
    EXPECT_FALSE(nan == nan);
    EXPECT_EQ(a.id(), "renew:42");
}

TEST(LifeSuggestions, DaysCompareInOrder)
{
    LifeSuggestion other = base();
    other.key = QStringLiteral("bill:7");
    const YourDay day{{base(), other}, {}, false};
    EXPECT_EQ(day, (YourDay{{base(), other}, {}, false}));
    EXPECT_NE(day, (YourDay{{other, base()}, {}, false}));
    EXPECT_NE(day, (YourDay{{base(), other}, {}, true}));
}

TEST(LifeSuggestions, RawTextsMatchExactly)
{
    EXPECT_EQ(suggestionAreaFromRaw(QStringLiteral("sleep")), LifeSuggestion::Area::Sleep);
    EXPECT_EQ(suggestionAreaFromRaw(QStringLiteral("Sleep")), std::nullopt);
    EXPECT_EQ(suggestionHandleFromRaw(QStringLiteral("dayPlan")), LifeSuggestion::Handle::DayPlan);
    EXPECT_EQ(suggestionHandleFromRaw(QStringLiteral("dayplan")), std::nullopt);
    EXPECT_EQ(suggestionLevelRaw(LifeSuggestion::Level::Do), "do");
    QStringList areas;
    for (const auto a : allSuggestionAreas())
        areas << suggestionAreaRaw(a);
    EXPECT_EQ(areas, (QStringList{"sleep", "training", "food", "travel", "money", "focus", "admin", "home"}));
    // One raw text in JSON; a text that is no case's does not decode.
    const auto encoded = json::Codec<LifeSuggestion::Level>::encode(LifeSuggestion::Level::Prepare, {});
    ASSERT_TRUE(encoded.has_value());
    EXPECT_EQ(*encoded, QJsonValue(QStringLiteral("prepare")));
    EXPECT_EQ(json::Codec<LifeSuggestion::Handle>::decode(QJsonValue(QStringLiteral("coach")), {}),
              LifeSuggestion::Handle::Coach);
    EXPECT_FALSE(json::Codec<LifeSuggestion::Handle>::decode(QJsonValue(QStringLiteral("Coach")), {}).has_value());
}

TEST(LifeSuggestions, SureAndUnsureAndBusy)
{
    LifeSuggestion s = base();
    s.confidence = 0.75;
    EXPECT_TRUE(isSure(s));
    s.confidence = 0.45;
    EXPECT_FALSE(isSure(s));
    EXPECT_TRUE(isUnsure(s));
    s.confidence = 0.4499;
    EXPECT_FALSE(isUnsure(s));
    // Six tenths of 9:00–17:00 is 288 minutes.
    EXPECT_FALSE(isBusyDay(288, 9 * 60, 17 * 60));
    EXPECT_TRUE(isBusyDay(289, 9 * 60, 17 * 60));
    EXPECT_FALSE(isBusyDay(600, 17 * 60, 9 * 60)); // no working hours: never busy, never a division
    EXPECT_FALSE(isBusyDay(600, 9 * 60, 9 * 60));
}

class NoOutcomes : public SuggestionOutcomes
{
public:
    bool isMuted(const QString &) const override { return false; }
    bool lastSkipped(const QString &) const override { return false; }
    int skipStreak(const QString &) const override { return 0; }
};

TEST(LifeSuggestions, TheDaysChoiceTakesThem)
{
    QList<LifeSuggestion> candidates;
    for (int i = 0; i < 7; ++i) {
        LifeSuggestion s = base();
        s.key = QStringLiteral("k:%1").arg(i);
        s.tags.clear();
        s.benefit = 0.9 - i * 0.1;
        candidates << s;
    }
    NoOutcomes outcomes;
    const QStringList goals{QStringLiteral("stress")};
    const auto quiet = chooseYourDay(candidates, goals, outcomes, false);
    const YourDay day{quiet.items, quiet.unsure, quiet.busy};
    ASSERT_EQ(day.items.size(), 5);
    EXPECT_EQ(day.items.front().key, "k:0");
    const auto busy = chooseYourDay(candidates, goals, outcomes, true);
    EXPECT_EQ(busy.items.size(), 3);
}

} // namespace
