// The promises and trips tools over doubles of the promise finder and the trip store.
#include "memory/insights/openpromises.h"
#include "memory/insights/upcomingtrips.h"

#include "insighttesting.h"

#include <QJsonObject>
#include <QTimer>

namespace mivel::test {
namespace {

using Confidence = FindingConfidence;

class PromiseDouble final : public PromiseSource
{
public:
    QCoro::Task<QList<PromiseFinding>> find(QDateTime since, std::chrono::seconds readLimit) override
    {
        askedSince = since;
        askedLimit = readLimit;
        if (gate)
            co_await gate->pass();
        // QCoro 0.8 moves from an lvalue given to co_return: hand it a copy.
        QList<PromiseFinding> found = promises;
        co_return found;
    }
    QString taskText(const QString &line, const QString &person) const override
    {
        return QStringLiteral("task(%1|%2)").arg(line, person);
    }
    PromiseFinding::Area areaOf(const PromiseFinding &promise) const override
    {
        return promise.source.contains(QStringLiteral("WhatsApp")) ? PromiseFinding::Area::Life
                                                                   : PromiseFinding::Area::Work;
    }

    QList<PromiseFinding> promises;
    Gate *gate = nullptr;
    QDateTime askedSince;
    std::chrono::seconds askedLimit{0};
};

class TripDouble final : public TripSource
{
public:
    QCoro::Task<QList<TripFinding>> upcoming(QDateTime now, int days, Freshness freshness) override
    {
        askedNow = now;
        askedDays = days;
        askedFreshness = freshness;
        QList<TripFinding> found = trips;
        co_return found;
    }
    bool readsBookingMail() const override { return mail; }

