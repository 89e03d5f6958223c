#include "trips/visacheck.h"
#include "trips/tripstestsupport.h"

#include "support/coro.h"
#include "support/filesizelimit.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mivel;
using namespace mivel::VisaCheck;
using mivel::test::utc;

namespace {

Trip leg(const char *from, const char *to, const char *departs, const char *arrives = nullptr)
{
    Trip t;
    t.number = QStringLiteral("XX %1").arg(qHash(QByteArray(from) + to + departs) % 9000 + 100);
    t.from.code = QString::fromLatin1(from);
    t.to.code = QString::fromLatin1(to);
    t.departs = utc(departs);
    if (arrives)
        t.arrives = utc(arrives);
    t.confidence = Confidence::High;
    return t;
}

Answer answerOf(Need need, const char *checked = "2026-04-01T00:00:00Z")
{
    Answer a;
    a.need = need;
    a.checked = utc(checked);
    return a;
}

TEST(VisaQuestion, KeysAndHeadlines)
{
    Question q{QStringLiteral("DE"), QStringLiteral("US"), utc("2026-05-01T00:00:00Z"), 10, false};
    EXPECT_EQ(q.key(), QStringLiteral("DE>US>visit"));
    q.days = 30;
    EXPECT_EQ(q.key(), QStringLiteral("DE>US>visit"));
    q.days = 31;
    EXPECT_EQ(q.key(), QStringLiteral("DE>US>long"));
    q.transit = true;
    EXPECT_EQ(q.key(), QStringLiteral("DE>US>transit"));

    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    Answer a = answerOf(Need::None);
    EXPECT_EQ(headline(a, q), QStringLiteral("No visa needed"));
    a.maxStay = 90;
    EXPECT_EQ(headline(a, q), QStringLiteral("No visa needed · up to 90 days"));
    a.need = Need::Authorisation;
    EXPECT_EQ(headline(a, q), QStringLiteral("Travel authorisation needed for the United States"));
    a.name = QStringLiteral("ESTA");
    EXPECT_EQ(headline(a, q), QStringLiteral("ESTA needed for the United States"));
    q.country = QStringLiteral("EG");
    a.need = Need::OnArrival;
    EXPECT_EQ(headline(a, q), QStringLiteral("Visa on arrival in Egypt"));
    a.need = Need::Unsure;
    EXPECT_EQ(headline(a, q), QStringLiteral("Check entry rules for Egypt"));
    QLocale::setDefault(QLocale::c());
}

TEST(VisaHandled, KeepsTheNewest500Once)
{
    QStringList keys{QStringLiteral("a"), QStringLiteral("b")};
    addHandledKey(keys, QStringLiteral("a"));
    EXPECT_EQ(keys, (QStringList{"a", "b"}));
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QString::number(i);
    addHandledKey(many, QStringLiteral("new"));
    EXPECT_EQ(many.size(), 500);
    EXPECT_EQ(many.first(), QStringLiteral("1"));
    EXPECT_EQ(many.last(), QStringLiteral("new"));
}

TEST(VisaStore, AnAnswerReadsBackAsWritten)
{
    test::TempFolder folder;
    Answer a = answerOf(Need::Authorisation);
    a.name = QStringLiteral("ESTA");
    a.note = QStringLiteral("Apply online.");
    {
        Stores stores(folder.path());
        stores.answers.modify([&](auto &answers) {
            answers[QStringLiteral("DE>US>visit")] = a;
            answers[QStringLiteral("DE>EG>visit")] = answerOf(Need::OnArrival);
        });
        ASSERT_TRUE(stores.answers.save());
    }
    QFile file(folder.file(QStringLiteral("visas.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_TRUE(bytes.contains("\"onArrival\""));
    Stores again(folder.path());
    EXPECT_EQ(again.answers.value().at(QStringLiteral("DE>US>visit")), a);
}

TEST(VisaPassports, TheSettingElseTheDocumentsCountries)
{
    const QList<TravelDocument> docs{{true, std::nullopt, QStringLiteral("IT")},
                                     {true, std::nullopt, QStringLiteral("DE")},
                                     {true, std::nullopt, QStringLiteral("IT")},
                                     {false, std::nullopt, QStringLiteral("FR")}};
    EXPECT_EQ(passports({}, docs), (QStringList{"DE", "IT"}));
    EXPECT_EQ(passports(QStringLiteral("us"), docs), (QStringList{"us"}));
    EXPECT_EQ(passportChoice({}, docs).kind, PassportChoice::Kind::Several);
    EXPECT_EQ(passportChoice({}, {}).kind, PassportChoice::Kind::None);
    EXPECT_EQ(passportChoice(QStringLiteral("DE"), docs).kind, PassportChoice::Kind::One);
}

TEST(VisaQuestion, WhichLegsAskAndForHowLong)
{
    const Trip home = leg("CDG", "JFK", "2026-05-01T10:00:00Z");
    EXPECT_FALSE(question(home, {home}, QStringLiteral("US")));
    const Trip domestic = leg("FRA", "MUC", "2026-05-01T10:00:00Z");
    EXPECT_FALSE(question(domestic, {domestic}, QStringLiteral("IT")));
    const Trip noFrom = leg("", "JFK", "2026-05-01T10:00:00Z");
    EXPECT_FALSE(question(noFrom, {noFrom}, QStringLiteral("DE")));

    // Arrives 10:00; an onward flight from there at 09:00 the next day makes it a transit.
    const Trip in = leg("FRA", "DXB", "2026-05-01T04:00:00Z", "2026-05-01T10:00:00Z");
    const Trip on = leg("DXB", "SIN", "2026-05-02T09:00:00Z");
    const auto transit = question(in, {in, on}, QStringLiteral("DE"));
    ASSERT_TRUE(transit);
    EXPECT_TRUE(transit->transit);
    EXPECT_EQ(transit->days, 0);
    EXPECT_TRUE(transit->key().endsWith(QStringLiteral(">transit")));
    const Trip later = leg("DXB", "SIN", "2026-05-02T10:00:00Z");
    EXPECT_FALSE(question(in, {in, later}, QStringLiteral("DE"))->transit);

    // No arrival: the departure plus 3 hours; a stay end 36 hours later is 2 days.
    const Trip out = leg("FRA", "JFK", "2026-05-01T10:00:00Z");
    const Trip back = leg("JFK", "FRA", "2026-05-02T23:00:00Z");
    const auto visit = question(out, {out, back}, QStringLiteral("DE"));
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->arrives, utc("2026-05-01T13:00:00Z"));
    EXPECT_EQ(visit->days, 2);
    EXPECT_EQ(question(out, {out}, QStringLiteral("DE"))->days, 1);
    EXPECT_FALSE(question(back, {out, back}, QStringLiteral("DE")));
}

class VisaAnswers : public ::testing::Test
{
protected:
    test::TempFolder folder;
    std::shared_ptr<Stores> stores = std::make_shared<Stores>(folder.path());
    const QDateTime now = utc("2026-04-10T00:00:00Z");

