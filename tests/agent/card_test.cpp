// Result cards: identities, equality and hashing, plan status names.
#include "agent/chat/card.h"

#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QDateTime at(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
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
    EXPECT_EQ(Card{Card::ListCard{}}.kind(), Card::Kind::List);
    EXPECT_EQ(Card{Card::Plan{}}.kind(), Card::Kind::Plan);
    EXPECT_EQ(Card{Card::NeedsWeb{QStringLiteral("why")}}.kind(), Card::Kind::NeedsWeb);
    EXPECT_EQ(Card{Card::Area{}}.kind(), Card::Kind::Area);
    // A done card with nothing removed and no undo is valid.
    const Card done{Card::Done{QStringLiteral("Set volume"), QStringLiteral("to 40 %"), std::nullopt, {}}};
    EXPECT_FALSE(done.as<Card::Done>()->undoID);
    EXPECT_EQ(done.as<Card::Storage>(), nullptr);
}

TEST(AreaCard, EqualOnlyWhenKindPayloadAndNoteAre)
{
    const Card::Area trip{QStringLiteral("trip"),
                          QJsonObject{{QStringLiteral("number"), QStringLiteral("LH 1234")},
                                      {QStringLiteral("departs"), 1767225600.5}},
                          {QStringLiteral("airplane"), QStringLiteral("Flight to Rome"), QStringLiteral("LH 1234")}};
    const Card card{trip};
    EXPECT_EQ(card.kind(), Card::Kind::Area);
    ASSERT_NE(card.as<Card::Area>(), nullptr);
    EXPECT_EQ(*card.as<Card::Area>(), trip);

    Card::Area otherKind = trip;
    otherKind.kind = QStringLiteral("meal");
    Card::Area otherPayload = trip;
    otherPayload.payload.insert(QStringLiteral("number"), QStringLiteral("LH 1235"));
    Card::Area otherNote = trip;
    otherNote.note.detail.clear();
    for (const Card::Area &other : {otherKind, otherPayload, otherNote})
        EXPECT_NE(Card{other}, card);
}