    QList<TripFinding> trips;
    bool mail = false;
    QDateTime askedNow;
    int askedDays = -1;
    Freshness askedFreshness = Freshness::Cached;
};

PromiseFinding promise(const QString &text, const QString &to, Confidence confidence, const QString &source = QStringLiteral("Mail"))
{
    PromiseFinding p;
    p.text = text;
    p.to = to;
    p.source = source;
    p.at = local("2025-06-16T09:00");
    p.confidence = confidence;
    return p;
}

class PromisesTest : public InsightTest
{
protected:
    QDateTime now = local("2025-06-18T10:00");
    std::shared_ptr<PromiseDouble> source = std::make_shared<PromiseDouble>();
    ToolReply promises(const QJsonObject &arguments = {}, std::chrono::milliseconds limit = OpenPromises::kFindLimit)
    {
        return call(std::make_shared<OpenPromises>(source, fixedClock(now), limit), arguments);
    }
};

TEST(PromiseCard, TheNoteLeavesOutWhatIsntKnown)
{
    struct Case { const char *to; const char *source; const char *detail; };
    const Case cases[] = {{"", "Mail", "Mail"}, {"", "", ""}, {"Ann", "Slack", "Ann · Slack"}, {"Ann", "", "Ann"}};
    for (const Case &c : cases) {
        const Card card = OpenPromises::card(promise(QStringLiteral("Call"), QString::fromUtf8(c.to), Confidence::High,
                                                     QString::fromUtf8(c.source)));
        EXPECT_EQ(card.as<Card::Area>()->note.detail, QString::fromUtf8(c.detail)) << c.to << c.source;
    }
}

TEST_F(PromisesTest, SureOnesAreCardsUncertainOnesQuestionsLowOnesDropped)
{
    for (int i = 0; i < 7; ++i)
        source->promises << promise(QStringLiteral("I'll send part %1").arg(i), QStringLiteral("Rusa Roth"), Confidence::High);
    source->promises << promise(QStringLiteral("I'll call"), QStringLiteral("Teno"), Confidence::Medium);
    source->promises << promise(QStringLiteral("maybe"), QStringLiteral("Teno"), Confidence::Low);
    const QJsonObject answer = replyObject(promises());
    EXPECT_EQ(source->askedSince, now.addSecs(-1209600));
    EXPECT_EQ(source->askedLimit, std::chrono::seconds(12));
    EXPECT_EQ(context->shown.size(), 5);
    // A card of the promises' kind: its payload as that area reads it, its note for the chat.
    const auto *card = context->shown[0].as<Card::Area>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind, QStringLiteral("promise"));
    EXPECT_EQ(card->payload, (QJsonObject{{QStringLiteral("text"), QStringLiteral("I'll send part 0")},
                                          {QStringLiteral("source"), QStringLiteral("Mail")},
                                          {QStringLiteral("to"), QStringLiteral("Rusa Roth")}}));
    EXPECT_EQ(card->note, (Card::Note{QStringLiteral("quote.opening"), QStringLiteral("I'll send part 0"),
                                      QStringLiteral("Rusa Roth · Mail")}));
    EXPECT_EQ(answer.value(QStringLiteral("promises")).toArray().size(), 7);
    EXPECT_EQ(answer.value(QStringLiteral("not_sure")).toArray().size(), 1);
    EXPECT_EQ(answer.value(QStringLiteral("note")).toString(), OpenPromises::foundNote());
}

TEST_F(PromisesTest, EntriesCarryTheWordingTheDatesAndTheArea)
{
    PromiseFinding clear = promise(QStringLiteral("I'll send you the deck"), QStringLiteral("Rusa"), Confidence::High,
                                   QStringLiteral("WhatsApp — Rusa"));
    clear.clear = QStringLiteral("Send Rusa the deck");
    clear.due = local("2025-06-20T17:00");
    clear.reply = QStringLiteral("Thanks!");
    source->promises << clear
                     << promise(QStringLiteral("I will review it"), QStringLiteral("Teno"), Confidence::Medium);
    const QJsonObject answer = replyObject(promises());
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(answer.value(QStringLiteral("promises")).toArray().first().toObject(),
              (QJsonObject{{QStringLiteral("promise"), QStringLiteral("Send Rusa the deck")},
                           {QStringLiteral("their_words"), QStringLiteral("I'll send you the deck")},
                           {QStringLiteral("to"), QStringLiteral("Rusa")},
                           {QStringLiteral("reply"), QStringLiteral("Thanks!")},
                           {QStringLiteral("area"), QStringLiteral("life")},
                           {QStringLiteral("where"), QStringLiteral("WhatsApp — Rusa")},
                           {QStringLiteral("said"), shortDateTime(local("2025-06-16T09:00"))},
                           {QStringLiteral("due"), shortDateTime(local("2025-06-20T17:00"))}}));
    const QJsonObject unsure = answer.value(QStringLiteral("not_sure")).toArray().first().toObject();
    EXPECT_EQ(unsure.value(QStringLiteral("promise")).toString(), QStringLiteral("task(I will review it|Teno)"));
    EXPECT_EQ(unsure.value(QStringLiteral("due")).toString(), QString());
    EXPECT_EQ(unsure.value(QStringLiteral("reply")).toString(), QString());
    EXPECT_EQ(unsure.value(QStringLiteral("area")).toString(), QStringLiteral("work"));
}

TEST_F(PromisesTest, APersonKeepsPromisesToThemOrWhereTheyAreNamed)
{
    source->promises << promise(QStringLiteral("a"), QStringLiteral("Rusa Roth"), Confidence::High)
                     << promise(QStringLiteral("b"), QStringLiteral("Teno"), Confidence::High, QStringLiteral("Chat with RUSA and Teno"))
                     << promise(QStringLiteral("c"), QStringLiteral("Teno"), Confidence::High, QStringLiteral("Mail"));
    const QJsonArray kept = replyObject(promises({{QStringLiteral("person"), QStringLiteral("rusa")}}))
                                .value(QStringLiteral("promises")).toArray();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[1].toObject().value(QStringLiteral("their_words")).toString(), QStringLiteral("b"));
    // Only spaces: no person.
    EXPECT_EQ(replyObject(promises({{QStringLiteral("person"), QStringLiteral("   ")}}))
                  .value(QStringLiteral("promises")).toArray().size(), 3);
}

