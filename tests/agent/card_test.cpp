// Result cards: identities, equality and hashing, plan status names.
#include "agent/chat/card.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QDateTime at(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

Card::Timeline::Block block(double start, const QString &title = QStringLiteral("Inbox"))
{
    return Card::Timeline::Block{QStringLiteral("Safari"),
                                 QStringLiteral("com.apple.Safari"),
                                 title,
                                 std::nullopt,
                                 QStringLiteral("https://example.com"),
                                 at(start),
                                 at(start + 60),
                                 42.5,
                                 {1, 2}};
}

} // namespace

TEST(FileItem, SamePathIsSameIdButEqualityNeedsSizeAndDate)
{
    const QDateTime when = at(1700000000);
    const FileItem a = FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 10, when);
    const FileItem bigger = FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 11, when);
    const FileItem undated = FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 10);
    EXPECT_EQ(a.id(), QStringLiteral("/home/u/a.zip"));
    EXPECT_EQ(a.id(), bigger.id());
    EXPECT_NE(a, bigger);
    EXPECT_NE(a, undated);
    EXPECT_EQ(a.name(), QStringLiteral("a.zip"));

    const FileItem again = FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 10, when);
    EXPECT_EQ(a, again);
    EXPECT_EQ(qHash(a), qHash(again));
    EXPECT_EQ(undated, FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 10));
    EXPECT_EQ(qHash(undated), qHash(FileItem::fromPath(QStringLiteral("/home/u/a.zip"), 10)));
    // A set keeps the three as different items.
    EXPECT_EQ((QSet<FileItem>{a, bigger, undated, again}.size()), 3);
}

TEST(TimelineBlock, IdIsBundleAndStartSecondsWithAFraction)
{
    EXPECT_EQ(block(90).id(), QStringLiteral("com.apple.Safari-90.0"));
    EXPECT_EQ(block(1700000000.25).id(), QStringLiteral("com.apple.Safari-1700000000.25"));
    EXPECT_EQ(block(0).id(), QStringLiteral("com.apple.Safari-0.0"));
    EXPECT_EQ(block(-1.5).id(), QStringLiteral("com.apple.Safari--1.5"));
}

TEST(TimelineBlock, SameStartSameIdButEqualOnlyWhenEveryFieldIs)
{
    const auto a = block(100, QStringLiteral("One"));
    const auto b = block(100, QStringLiteral("Two"));
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    EXPECT_EQ(a, block(100, QStringLiteral("One")));
    auto other = a;
    other.sessionIDs = {2, 1};
    EXPECT_NE(a, other);
}

TEST(DoubleText, ShortestRoundTripWithFractionOrExponent)
{
    const std::pair<double, const char *> cases[] = {
        {90, "90.0"},         {0.1, "0.1"},   {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},      {0.0001, "0.0001"}, {0.00001, "1e-05"},
        {123.456, "123.456"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(doubleText(value), QString::fromLatin1(text)) << value;
}

TEST(PlanStatus, OnlyExactNamesRead)
{
    using S = Card::Plan::Status;
    for (S s : {S::Pending, S::Running, S::Done, S::Failed, S::Skipped})
        EXPECT_EQ(planStatusFromName(planStatusName(s)), s);
    EXPECT_EQ(planStatusFromName(QStringLiteral("done")), S::Done);
    for (const char *bad : {"Done", " done", "done ", "DONE", ""})
        EXPECT_EQ(planStatusFromName(QString::fromLatin1(bad)), std::nullopt) << bad;
}

TEST(ListCardRow, EveryRowGetsItsOwnId)
{
    Card::ListCard::Row a;
    a.title = QStringLiteral("Standup");
    const Card::ListCard::Row b = Card::ListCard::Row{QUuid::createUuid(), a.title, {}, {}, {}, {}};
    EXPECT_FALSE(a.id.isNull());
    EXPECT_NE(a.id, b.id);
    // An empty list is a valid card.
    const Card card{Card::ListCard{QStringLiteral("Events"), {}, QStringLiteral("calendar"), {}}};
    EXPECT_EQ(card.kind(), Card::Kind::List);
    EXPECT_TRUE(card.as<Card::ListCard>()->rows.isEmpty());
}

TEST(Card, KindFollowsTheCaseOrder)
{
    EXPECT_EQ(Card{Card::FileList{}}.kind(), Card::Kind::Files);
    EXPECT_EQ(Card{Card::Done{}}.kind(), Card::Kind::Done);
    EXPECT_EQ(Card{Card::Storage{}}.kind(), Card::Kind::Storage);
    EXPECT_EQ(Card{Card::Brief::Promise{}}.kind(), Card::Kind::Promise);
    EXPECT_EQ(Card{Trip{}}.kind(), Card::Kind::Trip);
    EXPECT_EQ(Card{Card::NeedsWeb{QStringLiteral("why")}}.kind(), Card::Kind::NeedsWeb);
    // A done card with nothing removed and no undo is valid.
    const Card done{Card::Done{QStringLiteral("Set volume"), QStringLiteral("to 40 %"), std::nullopt, {}}};
    EXPECT_FALSE(done.as<Card::Done>()->undoID);
    EXPECT_EQ(done.as<Card::Storage>(), nullptr);
}

TEST(CardPayloads, BriefSummaryTripTitleAndNutrients)
{
    DailyBrief brief;
    EXPECT_EQ(brief.summary(), QStringLiteral("no events"));
    brief.weather = DailyBrief::Weather{14, QStringLiteral("Partly Cloudy")};
    brief.events = {DailyBrief::Event{QStringLiteral("Standup"), at(0)}};
    brief.reminders = {{}, {}};
    brief.mail = DailyBrief::Mail{0};
    EXPECT_EQ(brief.summary(), QStringLiteral("14° partly cloudy · 1 event · 2 due"));
    brief.mail->unread = 5;
    brief.events.append(brief.events.first());
    EXPECT_EQ(brief.summary(), QStringLiteral("14° partly cloudy · 2 events · 2 due · 5 unread"));

    Trip trip;
    EXPECT_EQ(trip.title(), QStringLiteral("Flight"));
    trip.kind = Trip::Kind::Train;
    trip.number = QStringLiteral("ICE 591");
    EXPECT_EQ(trip.title(), QStringLiteral("Train ICE 591"));
    trip.from = Trip::Place{QStringLiteral("MUC"), std::nullopt};
    trip.to = Trip::Place{QStringLiteral("FCO"), QStringLiteral("Rome")};
    EXPECT_EQ(trip.title(), QStringLiteral("Train to Rome"));
    trip.to->city.reset();
    EXPECT_EQ(trip.title(), QStringLiteral("Train to FCO"));

    const Nutrients total = Nutrients::total({FoodItem{QStringLiteral("a"), 100, 10, 1, 2, 3, std::nullopt, 5},
                                              FoodItem{QStringLiteral("b"), 50.5, 0.5, 0, 0, std::nullopt, 1, std::nullopt}});
    EXPECT_DOUBLE_EQ(total.calories, 150.5);
    EXPECT_DOUBLE_EQ(total.protein, 10.5);
    EXPECT_DOUBLE_EQ(total.fiber, 3);
    EXPECT_DOUBLE_EQ(total.sugar, 1);
    EXPECT_DOUBLE_EQ(total.sodium, 5);
}