    void store(const QString &key, const Answer &answer)
    {
        stores->answers.modify([&](auto &answers) { answers[key] = answer; });
    }
    Known from(const QString &setting, QList<TravelDocument> docs = {})
    {
        return Known{setting, std::move(docs), &stores->answers, &stores->unsaved};
    }
};

TEST_F(VisaAnswers, KnownPrefersThePassportThatNeedsNothing)
{
    const Trip t = leg("FRA", "JFK", "2026-05-01T10:00:00Z");
    const QList<TravelDocument> docs{{true, std::nullopt, QStringLiteral("IN")}, {true, std::nullopt, QStringLiteral("DE")}};
    store(QStringLiteral("IN>US>visit"), answerOf(Need::Visa));
    store(QStringLiteral("DE>US>visit"), answerOf(Need::None));
    EXPECT_EQ(known(t, {t}, from({}, docs))->first.passport, QStringLiteral("DE"));
    EXPECT_TRUE(entryFlags({t}, now, from({}, docs), stores->handled, true).isEmpty());
    store(QStringLiteral("DE>US>visit"), answerOf(Need::Unsure));
    EXPECT_EQ(known(t, {t}, from({}, docs))->first.passport, QStringLiteral("DE"));
    EXPECT_FALSE(known(leg("FRA", "CDG", "2026-05-01T10:00:00Z"), {}, from({}, docs)));
}

TEST_F(VisaAnswers, FlagsWithinNinetyDaysUntilDismissed)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    Answer esta = answerOf(Need::Authorisation);
    esta.name = QStringLiteral("ESTA");
    store(QStringLiteral("DE>US>visit"), esta);
    const Trip soon = leg("FRA", "JFK", "2026-07-08T10:00:00Z"); // 89 days
    const Trip far = leg("FRA", "JFK", "2026-07-10T10:00:00Z");  // 91 days
    const Trip other = leg("MUC", "EWR", "2026-05-01T10:00:00Z");
    QHash<QString, EntryFlag> flags = entryFlags({soon, far, other}, now, from(QStringLiteral("DE")), stores->handled, true);
    ASSERT_TRUE(flags.contains(soon.id()));
    EXPECT_FALSE(flags.contains(far.id()));
    EXPECT_EQ(flags.value(soon.id()).headline, QStringLiteral("ESTA needed for the United States"));
    EXPECT_FALSE(flags.value(soon.id()).visa);
    EXPECT_TRUE(entryFlags({soon}, now, from(QStringLiteral("DE")), stores->handled, false).isEmpty());
    stores->handled.modify([&](QStringList &keys) { addHandledKey(keys, flags.value(soon.id()).handledKey); });
    flags = entryFlags({soon, other}, now, from(QStringLiteral("DE")), stores->handled, true);
    EXPECT_FALSE(flags.contains(soon.id()));
    EXPECT_TRUE(flags.contains(other.id()));
    store(QStringLiteral("DE>US>visit"), answerOf(Need::OnArrival));
    EXPECT_TRUE(entryFlags({other}, now, from(QStringLiteral("DE")), stores->handled, true).isEmpty());
    QLocale::setDefault(QLocale::c());
}

