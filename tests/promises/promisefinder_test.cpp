// The assembly steps as tables, and the finder over a real screen memory with a fake AI and
// fake marks: only conversation windows and the named sites (by host and path) are read, what
// the user settled or muted stays away, repeats fold, readings and twins apply.

#include "promises/promisefinder.h"

#include "memory/memorystore.h"
#include "promises/promisereader.h"

#include "promisefakes.h"
#include "support/coro.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::promises;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

Candidate candidate(const QString &text, const QString &to, qint64 secondsAgo, double score = 0.8,
                    bool confirmed = false)
{
    Candidate c;
    c.promise.text = text;
    c.promise.to = to;
    c.promise.at = kNow.addSecs(-secondsAgo);
    c.score = score;
    c.confirmed = confirmed;
    return c;
}

struct FakeMarks final : PromiseMarkBook {
    QSet<QString> settled;
    QSet<QString> muted;
    QSet<QString> confirmed;
    double bar = 0.75;
    mutable QStringList asked;
    bool isPromiseSettled(const QString &key, const QString &legacy, const QDateTime &) const override
    {
        asked << key;
        return settled.contains(key) || settled.contains(legacy);
    }
    bool isPlaceMuted(const QString &place) const override { return muted.contains(place); }
    bool isPromiseConfirmed(const QString &key, const QString &, const QDateTime &) const override
    {
        return confirmed.contains(key);
    }
    double confidenceBar(const QDateTime &) const override { return bar; }
    std::expected<void, QString> markDone(const QString &, const QString &) override { return {}; }
    std::expected<void, QString> markNotRight(const QString &, const QString &, NotRight) override { return {}; }
};

} // namespace

TEST(PromiseAssembly, Words)
{
    EXPECT_EQ(words(QStringLiteral("I’ll send Zoë the café menu")),
              (QSet<QString>{QStringLiteral("ll"), QStringLiteral("send"), QStringLiteral("zoe"), QStringLiteral("the"),
                             QStringLiteral("cafe"), QStringLiteral("menu")}));
    EXPECT_EQ(words(QStringLiteral("a\u00A0b I x")), QSet<QString>{});
}

TEST(PromiseAssembly, NearDuplicates)
{
    const auto same = [](const Candidate &a, const Candidate &b) { return isNearDuplicate(a, b, words(b.promise.text)); };
    const Candidate five = candidate(QStringLiteral("send slides deck budget notes"), QStringLiteral("Anna"), 0);
    EXPECT_TRUE(same(five, candidate(QStringLiteral("send slides deck budget plan"), QStringLiteral("anna!"), 100)));
    EXPECT_FALSE(same(five, candidate(QStringLiteral("send slides deck agenda plan"), QStringLiteral("Anna"), 100)));
    EXPECT_FALSE(same(five, candidate(QStringLiteral("send slides deck budget notes"), QStringLiteral("Tomas"), 100)));
    EXPECT_TRUE(same(candidate(QStringLiteral("x"), QString(), 0), candidate(QStringLiteral("x"), QString(), 259200)));
    EXPECT_FALSE(same(candidate(QStringLiteral("x"), QString(), 0), candidate(QStringLiteral("x"), QString(), 259201)));

    // Days 4, 2 and 0 ago: the one of day 2 folds into day 4's; today's stays (compared with
    // day 4's only, four days away).
    const QList<Candidate> folded = mergeNearDuplicates({candidate(QStringLiteral("call mum"), {}, 0),
                                                         candidate(QStringLiteral("call mum"), {}, 2 * 86400, 0.9, true),
                                                         candidate(QStringLiteral("call mum"), {}, 4 * 86400, 0.5)});
    ASSERT_EQ(folded.size(), 2);
    EXPECT_EQ(folded[0].promise.at, kNow.addSecs(-4 * 86400));
    EXPECT_DOUBLE_EQ(folded[0].score, 0.9);
    EXPECT_TRUE(folded[0].confirmed); // the folded confirmed sighting confirms the kept one
    EXPECT_EQ(folded[1].promise.at, kNow);
    EXPECT_FALSE(folded[1].confirmed);
}