TEST_F(PromisesTest, OnlyUncertainOnesShowNoCardButTheFoundNote)
{
    source->promises << promise(QStringLiteral("I'll look"), QStringLiteral("Teno"), Confidence::Medium);
    const QJsonObject answer = replyObject(promises());
    EXPECT_TRUE(context->shown.isEmpty());
    EXPECT_TRUE(answer.value(QStringLiteral("promises")).toArray().isEmpty());
    EXPECT_EQ(answer.value(QStringLiteral("note")).toString(), OpenPromises::foundNote());
}

TEST_F(PromisesTest, NothingFoundSaysSo)
{
    EXPECT_EQ(replyObject(promises()), (QJsonObject{{QStringLiteral("promises"), QJsonArray()},
                                                    {QStringLiteral("not_sure"), QJsonArray()},
                                                    {QStringLiteral("note"), OpenPromises::nothingNote()}}));
}

TEST_F(PromisesTest, AFinderThatTakesTooLongIsAnErrorNotNothing)
{
    Gate never;
    source->gate = &never;
    const ToolReply reply = promises({}, std::chrono::milliseconds(50));
    EXPECT_TRUE(reply.isError);
    EXPECT_TRUE(reply.text.contains(QStringLiteral("took too long")));
    never.open(); // lets the abandoned search end
}

class TripsTest : public InsightTest
{
protected:
    QDateTime now = local("2025-06-18T10:00");
    std::shared_ptr<TripDouble> source = std::make_shared<TripDouble>();
    QJsonObject trips(const QJsonObject &arguments = {})
    {
        return replyObject(call(std::make_shared<UpcomingTrips>(source, fixedClock(now)), arguments));
    }
};

TripFinding trip(TripFinding::Kind kind, const QString &number, Confidence confidence)
{
    TripFinding t;
    t.kind = kind;
    t.number = number;
    t.carrier = QStringLiteral("ITA Airways");
    t.from = {QStringLiteral("FCO"), QStringLiteral("Rome")};
    t.to = {QStringLiteral("MXP"), QStringLiteral("Milan")};
    t.departs = local("2025-06-20T07:00");
    t.source = QStringLiteral("Calendar");
    t.confidence = confidence;
    return t;
}

TEST(TripsDays, AreCutAndBounded)
{
    const struct {
        QJsonValue value;
        int days;
    } cases[] = {{QJsonValue(QJsonValue::Undefined), 60}, {2.9, 2}, {0, 0}, {-5, 0}, {1e300, 3650},
                 {QStringLiteral("7"), 7}, {QStringLiteral("nan"), 60}};
    for (const auto &c : cases) {
        QJsonObject arguments;
        if (!c.value.isUndefined())
            arguments.insert(QStringLiteral("days"), c.value);
        EXPECT_EQ(UpcomingTrips::days(arguments), c.days);
    }
}

TEST_F(TripsTest, TheStoreIsAskedAfreshAndSureTripsBecomeCards)
{
    for (int i = 0; i < 6; ++i)
        source->trips << trip(TripFinding::Kind::Flight, QStringLiteral("AZ %1").arg(i), Confidence::High);
    const QJsonObject answer = trips({{QStringLiteral("days"), 2.9}});
    EXPECT_EQ(source->askedDays, 2);
    EXPECT_EQ(source->askedNow, now);
    EXPECT_EQ(source->askedFreshness, TripSource::Freshness::Fresh);
    ASSERT_EQ(context->shown.size(), 4);
    const auto *card = context->shown[0].as<Card::Area>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind, QStringLiteral("trip"));
    EXPECT_EQ(card->note.symbol, QStringLiteral("airplane"));
    EXPECT_EQ(card->note.title, QStringLiteral("Flight to Milan"));
    EXPECT_TRUE(card->note.detail.startsWith(QStringLiteral("AZ 0 · "))) << card->note.detail.toStdString();
    EXPECT_EQ(card->payload.value(QStringLiteral("to")).toObject(),
              (QJsonObject{{QStringLiteral("code"), QStringLiteral("MXP")}, {QStringLiteral("city"), QStringLiteral("Milan")}}));
    EXPECT_EQ(card->payload.value(QStringLiteral("departs")).toDouble() * 1000, double(local("2025-06-20T07:00").toMSecsSinceEpoch()));
    EXPECT_EQ(answer.value(QStringLiteral("trips")).toArray().size(), 6);
    EXPECT_EQ(answer.value(QStringLiteral("note")).toString(),
              QStringLiteral("They're shown to the user as cards; answer in a line or two."));
}