TEST(VisaAbroad, NeedsPassportAndGoesAbroadSoon)
{
    const QDateTime now = utc("2026-04-10T00:00:00Z");
    const Trip unknownFrom = leg("QQQ", "JFK", "2026-05-01T10:00:00Z");
    const Trip unknownTo = leg("FRA", "QQQ", "2026-05-01T10:00:00Z");
    EXPECT_TRUE(goesAbroadSoon(unknownFrom, now));
    EXPECT_FALSE(goesAbroadSoon(unknownTo, now));
    EXPECT_TRUE(needsPassport({unknownFrom}, now, {}, {}, true));
    EXPECT_FALSE(needsPassport({unknownFrom}, now, QStringLiteral("ZZ"), {}, true));
    EXPECT_FALSE(needsPassport({unknownFrom}, now, {}, {}, false));
}

// ---- the AI's reply ----

TEST(VisaReply, ReadsTheObjectAndDistrustsWhatIsNotSure)
{
    const QDateTime checked = utc("2026-04-10T00:00:00Z");
    struct Case {
        const char *reply;
        std::optional<Need> need; // none: no answer at all
    } cases[] = {
        {R"(Here you go: {"need": "visa", "sure": true, "source": "https://gov.example/visa"} hope that helps)", Need::Visa},
        {R"({"need": "On-Arrival", "sure": true, "source": "https://gov.example/"})", Need::OnArrival},
        {R"({"need": "ETA", "sure": true, "source": "https://gov.example/"})", Need::Authorisation},
        {R"({"need": "authorization", "sure": true, "source": "https://gov.example/"})", Need::Authorisation},
        {R"({"need": "e-visa", "sure": true, "source": "https://gov.example/"})", Need::Unsure},
        {R"({"need": "visa", "sure": true, "source": "http://gov.example/"})", Need::Unsure},
        {R"({"need": "visa", "sure": "true", "source": "https://gov.example/"})", Need::Unsure},
        {R"({"need": "visa", "sure": true, "source": "file:///etc/passwd"})", Need::Unsure},
        {R"({"need": "none", "sure": true})", Need::Unsure},
        {R"({"need": "visa", "sure": true)", std::nullopt},
        {R"(} {)", std::nullopt},
        {R"({not json})", std::nullopt},
        {R"([{"need": "visa"}])", Need::Unsure},
    };
    for (const Case &c : cases) {
        const auto answer = parseAnswer(QString::fromUtf8(c.reply), checked);
        ASSERT_EQ(answer.has_value(), c.need.has_value()) << c.reply;
        if (answer) {
            EXPECT_EQ(answer->need, *c.need) << c.reply;
            EXPECT_EQ(answer->checked, checked);
        }
    }
}

TEST(VisaReply, TheOtherFields)
{
    const auto a = parseAnswer(QStringLiteral(R"({"need": "authorisation", "name": "ESTA", "max_stay_days": 90.7,
        "passport_validity": "", "note": "  Apply online.\n", "source": "https://esta.cbp.dhs.gov/", "sure": true})"),
                               utc("2026-04-10T00:00:00Z"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, QStringLiteral("ESTA"));
    EXPECT_EQ(a->maxStay, 90);
    EXPECT_EQ(a->passportRule, QString());
    EXPECT_EQ(a->note, QStringLiteral("Apply online."));
    EXPECT_EQ(a->source, QStringLiteral("https://esta.cbp.dhs.gov/"));
    for (const char *stay : {R"("90")", "null", "1e300", "-3"})
        EXPECT_FALSE(parseAnswer(QStringLiteral(R"({"max_stay_days": %1})").arg(QLatin1String(stay)), {})->maxStay) << stay;
    const auto empty = parseAnswer(QStringLiteral(R"({"name": ""})"), {});
    EXPECT_FALSE(empty->name);
    EXPECT_FALSE(empty->passportRule);
}

TEST(VisaPrompt, NamesThePassportTheCountryTheDayAndTheStay)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const Question q{QStringLiteral("DE"), QStringLiteral("US"), utc("2026-03-14T12:00:00Z"), 1, false};
    const QString text = prompt(q);
    EXPECT_TRUE(text.contains(QStringLiteral("The traveller holds a passport of Germany (DE). They arrive in United States (US) on 14 March 2026, for about 1 day as a visitor (tourism).")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("set \"sure\" to false.")));
    QLocale::setDefault(QLocale::c());
}

TEST(VisaPrompt, WritesTheArrivalDayInTheLocalesOwnOrder)
{
    const struct {
        const char *locale;
        const char *day;
    } cases[] = {
        {"en_GB", " on 14 March 2026, "},
        {"en_US", " on March 14, 2026, "},
        {"de_DE", " on 14. März 2026, "},
    };
    const Question q{QStringLiteral("DE"), QStringLiteral("US"), utc("2026-03-14T12:00:00Z"), 1, false};
    for (const auto &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QString text = prompt(q);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.day))) << c.locale << ": " << text.toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

// ---- the refresh ----

class VisaRefresh : public VisaAnswers
{
protected:
    QStringList asked;
    std::optional<QString> reply = QStringLiteral(R"({"need": "authorisation", "sure": true, "source": "https://gov.example/"})");
    Ask ask()
    {
        return [this](QString text) -> QCoro::Task<std::optional<QString>> {
            asked << text;
            std::optional<QString> copy = reply; // co_return of a member would move it away
            co_return copy;
        };
    }
};

TEST_F(VisaRefresh, AsksTheEarliestStaleQuestionsUpToTheLimit)
{
    const QList<Trip> trips{leg("FRA", "JFK", "2026-05-05T10:00:00Z"), leg("FRA", "DEL", "2026-05-01T10:00:00Z"),
                            leg("FRA", "NRT", "2026-05-03T10:00:00Z"), leg("FRA", "GRU", "2026-05-04T10:00:00Z"),
                            leg("FRA", "SYD", "2026-05-02T10:00:00Z")};
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now, ask(), 0, stores)), 0);
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now, ask(), 3, stores)), 3);
    const auto answers = stores->answers.value();
    EXPECT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers.count(QStringLiteral("DE>IN>visit")));
    EXPECT_TRUE(answers.count(QStringLiteral("DE>AU>visit")));
    EXPECT_TRUE(answers.count(QStringLiteral("DE>JP>visit")));
    // Fresh answers are not asked again; the other two are.
    asked.clear();
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now.addSecs(3600), ask(), 3, stores)), 2);
    Stores reread(folder.path());
    EXPECT_EQ(reread.answers.value().size(), 5u);
}

