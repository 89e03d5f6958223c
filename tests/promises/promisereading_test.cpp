// The promise texts (chat times, keys, persons from window titles, excerpts, tasks), the two
// AI questions and the lenient reading of their answers.

#include "promises/briefpromise.h"
#include "promises/promisereading.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::promises;

namespace {

const QTimeZone kRome("Europe/Rome");

brief::Promise promise(const QString &text, const QString &to = {}, const QString &excerpt = {})
{
    brief::Promise p;
    p.text = text;
    p.to = to;
    p.source = QStringLiteral("Slack · Anna (DM)");
    p.at = QDateTime(QDate(2026, 3, 5), QTime(9, 41), kRome);
    p.excerpt = excerpt;
    return p;
}

LocalClock englishRome()
{
    LocalClock clock;
    clock.zone = kRome;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    clock.hours = HourCycle::Locale;
    return clock;
}

} // namespace

TEST(PromiseTexts, StripTimestamp)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"[9:41 AM] I'll call you", "I'll call you"},
        {"  [09.41] send it ", "send it"},
        {"[9:41 p.m.] ok", "ok"},
        {"9:41 PM I'll call", "I'll call"},
        {"09.41 I'll call", "I'll call"},
        {"9:41I'll call", "9:41I'll call"}, // a bare time needs a blank after it
        {"[9:41 I'll call", "I'll call"},   // the bracket of a time cut off before "I'll"
        {"At 9:41 I'll call", "At 9:41 I'll call"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brief::stripTimestamp(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(PromiseTexts, KeysFoldTimesCountsCaseAndAccents)
{
    EXPECT_EQ(brief::promiseKey(QStringLiteral("[9:41] I'll send the Café menu!"), QStringLiteral("(3) Zoë Ng")),
              QStringLiteral("illsendthecafemenu|zoeng"));
    EXPECT_EQ(brief::promiseKey(QStringLiteral("I'll send the cafe menu"), QStringLiteral("zoe ng!")),
              brief::promiseKey(QStringLiteral("[9:41] I'll send the Café menu!"), QStringLiteral("(3) Zoë Ng")));
    // The count is dropped from the person only.
    EXPECT_EQ(brief::promiseKey(QStringLiteral("(2) call"), QString()), QStringLiteral("2call|"));
    EXPECT_EQ(brief::promiseKey(QString(), QString()), QStringLiteral("|"));
}

TEST(PromiseTexts, PersonFromWindowTitle)
{
    const struct {
        const char *title;
        const char *person;
    } cases[] = {
        {"Anna Rossi (DM) - Slack", "Anna Rossi"},
        {"Tomas | Microsoft Teams", "Tomas"},
        {"Family (Group) - WhatsApp", "Family"},
        {"#general - Slack", ""},
        {"Invoice: March - Mail", ""},
        {"RE budget - Mail", ""},
        {"Re: budget", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(brief::personFromTitle(QString::fromUtf8(c.title)).toStdString(), c.person) << c.title;
    EXPECT_EQ(brief::personFromTitle(QString(61, u'a')), QString());
    EXPECT_EQ(brief::personFromTitle(QString(60, u'a')), QString(60, u'a'));
}

TEST(PromiseTexts, ExcerptAroundTheLine)
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines[15] = QStringLiteral("Me: Sure, I’ll send the Café menu tonight");
    const QString text = lines.join(u'\n');
    const QString excerpt = brief::promiseExcerpt(QStringLiteral("sure, i’ll send the cafe menu tonight"), text, 6, 10);
    EXPECT_TRUE(excerpt.startsWith(QStringLiteral("line 9\n")));
    EXPECT_TRUE(excerpt.endsWith(QStringLiteral("\nline 25")));
    // Near the ends the window stops at the text's first and last lines.
    EXPECT_TRUE(brief::promiseExcerpt(QStringLiteral("line 2"), text, 6, 10).startsWith(QStringLiteral("line 0\n")));
    // Not found: the line itself, cut to 400 characters.
    EXPECT_EQ(brief::promiseExcerpt(QString(500, u'z'), text, 6, 10), QString(400, u'z'));
}

TEST(PromiseTexts, TaskTextSaysThePersonsName)
{
    const struct {
        const char *line;
        const char *person;
        const char *task;
    } cases[] = {
        {"I'll send you your slides tomorrow!", "Anna Rossi", "Send Anna Anna's slides tomorrow"},
        {"I'll call you.", "(2) Tomas", "Call Tomas"},
        {"I'll call you", "", "Call them"},
        {"I'll send your keys", "Rossi, Anna", "Send their keys"},
        {"I'll book the table", "Anna", "Book the table"},
        {"You know I'll ask you", "Anna", "Ask Anna"},
        {"see you", "Anna", "See you"}, // no promise phrase: the line as it is
    };
    for (const auto &c : cases)
        EXPECT_EQ(brief::taskText(QString::fromUtf8(c.line), QString::fromUtf8(c.person)).toStdString(), c.task)
            << c.line;
}

TEST(PromiseReadingPrompt, ItemBlocks)
{
    const QList<brief::Promise> batch = {
        promise(QStringLiteral("I'll send the deck"), QStringLiteral("Anna"), QStringLiteral("Anna: deck?\nMe: I'll send the deck")),
        promise(QStringLiteral("I'll book it")),
    };
    const QString prompt = readingPrompt(batch, QStringLiteral("the user"), englishRome());
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("the user made each promise below in a message.")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("say back what the user promised as one short")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("Start with a verb, as a task for the user, in the language")));
    EXPECT_TRUE(prompt.contains(
        QStringLiteral("like {\"1\":{\"promise\":\"…\",\"area\":\"work\",\"reply\":\"…\",\"done\":false}}.\n")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nItem 1\nTheir words: «I'll send the deck»\nTo: Anna\nSeen in: Slack · "
                                               "Anna (DM), Mar 5, 2026, 9:41\u202FAM\nThe messages around them:\n"
                                               "«Anna: deck?\nMe: I'll send the deck»\n")))
        << prompt.toStdString();
    // No person: no "To:" line; no excerpt: no messages block.
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\nItem 2\nTheir words: «I'll book it»\nSeen in: Slack · Anna (DM), "
                                               "Mar 5, 2026, 9:41\u202FAM\n")))
        << prompt.toStdString();
    // The excerpt is cut to 2,000 characters.
    const QString long_ = readingPrompt({promise(QStringLiteral("x"), {}, QString(2500, u'e'))}, QStringLiteral("Sam"), englishRome());
    EXPECT_TRUE(long_.contains(QStringLiteral("«") + QString(2000, u'e') + QStringLiteral("»")));
}

