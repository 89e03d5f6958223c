// The memory's chat cards: their payloads written and read back, their notes and summaries, the
// timeline blocks' ids, and the places reopening reads.
#include "memory/insights/memorychatcards.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QDateTime at(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
}

TimelineCard::Block block(double start, const QString &title = QStringLiteral("Inbox"))
{
    return TimelineCard::Block{QStringLiteral("Firefox"),
                               QStringLiteral("org.mozilla.firefox"),
                               title,
                               std::nullopt,
                               QStringLiteral("https://example.com"),
                               at(start),
                               at(start + 60),
                               42.5,
                               {1, 2}};
}

MemoryHitsCard hits()
{
    MemoryHitsCard card{QStringLiteral("invoice"), {}};
    card.hits << MemoryHitsCard::Hit{QStringLiteral("Firefox"),
                                     QStringLiteral("Invoice 12"),
                                     QStringLiteral("org.mozilla.firefox"),
                                     7,
                                     std::nullopt,
                                     QStringLiteral("https://shop.example/invoice/12"),
                                     QStringLiteral("screen"),
                                     at(1700000000.25),
                                     QStringLiteral("your «invoice» is ready")};
    card.hits << MemoryHitsCard::Hit{QStringLiteral("Files"), QStringLiteral("Q3.ods"), QStringLiteral("org.gnome.Nautilus"),
                                     std::nullopt, QStringLiteral("/home/u/Q3.ods"), std::nullopt,
                                     QStringLiteral("file"), at(1700000100), QString()};
    return card;
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(TimelineBlock, IdIsDesktopIdAndStartSecondsWithAFraction)
{
    EXPECT_EQ(block(90).id(), QStringLiteral("org.mozilla.firefox-90.0"));
    EXPECT_EQ(block(1700000000.25).id(), QStringLiteral("org.mozilla.firefox-1700000000.25"));
    EXPECT_EQ(block(0).id(), QStringLiteral("org.mozilla.firefox-0.0"));
    EXPECT_EQ(block(-1.5).id(), QStringLiteral("org.mozilla.firefox--1.5"));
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

TEST(MemoryChatCards, PayloadsReadBackToTheSameCardAndTheSameBytes)
{
    const MemoryHitsCard card = hits();
    const QJsonObject written = memorycards::payload(card);
    EXPECT_EQ(memorycards::hitsCard(written), card);
    // Through text and back (as a view's value goes through QML), nothing changes.
    const QJsonObject reread = QJsonDocument::fromJson(compact(written)).object();
    EXPECT_EQ(compact(memorycards::payload(*memorycards::hitsCard(reread))), compact(written));
    // Absent optionals are left out, not written empty.
    const QJsonObject second = written.value("hits").toArray().at(1).toObject();
    EXPECT_FALSE(second.contains("sessionID"));
    EXPECT_FALSE(second.contains("url"));
    EXPECT_EQ(written.value("hits").toArray().at(0).toObject().value("at").toDouble(), 1700000000.25);

    TimelineCard timeline{QStringLiteral("Today"), QStringLiteral("6h active"), {block(90), block(1700000000.25)}};
    timeline.blocks[1].document = QStringLiteral("/home/u/notes.md");
    const QJsonObject blocks = memorycards::payload(timeline);
    EXPECT_EQ(memorycards::timelineCard(blocks), timeline);
    EXPECT_EQ(blocks.value("blocks").toArray().at(1).toObject().value("id").toString(),
              QStringLiteral("org.mozilla.firefox-1700000000.25"));
    EXPECT_EQ(compact(memorycards::payload(*memorycards::timelineCard(QJsonDocument::fromJson(compact(blocks)).object()))),
              compact(blocks));
}

TEST(MemoryChatCards, APayloadOfAnotherShapeIsNoCard)
{
    const char *hitsCases[] = {
        R"({"query":3,"hits":[]})",
        R"({"query":"q","hits":"none"})",
        R"({"query":"q","hits":[1]})",
        R"({"query":"q","hits":[{"app":["Firefox"]}]})",
    };
    for (const char *text : hitsCases)
        EXPECT_EQ(memorycards::hitsCard(QJsonDocument::fromJson(text).object()), std::nullopt) << text;
    const char *timelineCases[] = {
        R"({"title":"t","blocks":{}})",
        R"({"title":"t","blocks":["b"]})",
        R"({"title":"t","blocks":[{"url":5}]})",
    };
    for (const char *text : timelineCases)
        EXPECT_EQ(memorycards::timelineCard(QJsonDocument::fromJson(text).object()), std::nullopt) << text;
    // Missing fields read as empty: an empty object is an empty card.
    EXPECT_EQ(memorycards::hitsCard(QJsonObject()), MemoryHitsCard{});
    EXPECT_EQ(memorycards::timelineCard(QJsonObject()), TimelineCard{});
}

TEST(MemoryChatCards, NumbersNoIntegerHoldsReadAsMissing)
{
    // A session id with a fraction or past 64 bits, and a moment past any date, read as absent
    // (converting them would be undefined), the rest of the card as stored.
    const auto hit = memorycards::hitsCard(QJsonDocument::fromJson(
        R"({"query":"q","hits":[{"app":"A","title":"t","bundleID":"a","kind":"screen","snippet":"",)"
        R"("sessionID":1e300,"at":1e300},{"app":"B","title":"u","bundleID":"b","kind":"screen","snippet":"",)"
        R"("sessionID":2.5,"at":1700000000}]})").object());
    ASSERT_TRUE(hit.has_value());
    ASSERT_EQ(hit->hits.size(), 2);
    EXPECT_EQ(hit->hits[0].sessionID, std::nullopt);
    EXPECT_FALSE(hit->hits[0].at.isValid());
    EXPECT_EQ(hit->hits[1].sessionID, std::nullopt);
    EXPECT_EQ(hit->hits[1].at, at(1700000000));
    const auto timeline = memorycards::timelineCard(QJsonDocument::fromJson(
        R"({"title":"t","blocks":[{"app":"A","bundleID":"a","title":"x","start":-1e300,"end":1e20,)"
        R"("sessionIDs":[1e300,3,-2.5,4]}]})").object());
    ASSERT_TRUE(timeline.has_value());
    ASSERT_EQ(timeline->blocks.size(), 1);
    EXPECT_FALSE(timeline->blocks[0].start.isValid());
    EXPECT_FALSE(timeline->blocks[0].end.isValid());
    EXPECT_EQ(timeline->blocks[0].sessionIDs, (QList<qint64>{3, 4}));
}

TEST(MemoryChatCards, CardsCarryTheirKindPayloadAndNote)
{
    const Card made = memorycards::card(hits());
    const auto *area = made.as<Card::Area>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->kind, QStringLiteral("memoryHits"));
    EXPECT_EQ(area->payload, memorycards::payload(hits()));
    EXPECT_EQ(area->note, (Card::Note{QStringLiteral("brain.head.profile"), QStringLiteral("2 memories for “invoice”"),
                                      QStringLiteral("Firefox · Invoice 12")}));
    EXPECT_EQ(memorycards::note(MemoryHitsCard{QStringLiteral("invoice"), {}}),
              (Card::Note{QStringLiteral("brain.head.profile"), QStringLiteral("Nothing in memory for “invoice”"), QString()}));
    MemoryHitsCard one = hits();
    one.hits.resize(1);
    EXPECT_EQ(memorycards::note(one).title, QStringLiteral("1 memory for “invoice”"));

    const Card timeline = memorycards::card(TimelineCard{QStringLiteral("Today"), QStringLiteral("6 h"), {}});
    EXPECT_EQ(timeline.as<Card::Area>()->kind, QStringLiteral("timeline"));
    EXPECT_EQ(timeline.as<Card::Area>()->note, (Card::Note{QStringLiteral("clock"), QStringLiteral("Today"), QStringLiteral("6 h")}));

    // The registered summaries read the view's value (the payload as a map) to the same lines;
    // a value that isn't such a card gives nothing, so the chat falls back to the note.
    const QVariantMap summary = memorycards::hitsSummary(area->payload.toVariantMap());
    EXPECT_EQ(summary.value("title").toString(), area->note.title);
    EXPECT_EQ(summary.value("detail").toString(), area->note.detail);
    EXPECT_EQ(summary.value("symbol").toString(), area->note.symbol);
    EXPECT_EQ(memorycards::timelineSummary(timeline.as<Card::Area>()->payload.toVariantMap()).value("detail"), "6 h");
    EXPECT_TRUE(memorycards::hitsSummary(QVariantMap{{"hits", "none"}}).isEmpty());
}

TEST(MemoryChatCards, ReopeningReadsAHitsSessionButNeverABlocks)
{
    const MemoryHitsCard card = hits();
    EXPECT_EQ(memorycards::recordedPlace(card.hits[0]),
              (RecordedPlace{QStringLiteral("org.mozilla.firefox"), 7, std::nullopt,
                             QStringLiteral("https://shop.example/invoice/12")}));
    const RecordedPlace place = memorycards::recordedPlace(block(90));
    EXPECT_EQ(place.sessionID, std::nullopt);
    EXPECT_EQ(place.url, QStringLiteral("https://example.com"));
}