TEST(PromiseAssembly, ApplyReading)
{
    const Candidate c = candidate(QStringLiteral("I'll send it"), QStringLiteral("Anna"), 0);
    const QString key = brief::promiseKey(c.promise.text, c.promise.to);
    Reading reading;
    reading.clear = QStringLiteral("Send Anna the deck");
    reading.area = QStringLiteral("trip");
    reading.reply = QStringLiteral("thanks");
    reading.due = kNow.addDays(1);
    const std::map<QString, Reading> readings{{key, reading}};

    EXPECT_EQ(applyReading(c, {}, 0.85)->confidence, FindingConfidence::Medium);
    EXPECT_EQ(applyReading(c, {}, 0.75)->confidence, FindingConfidence::High);
    Candidate low = c;
    low.score = 0.4;
    EXPECT_FALSE(applyReading(low, {}, 0.75).has_value());
    const auto read = applyReading(c, readings, 0.75);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->clear, reading.clear);
    EXPECT_EQ(read->area, brief::PromiseArea::Trip);
    EXPECT_EQ(read->reply, reading.reply);
    EXPECT_EQ(read->due, reading.due);
    reading.area = QStringLiteral("Trip");
    reading.done = true;
    EXPECT_FALSE(applyReading(c, {{key, reading}}, 0.75).has_value());
    Candidate confirmed = c;
    confirmed.confirmed = true;
    const auto kept = applyReading(confirmed, {{key, reading}}, 0.85);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->confidence, FindingConfidence::High);
    EXPECT_FALSE(kept->area.has_value());
}

TEST(PromiseAssembly, TwinsAndTasks)
{
    brief::Promise a = candidate(QStringLiteral("I'll send it"), QStringLiteral("Anna"), 300).promise;
    brief::Promise b = candidate(QStringLiteral("will send tonight"), QStringLiteral("Anna"), 200).promise;
    b.due = kNow;
    b.reply = QStringLiteral("great");
    brief::Promise c = candidate(QStringLiteral("the deck, yes"), QStringLiteral("Anna"), 100).promise;
    const QString ka = brief::promiseKey(a.text, a.to);
    const QString kb = brief::promiseKey(b.text, b.to);
    const QString kc = brief::promiseKey(c.text, c.to);
    // b repeats a: folded, giving a its due and reply.
    const auto merged = mergeTwins({a, b, c}, {{kb, ka}});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].due, kNow);
    EXPECT_EQ(merged[0].reply, QStringLiteral("great"));
    // A target later in the list: both stay. A loop is left after 8 steps.
    EXPECT_EQ(mergeTwins({a, b}, {{ka, kb}}).size(), 2);
    EXPECT_EQ(mergeTwins({a, b, c}, {{ka, kb}, {kb, ka}}).size(), 3);
    // Through a key that isn't present.
    EXPECT_EQ(mergeTwins({a, c}, {{kc, QStringLiteral("gone|anna")}, {QStringLiteral("gone|anna"), ka}}).size(), 1);

    brief::Promise d = c;
    d.clear = QStringLiteral("Send the deck");
    brief::Promise e = a;
    e.clear = QStringLiteral("Send the deck");
    brief::Promise f = e;
    f.to = QStringLiteral("Tomas");
    EXPECT_EQ(uniqueByTask({d, e, f}).size(), 2);
    brief::Promise empty = a;
    empty.clear = QString();
    brief::Promise emptyToo = c;
    emptyToo.clear = QString();
    EXPECT_EQ(uniqueByTask({empty, emptyToo}).size(), 1); // keyed by the empty wording, not the text
}