// A lookup that gives nothing is not paid for again on every refresh.
TEST_F(VisaRefresh, AFailedLookupWaitsBeforeItIsAskedAgain)
{
    const QList<Trip> trips{leg("FRA", "JFK", "2026-05-05T10:00:00Z")};
    reply = QStringLiteral("I could not find it.");
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now, ask(), 3, stores)), 1);
    EXPECT_TRUE(stores->answers.value().empty());
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now.addSecs(600), ask(), 3, stores)), 0);
    reply = QStringLiteral(R"({"need": "none", "sure": true, "source": "https://gov.example/"})");
    EXPECT_EQ(test::await(refresh(trips, QStringLiteral("DE"), now.addSecs(kRetryAfterSeconds + 1), ask(), 3, stores)), 1);
    EXPECT_EQ(stores->answers.value().size(), 1u);
}

// A looked-up answer the disk won't take: the file keeps the answers it had, the new one is shown
// with why it isn't saved (where it shows and on its entry warning), and the next refresh saves it
// without asking again.
TEST_F(VisaRefresh, AnAnswerThatCannotBeSavedIsSaidAndSavedAtTheNextRefresh)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    const Trip usa = leg("FRA", "JFK", "2026-05-05T10:00:00Z");
    const Trip india = leg("FRA", "DEL", "2026-05-01T10:00:00Z");
    store(QStringLiteral("DE>US>visit"), answerOf(Need::Authorisation, "2026-04-09T00:00:00Z"));
    ASSERT_TRUE(stores->answers.save());
    QFile file(folder.file(QStringLiteral("visas.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    reply = QStringLiteral(R"({"need": "visa", "sure": true, "source": "https://gov.example/"})");

    {
        const test::FileSizeLimit full(16);
        EXPECT_EQ(test::await(refresh({usa, india}, QStringLiteral("DE"), now, ask(), 3, stores)), 1);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the answers saved before stay as they were";
    file.close();
    EXPECT_EQ(stores->answers.value().size(), 2u) << "the new answer is kept here meanwhile";
    const auto asked = question(india, {usa, india}, QStringLiteral("DE"));
    ASSERT_TRUE(asked);
    const std::optional<QString> note = unsavedNote(from(QStringLiteral("DE")), *asked);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->startsWith(QStringLiteral("Mivel couldn't save this entry answer, so it would be gone after a "
                                                "restart; it tries again at the next check (Couldn't save visas.json: ")))
        << note->toStdString();
    EXPECT_FALSE(unsavedNote(from(QStringLiteral("DE")), *question(usa, {usa, india}, QStringLiteral("DE"))));
    QHash<QString, EntryFlag> flags = entryFlags({usa, india}, now, from(QStringLiteral("DE")), stores->handled, true);
    EXPECT_EQ(flags.value(india.id()).unsaved, note);
    EXPECT_EQ(flags.value(usa.id()).unsaved, std::nullopt);

    // with room again, the next refresh saves it and asks nothing
    const qsizetype lookups = this->asked.size();
    EXPECT_EQ(test::await(refresh({usa, india}, QStringLiteral("DE"), now.addSecs(60), ask(), 3, stores)), 0);
    EXPECT_EQ(this->asked.size(), lookups);
    EXPECT_FALSE(unsavedNote(from(QStringLiteral("DE")), *asked));
    EXPECT_EQ(Stores(folder.path()).answers.value().size(), 2u);
    QLocale::setDefault(QLocale::c());
}

TEST_F(VisaRefresh, UnsureAnswersAreAskedAgainAfterADay)
{
    const Trip t = leg("FRA", "JFK", "2026-06-30T10:00:00Z");
    Answer unsure = answerOf(Need::Unsure, "2026-04-09T01:00:00Z");
    store(QStringLiteral("DE>US>visit"), unsure);
    EXPECT_EQ(test::await(refresh({t}, QStringLiteral("DE"), now, ask(), 3, stores)), 0);
    EXPECT_EQ(test::await(refresh({t}, QStringLiteral("DE"), utc("2026-04-10T01:00:01Z"), ask(), 3, stores)), 1);
    // Other answers last 30 days, or 7 when the arrival is within 14 days.
    Answer a = answerOf(Need::None, "2026-04-01T00:00:00Z");
    const Question far{QStringLiteral("DE"), QStringLiteral("US"), utc("2026-06-30T10:00:00Z"), 1, false};
    const Question near{QStringLiteral("DE"), QStringLiteral("US"), utc("2026-04-15T10:00:00Z"), 1, false};
    EXPECT_TRUE(isFresh(a, far, now));
    EXPECT_FALSE(isFresh(a, near, now));
}

} // namespace