TEST(PromiseTwinsPrompt, NumbersOldestFirstWithTheClearWording)
{
    brief::Promise first = promise(QStringLiteral("I'll send it"), QStringLiteral("Anna"));
    first.clear = QStringLiteral("Send Anna the deck");
    const brief::Promise second = promise(QStringLiteral("will do"), QStringLiteral("Anna"), QString(1500, u'm'));
    const QString prompt = twinsPrompt({first, second}, QStringLiteral("Sam"), englishRome());
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Sam made these promises to Anna, each shown with")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("{\"same\":[[1,3]]}, each list the numbers of one task, or {\"same\":[]}")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nPromise 1: Send Anna the deck\nTheir words: «I'll send it»\nSeen: ")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nPromise 2: will do\n")));
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("«") + QString(1200, u'm') + QStringLiteral("»\n")));
    EXPECT_TRUE(twinsPrompt({}, QStringLiteral("Sam")).startsWith(QStringLiteral("Sam made these promises to the same person,")));
}

TEST(PromiseReadings, AnswerShapes)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), kRome);
    struct Case {
        const char *name;
        const char *answer;
        std::vector<int> items; // the item numbers read; empty: no result
    };
    const Case cases[] = {
        {"prose around", "Sure! {\"1\":{\"promise\":\"Send the deck\"}} Hope that helps.", {1}},
        {"fenced", "```json\n{\"2\":{\"promise\":\"Send the deck\"}}\n```", {2}},
        {"brace in the prose before", "Use {braces}: {\"1\":{\"promise\":\"Send the deck\"}}", {}},
        {"0 and 9 skipped, +3 counts", "{\"0\":{\"promise\":\"Send it\"},\"9\":{\"promise\":\"Send it\"},\"+3\":{\"promise\":\"Send it\"}}", {3}},
        {"names that aren't plain numbers", "{\" 3\":{\"promise\":\"Send it\"},\"3.0\":{\"promise\":\"Send it\"},\"1e0\":{\"promise\":\"Send it\"},\"99999999999999999999\":{\"promise\":\"Send it\"}}", {}},
        {"negative", "{\"-1\":{\"promise\":\"Send it\"}}", {}},
        {"value not an object", "{\"1\":\"Send it\"}", {}},
        {"promise not a text", "{\"1\":{\"promise\":5}}", {}},
        {"3 characters", "{\"1\":{\"promise\":\"  abc \\n\"}}", {}},
        {"4 characters", "{\"1\":{\"promise\":\"abcd\"}}", {1}},
        {"an array around the object: the object is read", "[{\"1\":{\"promise\":\"Send it\"}}]", {1}},
        {"nothing", "I don't know.", {}},
        {"reversed braces", "} {", {}},
    };
    for (const Case &c : cases) {
        const auto read = parseReadings(QString::fromUtf8(c.answer), 8, now, kRome);
        if (c.items.empty()) {
            EXPECT_FALSE(read.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(read.has_value()) << c.name;
        std::vector<int> items;
        for (const auto &[n, r] : *read)
            items.push_back(n);
        EXPECT_EQ(items, c.items) << c.name;
        for (const auto &[n, r] : *read) {
            EXPECT_EQ(r.read, now) << c.name;
            EXPECT_EQ(r.seen, 0) << c.name;
        }
    }
    const QString longest(220, u'w');
    EXPECT_TRUE(parseReadings(QStringLiteral("{\"1\":{\"promise\":\"%1\"}}").arg(longest), 1, now, kRome).has_value());
    EXPECT_FALSE(parseReadings(QStringLiteral("{\"1\":{\"promise\":\"%1w\"}}").arg(longest), 1, now, kRome).has_value());
}

TEST(PromiseReadings, MembersOneByOne)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(10, 0), kRome);
    struct Case {
        const char *member;
        std::optional<QString> area;
        std::optional<QString> reply;
        std::optional<bool> done;
        std::optional<QDateTime> due;
    };
    const QString longReply(200, u'r');
    const Case cases[] = {
        {"\"area\":\"Work\"", QStringLiteral("work"), {}, {}, {}},
        {"\"area\":\"TRIP\"", QStringLiteral("trip"), {}, {}, {}},
        {"\"area\":\"travel\"", {}, {}, {}, {}},
        {"\"area\":3", {}, {}, {}, {}},
        {"\"reply\":\"   \"", {}, {}, {}, {}},
        {"\"reply\":\" thanks!\\n\"", {}, QStringLiteral("thanks!"), {}, {}},
        {"\"done\":true", {}, {}, true, {}},
        {"\"done\":0", {}, {}, false, {}},
        {"\"done\":1", {}, {}, true, {}},
        {"\"done\":2", {}, {}, {}, {}},
        {"\"done\":\"yes\"", {}, {}, {}, {}},
        {"\"due\":\"2026-03-06T17:30\"", {}, {}, {}, QDateTime(QDate(2026, 3, 6), QTime(17, 30), kRome)},
        {"\"due\":\"2026-03-06 17:30:00Z\"", {}, {}, {}, QDateTime(QDate(2026, 3, 6), QTime(17, 30), kRome)},
        {"\"due\":\"2026-03-06\"", {}, {}, {}, QDateTime(QDate(2026, 3, 6), QTime(12, 0), kRome)},
        {"\"due\":\"tomorrow\"", {}, {}, {}, {}},
        {"\"due\":\"2026-02-30\"", {}, {}, {}, {}},
        {"\"due\":\"2026-03-06T25:00\"", {}, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const QString answer = QStringLiteral("{\"1\":{\"promise\":\"Send the deck\",%1}}").arg(QString::fromUtf8(c.member));
        const auto read = parseReadings(answer, 1, now, kRome);
        ASSERT_TRUE(read.has_value()) << c.member;
        const Reading &r = read->at(1);
        EXPECT_EQ(r.clear, QStringLiteral("Send the deck"));
        EXPECT_EQ(r.area, c.area) << c.member;
        EXPECT_EQ(r.reply, c.reply) << c.member;
        EXPECT_EQ(r.done, c.done) << c.member;
        EXPECT_EQ(r.due, c.due) << c.member;
    }
    const auto cut = parseReadings(QStringLiteral("{\"1\":{\"promise\":\"Send the deck\",\"reply\":\"%1\"}}").arg(longReply), 1, now, kRome);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(cut->at(1).reply, longReply.left(160));
}