TEST(PromiseFinder, ConversationSitesByHostAndPath)
{
    const struct {
        const char *url;
        bool conversation;
    } cases[] = {
        {"https://mail.google.com/mail/u/0/#inbox", true},
        {"https://MAIL.google.com/", true},
        {"https://discord.com/channels/1/2", true},
        {"https://discord.com/channels", true},
        {"https://discord.com/channelsfake", false},
        {"https://discord.com/invite/x", false},
        {"https://www.linkedin.com/messaging/thread/1", true},
        {"https://www.linkedin.com/in/someone", false},
        {"https://messages.google.com/web/conversations", true},
        {"https://evil.example/?next=https://mail.google.com/", false},
        {"https://evil.example/mail.google.com/", false},
        {"https://mail.google.com.evil.example/", false},
        {"https://evil.example/#web.whatsapp.com", false},
        {"ftp://web.whatsapp.com/", false},
        {"web.whatsapp.com", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isConversationSite(QString::fromLatin1(c.url)), c.conversation) << c.url;
    MemoryHit hit;
    hit.desktopId = QStringLiteral("org.telegram.desktop");
    EXPECT_TRUE(isConversation(hit));
    hit.desktopId = QStringLiteral("firefox");
    EXPECT_FALSE(isConversation(hit));
    hit.url = QStringLiteral("https://app.slack.com/client/T1");
    EXPECT_TRUE(isConversation(hit));
}

TEST(PromiseFinder, UserName)
{
    EXPECT_EQ(promiseUserName(QStringLiteral("   "), QStringLiteral("Sam Ng")), QStringLiteral("   "));
    EXPECT_EQ(promiseUserName(QString(), QStringLiteral("Sam Ng")), QStringLiteral("Sam Ng"));
    EXPECT_EQ(promiseUserName(QString(), QString()), QStringLiteral("the user"));
}

namespace {

class FinderOverMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_memory = std::make_unique<MemoryStore>(m_dir.filePath(QStringLiteral("memory.sqlite")));
        m_memory->opened().waitForFinished();
        ASSERT_TRUE(m_memory->opened().result().has_value());
        m_ai.answerFor = [this](const QString &prompt) -> std::optional<QString> {
            if (prompt.startsWith(QStringLiteral("Below is a conversation"))) {
                QStringList found;
                for (const QString &line : std::as_const(m_promised))
                    if (prompt.contains(line))
                        found << QStringLiteral("\"%1\"").arg(line);
                return QStringLiteral("{\"promises\":[") + found.join(u',') + QStringLiteral("]}");
            }
            if (prompt.contains(QStringLiteral("made each promise below")))
                return m_readings;
            return m_twins;
        };
        m_reader = std::make_unique<PromiseReader>(m_ai.ask(), m_stores.stores(), m_stores.clock());
    }

    void screen(const QString &app, const QString &id, const QString &title, const QString &text, qint64 minutesAgo,
                std::optional<QString> url = std::nullopt)
    {
        std::optional<qint64> session;
        if (url) {
            auto made = m_memory->insertSession(MemorySession{0, app, id, title, std::nullopt, url,
                                                              kNow.addSecs(-minutesAgo * 60 - 5), kNow.addSecs(-minutesAgo * 60 + 5)});
            made.waitForFinished();
            session = made.result().value_or(0);
        }
        auto written = m_memory->insertScreen(session, kNow.addSecs(-minutesAgo * 60), app, id, title, text);
        written.waitForFinished();
        ASSERT_TRUE(written.result().has_value());
    }

    QList<brief::Promise> find(QDateTime since = kNow.addDays(-14), bool enabled = true)
    {
        FinderServices s;
        s.screens = memoryScreens(m_memory.get());
        s.enabled = [enabled] { return enabled; };
        s.userName = [] { return QStringLiteral("Sam"); };
        s.reader = m_reader.get();
        s.marks = &m_marks;
        s.now = [] { return kNow; };
        return await(promises::find(since, s, 12s));
    }

    QTemporaryDir m_dir;
    std::unique_ptr<MemoryStore> m_memory;
    ReaderStores m_stores;
    FakeAI m_ai;
    std::unique_ptr<PromiseReader> m_reader;
    FakeMarks m_marks;
    QStringList m_promised;
    QString m_readings = QStringLiteral("{}");
    QString m_twins = QStringLiteral("{\"same\":[]}");
};

} // namespace

TEST_F(FinderOverMemory, ReadsOnlyConversationsOfTheLastThreeDays)
{
    m_promised = {QStringLiteral("I'll send the slides tonight"), QStringLiteral("I'll book the flights"),
                  QStringLiteral("I'll fix the door"), QStringLiteral("I'll call the bank"), QStringLiteral("I'll pay Ben")};
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Anna Rossi (DM) - Slack"),
           QStringLiteral("Anna: slides?\n[9:41 AM] I'll send the slides tonight\nAnna: thanks"), 30);
    screen(QStringLiteral("Firefox"), QStringLiteral("firefox"), QStringLiteral("Inbox - Gmail"),
           QStringLiteral("Tomas: flights?\nI'll book the flights"), 20, QStringLiteral("https://mail.google.com/mail/u/0/"));
    // Another page whose address only mentions a conversation site: never read.
    screen(QStringLiteral("Firefox"), QStringLiteral("firefox"), QStringLiteral("Search"),
           QStringLiteral("I'll fix the door"), 10, QStringLiteral("https://search.example/?q=mail.google.com"));
    // An editor: never read.
    screen(QStringLiteral("Editor"), QStringLiteral("org.gnome.TextEditor"), QStringLiteral("notes"),
           QStringLiteral("I'll call the bank"), 5);
    // Four days ago: outside the window.
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Ben (DM) - Slack"),
           QStringLiteral("I'll pay Ben"), 4 * 24 * 60);

    const QList<brief::Promise> found = find();
    ASSERT_EQ(found.size(), 2);
    for (const QString &asked : std::as_const(m_ai.asked)) {
        EXPECT_FALSE(asked.contains(QStringLiteral("fix the door"))) << "an outside page reached the AI";
        EXPECT_FALSE(asked.contains(QStringLiteral("call the bank")));
        EXPECT_FALSE(asked.contains(QStringLiteral("pay Ben")));
    }
    // Oldest first; built from the hit.
    const brief::Promise &slides = found[0];
    EXPECT_EQ(slides.text, QStringLiteral("I'll send the slides tonight"));
    EXPECT_EQ(slides.to, QStringLiteral("Anna Rossi"));
    EXPECT_EQ(slides.source, QStringLiteral("Slack · Anna Rossi (DM) - Slack"));
    EXPECT_EQ(slides.app, QStringLiteral("Slack"));
    EXPECT_EQ(slides.bundleID, QStringLiteral("slack"));
    EXPECT_EQ(slides.author, QStringLiteral("Sam"));
    EXPECT_TRUE(slides.excerpt.contains(QStringLiteral("Anna: thanks")));
    EXPECT_EQ(slides.confidence, FindingConfidence::High);
    EXPECT_EQ(found[1].url, QStringLiteral("https://mail.google.com/mail/u/0/"));
    EXPECT_EQ(found[1].source, QStringLiteral("Firefox · Inbox - Gmail"));
}

