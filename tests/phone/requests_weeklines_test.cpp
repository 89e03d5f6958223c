// The week ahead in the phone's today view: present only on the week brief's weekday with the week
// brief switched on (then possibly an empty list), at most eight lines taken from the brief's
// trips, money, parcels, home, health and waiting items in that order.
#include "requests_support.h"

#include "phone/requests/todayparts.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::phone;

namespace {

QList<WeekBrief::Item> items(const QString &kind, int count)
{
    QList<WeekBrief::Item> out;
    for (int i = 0; i < count; ++i)
        out << WeekBrief::Item{QStringLiteral("%1:%2").arg(kind).arg(i), kind + QStringLiteral(".symbol"),
                               QStringLiteral("%1 %2").arg(kind).arg(i), QStringLiteral("detail %1").arg(i),
                               QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    return out;
}

WeekBrief weekOf(int trips, int money, int parcels = 0, int home = 0, int health = 0, int waiting = 0)
{
    WeekBrief b;
    b.start = QDateTime(QDate(2026, 3, 15), QTime(8, 0));
    b.trips = items(QStringLiteral("trip"), trips);
    b.money = items(QStringLiteral("money"), money);
    b.parcels = items(QStringLiteral("parcel"), parcels);
    b.home = items(QStringLiteral("home"), home);
    b.health = items(QStringLiteral("health"), health);
    b.waiting = items(QStringLiteral("waiting"), waiting);
    b.spending = QStringLiteral("€320 last week");
    b.workouts = QStringLiteral("3 workouts");
    return b;
}

} // namespace

TEST(PhoneWeekLines, OnlyOnTheWeekBriefDayAndInTheBriefsOrder)
{
    // 15 March 2026 is a Sunday, 18 March a Wednesday, 21 March a Saturday.
    const QDateTime sunday(QDate(2026, 3, 15), QTime(0, 5));
    const QDateTime wednesday(QDate(2026, 3, 18), QTime(23, 55));
    const QDateTime saturday(QDate(2026, 3, 21), QTime(12, 0));
    struct Case {
        const char *name;
        QDateTime now;
        std::optional<int> weekDay; // "life.weekDay"; none: unset (Sunday)
        bool featureOn;
        WeekBrief brief;
        std::optional<QStringList> titles; // none: the field stays absent
    };
    const QList<Case> cases{
        {"an empty brief on the day is an empty list", sunday, std::nullopt, true, weekOf(0, 0), QStringList{}},
        {"another weekday with the feature on", wednesday, std::nullopt, true, weekOf(1, 1), std::nullopt},
        {"the day with the feature off", sunday, std::nullopt, false, weekOf(1, 1), std::nullopt},
        {"3 trips and 7 money items give 8 lines", sunday, std::nullopt, true, weekOf(3, 7),
         QStringList{"trip 0", "trip 1", "trip 2", "money 0", "money 1", "money 2", "money 3", "money 4"}},
        {"every list in turn", sunday, std::nullopt, true, weekOf(1, 1, 1, 1, 1, 1),
         QStringList{"trip 0", "money 0", "parcel 0", "home 0", "health 0", "waiting 0"}},
        {"the later lists fill what is left", sunday, std::nullopt, true, weekOf(0, 0, 2, 2, 2, 5),
         QStringList{"parcel 0", "parcel 1", "home 0", "home 1", "health 0", "health 1", "waiting 0", "waiting 1"}},
        {"Wednesday is day 4", wednesday, 4, true, weekOf(1, 0), QStringList{"trip 0"}},
        {"Saturday is day 7", saturday, 7, true, weekOf(0, 1), QStringList{"money 0"}},
        {"Monday's setting is not Sunday's", sunday, 2, true, weekOf(1, 0), std::nullopt},
        {"a setting out of range reads as Sunday", sunday, 9, true, weekOf(1, 0), QStringList{"trip 0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture::Stores f;
        if (c.weekDay)
            f.settings.setValue(QString::fromLatin1(lifekeys::kWeekDay), *c.weekDay);
        f.life.setOn(LifeFeature::WeekBrief, c.featureOn);
        QList<QDateTime> asked;
        const auto build = [&asked, b = c.brief](QDateTime now) -> QCoro::Task<WeekBrief> {
            asked << now;
            co_return b;
        };
        const std::optional<QList<TodaySnapshot::Line>> lines = mivel::test::await(weekLines(f.life, build, c.now));
        EXPECT_EQ(lines.has_value(), c.titles.has_value());
        if (!lines || !c.titles) {
            if (!c.titles)
                EXPECT_TRUE(asked.isEmpty()) << "no brief is built off its day";
            continue;
        }
        EXPECT_EQ(asked, QList<QDateTime>{c.now}) << "the brief is built for now";
        QStringList titles;
        for (const TodaySnapshot::Line &l : *lines) {
            titles << l.title;
            // "trip 2" came from the item with the symbol "trip.symbol" and the detail "detail 2".
            const QStringList words = l.title.split(u' ');
            EXPECT_EQ(l.symbol, words.first() + QStringLiteral(".symbol"));
            EXPECT_EQ(l.detail, QStringLiteral("detail ") + words.last());
            EXPECT_FALSE(l.step);
        }
        EXPECT_EQ(titles, *c.titles);
    }
}

TEST(PhoneWeekLines, TheTodayEventCarriesTheWeekAheadOnItsDay)
{
    fixture::Stores f;
    f.now = QDateTime(QDate(2026, 3, 15), QTime(23, 55)); // a Sunday, the day when unset
    PhoneRequests::Stores stores = f.stores();
    stores.weekBrief = [](QDateTime) -> QCoro::Task<WeekBrief> { co_return weekOf(1, 1); };
    PhoneRequests requests(std::move(stores));
    fixture::Session session;
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Today{}, session.computer, QUuid::createUuid())));
    QList<LinkEvent> events = session.events();
    ASSERT_EQ(events.size(), 1);
    const auto *today = events.first().as<event::Today>();
    ASSERT_TRUE(today);
    ASSERT_TRUE(today->snapshot.week);
    ASSERT_EQ(today->snapshot.week->size(), 2);
    // The phone's reading: the lines without ids or dates.
    EXPECT_TRUE(fixture::jqHolds(fixture::eventText(events.first()),
                                 QStringLiteral(".today._0.week | length == 2 and .[0].title == \"trip 0\" and "
                                                ".[0].symbol == \"trip.symbol\" and .[1].detail == \"detail 0\" and "
                                                "(.[0] | has(\"id\") or has(\"date\") | not)")))
        << fixture::eventText(events.first()).toStdString();

    f.now = f.now.addSecs(10 * 60); // Monday
    ASSERT_TRUE(mivel::test::await(requests.handler()(request::Today{}, session.computer, QUuid::createUuid())));
    events = session.events();
    ASSERT_EQ(events.size(), 1);
    EXPECT_FALSE(events.first().as<event::Today>()->snapshot.week) << "not the week brief's day";
}