TEST(PromiseTwins, AnswerShapes)
{
    using Lists = QList<QList<int>>;
    struct Case {
        const char *answer;
        std::optional<Lists> lists;
    };
    const Case cases[] = {
        {"{\"same\":[[3,1,3]]}", Lists{{1, 3}}},
        {"{\"same\":[[2]]}", Lists{}},
        {"{\"same\":[[7,9]]}", Lists{}},
        {"{\"same\":[]}", Lists{}},
        {"{\"same\":[[1.9,2.2],[true,3],[\"1\",2,3],5]}", Lists{{1, 2}, {1, 3}, {2, 3}}},
        {"{\"same\":[[1e300,1,2],[-1e300,2,3]]}", Lists{{1, 2}, {2, 3}}},
        {"{\"same\":[[false,1,2]]}", Lists{{1, 2}}},
        {"{\"same\":\"none\"}", std::nullopt},
        {"{\"other\":[]}", std::nullopt},
        {"no braces", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseTwins(QString::fromUtf8(c.answer), 6), c.lists) << c.answer;
}

TEST(PromiseReadings, StoredFormRoundTrips)
{
    Reading reading;
    reading.clear = QStringLiteral("Send the deck");
    reading.read = QDateTime::fromSecsSinceEpoch(1772700000, QTimeZone::utc());
    reading.seen = 300;
    const auto bytes = json::encode(std::map<QString, Reading>{{QStringLiteral("k|p"), reading}},
                                    json::Options{json::DateForm::SecondsSince1970});
    ASSERT_TRUE(bytes.has_value());
    // Only the keys with a value are written; dates are seconds.
    const QJsonObject stored = QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("k|p")).toObject();
    EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("clear"), QStringLiteral("read"), QStringLiteral("seen")}));
    EXPECT_EQ(stored.value(QStringLiteral("read")).toDouble(), 1772700000.0);
    const auto back = json::decode<std::map<QString, Reading>>(*bytes, json::Options{json::DateForm::SecondsSince1970});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->at(QStringLiteral("k|p")), reading);
    // "seen" must be there.
    using Stored = std::map<QString, Reading>;
    EXPECT_FALSE(json::decode<Stored>(QByteArray("{\"k\":{\"clear\":\"abcd\",\"read\":1}}"), json::Options{}).has_value());
}