TEST(TripCard, ATrainWithUnknownPlacesIsTitledByItsNumber)
{
    TripFinding train = trip(TripFinding::Kind::Train, QStringLiteral("ICE 591"), Confidence::High);
    train.from = {};
    const Card card = UpcomingTrips::card(train);
    const auto *area = card.as<Card::Area>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->note.symbol, QStringLiteral("tram.fill"));
    EXPECT_EQ(area->note.title, QStringLiteral("Train ICE 591"));
    EXPECT_FALSE(area->payload.contains(QStringLiteral("from")));
    EXPECT_EQ(area->payload.value(QStringLiteral("kind")).toString(), QStringLiteral("train"));
}

TEST_F(TripsTest, AnUncertainTripIsAskedAbout)
{
    TripFinding train = trip(TripFinding::Kind::Train, QStringLiteral("9512"), Confidence::Medium);
    train.to = {};
    source->trips << trip(TripFinding::Kind::Flight, QStringLiteral("AZ 1"), Confidence::High) << train
                  << trip(TripFinding::Kind::Flight, QStringLiteral("offer"), Confidence::Low);
    const QJsonObject answer = trips();
    EXPECT_EQ(context->shown.size(), 1);
    EXPECT_EQ(answer.value(QStringLiteral("not_sure")).toArray(),
              (QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Train 9512")},
                                      {QStringLiteral("departs"), shortDateTime(local("2025-06-20T07:00"))},
                                      {QStringLiteral("found_in"), QStringLiteral("Calendar")}}}));
    EXPECT_TRUE(answer.value(QStringLiteral("note")).toString().startsWith(QStringLiteral("Items in not_sure")));
}

TEST_F(TripsTest, ASureTripListsEveryDetail)
{
    TripFinding leg = trip(TripFinding::Kind::Train, QStringLiteral("FR 9512"), Confidence::High);
    leg.from = {QString(), QStringLiteral("Roma Termini")};
    leg.seat = QStringLiteral("7A");
    source->trips << leg;
    const QJsonObject entry = trips().value(QStringLiteral("trips")).toArray().first().toObject();
    EXPECT_EQ(entry.keys(), (QStringList{QStringLiteral("arrives"), QStringLiteral("booking"), QStringLiteral("carrier"),
                                         QStringLiteral("departs"), QStringLiteral("found_in"), QStringLiteral("from"),
                                         QStringLiteral("gate"), QStringLiteral("kind"), QStringLiteral("number"),
                                         QStringLiteral("seat"), QStringLiteral("terminal"), QStringLiteral("to")}));
    EXPECT_EQ(entry.value(QStringLiteral("kind")).toString(), QStringLiteral("train"));
    EXPECT_EQ(entry.value(QStringLiteral("from")).toString(), QStringLiteral("Roma Termini "));
    EXPECT_EQ(entry.value(QStringLiteral("to")).toString(), QStringLiteral("Milan MXP"));
    EXPECT_EQ(entry.value(QStringLiteral("booking")).toString(), QString());
    EXPECT_EQ(entry.value(QStringLiteral("arrives")).toString(), QString());
    EXPECT_EQ(entry.value(QStringLiteral("seat")).toString(), QStringLiteral("7A"));
}

TEST_F(TripsTest, NothingFoundSaysWhetherBookingMailWasRead)
{
    EXPECT_EQ(trips().value(QStringLiteral("note")).toString(),
              QStringLiteral("No flights or trains found in the calendar (Mivel isn't reading mail, so booking emails weren't checked)."));
    source->mail = true;
    EXPECT_EQ(trips().value(QStringLiteral("note")).toString(),
              QStringLiteral("No flights or trains found in the calendar or recent booking emails."));
    EXPECT_TRUE(context->shown.isEmpty());
}

} // namespace
} // namespace mivel::test
