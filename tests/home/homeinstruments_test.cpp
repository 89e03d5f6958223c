// The instrument cards' rules: which cards show, the power bars' order, scale and labels, the
// air tubes and their colours, the doors' words and which door the button locks.
#include "home/homeinstruments.h"

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::HomeInstruments;

namespace {

HomeDevice plug(const QString &name, std::optional<double> watts, std::optional<bool> on = true, bool unreachable = false)
{
    HomeDevice d{name, name, QStringLiteral("Kitchen"), QStringLiteral("plug"), QStringLiteral("local")};
    d.state = HomeState{};
    d.state->on = on;
    d.state->power = watts;
    if (unreachable)
        d.unreachable = true;
    return d;
}

HomeDevice door(const QString &name, std::optional<bool> locked, std::optional<QDateTime> seen = {})
{
    HomeDevice d{name, name, QStringLiteral("Hall"), QStringLiteral("lock"), QStringLiteral("local")};
    d.state = HomeState{};
    d.state->locked = locked;
    d.lastSeen = seen;
    return d;
}

const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

} // namespace

TEST(HomeInstruments, OnlyTheCardsWithSomethingToShowAppear)
{
    HomeDevice lamp{QStringLiteral("l"), QStringLiteral("Lamp"), QStringLiteral("Hall"), QStringLiteral("light"), QStringLiteral("local")};
    HomeDevice oddKind = door(QStringLiteral("Gate"), false);
    oddKind.kind = QStringLiteral("gatelock");
    EXPECT_TRUE(view({}, std::nullopt, kNow).empty());
    EXPECT_TRUE(view({lamp, oddKind}, std::nullopt, kNow).empty()) << "no reading, and a kind that names no lock";
    const View one = view({door(QStringLiteral("Front door"), true)}, std::nullopt, kNow);
    EXPECT_FALSE(one.usingNow);
    EXPECT_FALSE(one.air);
    ASSERT_TRUE(one.doors);
}

TEST(HomeInstruments, BarsKeepTheirOrderUpToFourAndShowTheLargestBeyond)
{
    const QList<HomeDevice> four{plug("A", 10), plug("B", 400), plug("C", 20), plug("D", 30)};
    QStringList ids;
    for (const Bar &b : usingNow(four).bars)
        ids << b.id;
    EXPECT_EQ(ids, (QStringList{"A", "B", "C", "D"})) << "four bars in the order given";

    // Five: the four largest, largest first; an off device's reading still sorts and scales,
    // and the total and the note count all five.
    const QList<HomeDevice> five{plug("A", 10), plug("Kitchen kettle", 1500, false), plug("C", 20), plug("D", 30), plug("E", 125)};
    const UsingNow card = usingNow(five);
    ids.clear();
    for (const Bar &b : card.bars)
        ids << b.id;
    EXPECT_EQ(ids, (QStringList{"Kitchen kettle", "E", "D", "C"}));
    EXPECT_EQ(card.note, "from the 5 things that report power");
    EXPECT_EQ(card.figure, "185 W") << "the off kettle is left out of the total";
    const Bar &kettle = card.bars[0];
    EXPECT_EQ(kettle.top, "off");
    EXPECT_DOUBLE_EQ(kettle.height, 6);
    EXPECT_EQ(kettle.label, "Kitchen");
    EXPECT_EQ(kettle.tooltip, "Kitchen kettle: off");
    EXPECT_DOUBLE_EQ(card.bars[1].height, 106.0 * 125 / 1500 + 14) << "the off kettle's 1500 W set the scale";

    EXPECT_EQ(usingNow({plug("Solo", 125)}).note, "from the 1 thing that reports power");
    EXPECT_DOUBLE_EQ(usingNow({plug("Solo", 125)}).bars[0].height, 24.6) << "the scale stays at 1250";
    EXPECT_DOUBLE_EQ(usingNow({plug("Big", 1250)}).bars[0].height, 120);
    const Bar away = usingNow({plug("Away", 300, true, true)}).bars[0];
    EXPECT_EQ(away.top, "off") << "an unreachable device draws nothing";
    EXPECT_EQ(usingNow({plug("   ", 5)}).bars[0].label, "   ") << "a name without a word is kept whole";
}

TEST(HomeInstruments, AirTubesFillByTheirRangeAndWarnFromAThousandPpm)
{
    struct Case {
        std::optional<double> t, h, c;
        int tubes;
        double firstFill;
        bool stuffy;
    };
    const Case cases[] = {
        {8.0, std::nullopt, std::nullopt, 1, 7.92, false}, // below the range: a sliver
        {35.0, std::nullopt, std::nullopt, 1, 132, false}, // above it: full
        {std::nullopt, 50.0, 999.0, 2, 66, false},
        {std::nullopt, std::nullopt, 1000.0, 1, 1000.0 / 1500 * 132, true},
    };
    for (const Case &c : cases) {
        const AirView air = airView(QStringLiteral("Living Room"), c.t, c.h, c.c);
        ASSERT_EQ(air.tubes.size(), c.tubes);
        EXPECT_NEAR(air.tubes[0].fill, c.firstFill, 1e-9);
        EXPECT_EQ(air.stuffy, c.stuffy);
        EXPECT_EQ(air.title, "Air in the living room");
    }
    const AirView stale = airView(QStringLiteral("home"), std::nullopt, std::nullopt, 999);
    EXPECT_EQ(stale.tubes[0].color, QColor(QStringLiteral("#10B981")));
    EXPECT_EQ(stale.tubes[0].value, "999");
    EXPECT_EQ(stale.tubes[0].name, QStringLiteral("CO\u2082"));
    EXPECT_EQ(airView(QStringLiteral("home"), std::nullopt, std::nullopt, 1000).tubes[0].color, QColor(QStringLiteral("#FDBA74")));
    EXPECT_EQ(airView(QStringLiteral("home"), std::nullopt, 41.5, std::nullopt).tubes[0].value, "42%");
    EXPECT_NEAR(tubeFill(std::nan("")), 7.92, 1e-9) << "a reading that is not a number shows a sliver";
}

TEST(HomeInstruments, DoorsSayWhichIsUnlockedAndOnlyEverOfferToLock)
{
    const QDateTime recent = kNow.addSecs(-30);
    const Doors locked = doors({door("Front door", true), door("Back door", true)}, recent, kNow);
    EXPECT_FALSE(locked.unlocked);
    EXPECT_EQ(locked.figure, "Locked");
    EXPECT_EQ(locked.detail, QStringLiteral("2 doors \u00B7 checked just now"));
    EXPECT_TRUE(locked.button.isEmpty());

    const Doors open = doors({door("Front door", true), door("Back Door", false)}, std::nullopt, kNow);
    EXPECT_TRUE(open.unlocked);
    EXPECT_EQ(open.figure, "Unlocked");
    EXPECT_EQ(open.button, "Lock back door");
    EXPECT_EQ(open.lockId, "Back Door");
    EXPECT_EQ(open.detail, "back door") << "no updated and no last seen: the name alone";

    const Doors unread = doors({door("Shed", std::nullopt, kNow.addSecs(-600))}, std::nullopt, kNow);
    EXPECT_FALSE(unread.unlocked) << "a lock with no reading counts as locked";
    EXPECT_TRUE(unread.detail.startsWith(QStringLiteral("shed \u00B7 checked "))) << unread.detail.toStdString();
    EXPECT_NE(unread.detail, QStringLiteral("shed \u00B7 checked just now"));
    EXPECT_EQ(lastCheck(kNow.addSecs(3600), kNow), "checked just now") << "a date ahead";
}