TEST_F(FinderOverMemory, TheUsersMarksKeepPromisesAway)
{
    m_promised = {QStringLiteral("I'll send the slides"), QStringLiteral("I'll book the table"),
                  QStringLiteral("I'll bring the wine")};
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Anna (DM) - Slack"),
           QStringLiteral("I'll send the slides\nI'll book the table"), 30);
    screen(QStringLiteral("Signal"), QStringLiteral("signal-desktop"), QStringLiteral("Ben"),
           QStringLiteral("I'll bring the wine"), 20);
    m_marks.settled = {brief::promiseKey(QStringLiteral("I'll send the slides"), QStringLiteral("Anna"))};
    m_marks.muted = {QStringLiteral("Signal|Signal · Ben")};
    const QList<brief::Promise> found = find();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].text, QStringLiteral("I'll book the table"));

    // A settled twin of it from an earlier run keeps it away too.
    const QString table = brief::promiseKey(QStringLiteral("I'll book the table"), QStringLiteral("Anna"));
    m_stores.twins.modify([&](PromiseReader::Twins &t) { t.of[table] = QStringLiteral("ibooktable|anna"); });
    m_marks.settled << QStringLiteral("ibooktable|anna");
    EXPECT_TRUE(find().isEmpty());
}

TEST_F(FinderOverMemory, ReadingsConfirmationsAndTheBar)
{
    m_promised = {QStringLiteral("I'll send the slides"), QStringLiteral("I'll book the table")};
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Anna (DM) - Slack"),
           QStringLiteral("I'll send the slides\nI'll book the table"), 30);
    m_readings = QStringLiteral("{\"1\":{\"promise\":\"Send Anna the slides\",\"done\":true},"
                                "\"2\":{\"promise\":\"Book the table for Friday\",\"area\":\"life\",\"done\":true}}");
    m_marks.confirmed = {brief::promiseKey(QStringLiteral("I'll book the table"), QStringLiteral("Anna"))};
    m_marks.bar = 0.85;
    const QList<brief::Promise> found = find();
    // The kept one the user didn't confirm goes; the confirmed one stays, sure, with its reading.
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].clear, QStringLiteral("Book the table for Friday"));
    EXPECT_EQ(found[0].area, brief::PromiseArea::Life);
    EXPECT_EQ(found[0].confidence, FindingConfidence::High);
}

TEST_F(FinderOverMemory, RepeatsFoldAndTheWindowFollowsSince)
{
    m_promised = {QStringLiteral("I'll send the slides")};
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Anna (DM) - Slack"),
           QStringLiteral("I'll send the slides"), 120);
    screen(QStringLiteral("Telegram"), QStringLiteral("org.telegram.desktop"), QStringLiteral("Anna"),
           QStringLiteral("I'll send the slides\nok"), 30);
    const QList<brief::Promise> found = find();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].app, QStringLiteral("Slack")); // the earlier sighting
    // One hour back: only the newer capture.
    const QList<brief::Promise> lastHour = find(kNow.addSecs(-3600));
    ASSERT_EQ(lastHour.size(), 1);
    EXPECT_EQ(lastHour[0].app, QStringLiteral("Telegram"));
}

TEST_F(FinderOverMemory, WithoutConsentOrMemoryNothingIsAsked)
{
    m_promised = {QStringLiteral("I'll send the slides")};
    screen(QStringLiteral("Slack"), QStringLiteral("slack"), QStringLiteral("Anna (DM) - Slack"),
           QStringLiteral("I'll send the slides"), 30);
    EXPECT_TRUE(find(kNow.addDays(-14), false).isEmpty());
    EXPECT_TRUE(m_ai.asked.isEmpty());
    FinderServices none;
    none.reader = m_reader.get();
    none.marks = &m_marks;
    EXPECT_TRUE(await(promises::find(kNow, none, 12s)).isEmpty());
    EXPECT_TRUE(m_ai.asked.isEmpty());
}
