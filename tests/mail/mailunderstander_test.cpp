// The mailbox reader on a real reading store (a temporary SQLite file), real settings for the
// consent and pause switches and the real background turn, with doubles for the AI's work, the
// mail loader, the listing and the routing.

#include "mail/understanding/mailunderstander.h"

#include "agent/engines/backgroundaiturns.h"
#include "app/settingsstore.h"
#include "mail/understanding/readingrouter.h"
#include "mail/understanding/understandingstatus.h"

#include "support/coro.h"

#include "platform/signalwait.h"
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;
using Problem = BackgroundAI::Problem;

namespace {

const QDateTime kNow = QDateTime(QDate(2025, 3, 5), QTime(12, 0), Qt::UTC);
constexpr qint64 kDay = 86'400;

struct Reply {
    std::optional<QString> answer;
    std::optional<Problem> problem;
};

// The emails of a prompt: number, subject and body length.
struct Asked {
    int number;
    QString subject;
    qsizetype bodyLength;
};

QList<Asked> emailsOf(const QString &prompt)
{
    static const QRegularExpression block(QStringLiteral(
        "\\nEmail (\\d+)\\nArrived: [^\\n]*\\nFrom: [^\\n]*\\n(?:Written by the person themselves\\.\\n)?Subject: ([^\\n]*)\\n\\x{00AB}"));
    QList<Asked> found;
    auto it = block.globalMatch(prompt);
    while (it.hasNext()) {
        const auto m = it.next();
        const qsizetype start = m.capturedEnd();
        const qsizetype end = prompt.indexOf(u'\u00BB', start);
        found << Asked{m.captured(1).toInt(), m.captured(2), end - start};
    }
    return found;
}

// An answer with one finding per email of the prompt, in a fence after some chatter, leaving
// out the emails whose subject holds "[skip]".
Reply answerEach(const QString &prompt)
{
    QStringList members;
    for (const Asked &email : emailsOf(prompt)) {
        if (email.subject.contains(QLatin1String("[skip]")))
            continue;
        members << QStringLiteral(R"("%1":{"language":"en","findings":[{"kind":"other","summary":"Read %2"}]})")
                       .arg(email.number)
                       .arg(email.subject);
    }
    return Reply{QStringLiteral("Here you go:\n```json\n{") + members.join(u',') + QStringLiteral("}\n```"), std::nullopt};
}

// The AI's side of a background turn: records the prompt, answers from its script or by
// `respond`, and records the turn's problem as the real turn does (nothing after an answer).
struct FakeAI {
    QStringList prompts;
    QList<Reply> script;
    std::function<Reply(const QString &)> respond = answerEach;
    std::function<void()> during;
    int active = 0;
    int mostActive = 0;

    QCoro::Task<std::optional<QString>> turn(QString prompt, std::shared_ptr<RunHandle> stop)
    {
        Q_UNUSED(stop);
        prompts << prompt;
        mostActive = std::max(mostActive, ++active);
        co_await mivel::sleepFor(1ms);
        if (during)
            during();
        const Reply reply = script.isEmpty() ? respond(prompt) : script.takeFirst();
        BackgroundAI::report(reply.problem);
        --active;
        co_return reply.answer;
    }
    BackgroundAI::Work work()
    {
        return [this](QString prompt, std::shared_ptr<RunHandle> stop) { return turn(std::move(prompt), std::move(stop)); };
    }
    [[nodiscard]] QList<QStringList> subjects() const
    {
        QList<QStringList> all;
        for (const QString &prompt : prompts) {
            QStringList one;
            for (const Asked &email : emailsOf(prompt))
                one << email.subject;
            all << one;
        }
        return all;
    }
};

QCoro::Task<void> hold(BackgroundAITurns &turns)
{
    co_await turns.take();
}

struct FakeRouter final : ReadingRouter {
    ReadingStore *store = nullptr;
    QStringList prepared;
    QList<std::pair<QString, bool>> routed; // subject, old
    QStringList storedBeforeRoute;
    int applied = 0;

    QCoro::Task<QList<MailSense::Reading>> prepareReadings(QList<MailSense::Reading> readings, MailItem mail,
                                                           QDateTime now) override
    {
        prepared << mail.subject;
        for (MailSense::Reading &reading : readings) {
            reading.read = now;
            reading.from = QStringLiteral("stamped");
        }
        co_return readings;
    }
    QCoro::Task<void> routeReadings(QList<MailSense::Reading> readings, MailItem mail, bool old, QDateTime) override
    {
        Q_UNUSED(readings);
        routed.append({mail.subject, old});
        // The readings are in the store, prepared, before they are routed.
        const std::optional<QString> stored = store->findings(mail.header.messageKey());
        if (stored && stored->contains(QLatin1String("stamped")))
            storedBeforeRoute << mail.subject;
        co_return;
    }
    QCoro::Task<void> applyRecentReadings(QDateTime) override
    {
        ++applied;
        co_return;
    }
};

struct MailUnderstanderTest : ::testing::Test {
    QTemporaryDir dir;
    ReadingStore store{dir.filePath(QStringLiteral("understanding.sqlite"))};
    SettingsStore settings{dir.path(), QStringLiteral("t")};
    BackgroundAITurns turns;
    FakeAI ai;
    FakeRouter router;
    UnderstandingStatus status;
    QMap<QString, MailItem> mails; // by message key
    QStringList loads;
    int listings = 0;
    bool listed = true;
    int calendarReads = 0;
    int fileRuns = 0;
    QString engine = QStringLiteral("claude");
    std::unique_ptr<MailUnderstander> reader;

    void SetUp() override
    {
        BackgroundAI::report(std::nullopt);
        settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), QStringLiteral("yes"));
        router.store = &store;
        reader = std::make_unique<MailUnderstander>(parts());
    }
    void TearDown() override { BackgroundAI::report(std::nullopt); }

    QCoro::Task<std::optional<MailItem>> load(ReadingStore::Entry entry)
    {
        loads << entry.header.messageKey();
        co_await mivel::sleepFor(0ms);
        const auto found = mails.constFind(entry.header.messageKey());
        if (found == mails.constEnd())
            co_return std::nullopt;
        MailItem item = *found;
        co_return item;
    }
    QCoro::Task<bool> list(QDateTime, bool)
    {
        ++listings;
        co_return listed;
    }
    QCoro::Task<void> calendar(QDateTime)
    {
        ++calendarReads;
        co_return;
    }
    QCoro::Task<void> files(QDateTime)
    {
        ++fileRuns;
        co_return;
    }

    MailUnderstander::Parts parts()
    {
        MailUnderstander::Parts p;
        p.store = &store;
        p.router = &router;
        p.turns = &turns;
        p.work = ai.work();
        p.enabled = [this] { return understandingEnabled(settings); };
        p.engineId = [this] { return engine; };
        p.queueNewMail = [this](QDateTime now, bool force) { return list(now, force); };
        p.loadMailItem = [this](ReadingStore::Entry entry) { return load(std::move(entry)); };
        p.readCalendarEvents = [this](QDateTime now) { return calendar(now); };
        p.fileWaitingFiles = [this](QDateTime now) { return files(now); };
        p.names = [] { return QStringList(); };
        p.status = &status;
        p.clock = [] { return kNow; };
        p.zone = QTimeZone::utc();
        return p;
    }

    // Queues a mail received `secondsAgo` before kNow and makes it loadable.
    QString add(const QString &subject, qint64 secondsAgo, const QString &sender = QStringLiteral("Shop <a@shop.example>"),
                qsizetype bodyLength = 40, bool attachment = false, bool loadable = true)
    {
        MailItem item;
        item.header.ref = MailHeader::Local{qint64(mails.size() + 1), 1};
        item.header.messageID = QStringLiteral("<%1@test>").arg(QString(subject).remove(u' '));
        item.header.subject = subject;
        item.header.sender = sender;
        item.header.received = kNow.addSecs(-secondsAgo);
        item.subject = subject;
        item.body = QString(bodyLength, u'x');
        if (attachment)
            item.files << MailItem::File{QStringLiteral("a.pdf"), QByteArrayLiteral("%PDF")};
        const QString key = item.header.messageKey();
        if (loadable)
            mails.insert(key, item);
        store.queue({{item.header, ReadingStore::Place{QStringLiteral("work"), QStringLiteral("INBOX"), false, {}}}});
        return key;
    }
    std::optional<ReadingStore::State> state(const QString &subject)
    {
        return store.state(QStringLiteral("%1@test").arg(QString(subject).remove(u' ')).toLower());
    }
    int run(bool force = false, int limit = MailUnderstander::kScheduledLimit, QDateTime now = kNow)
    {
        return test::await(reader->run(now, force, limit));
    }
};

} // namespace

TEST_F(MailUnderstanderTest, NothingIsListedOrAskedWhileConsentIsMissingOrReadingIsPaused)
{
    add(QStringLiteral("one"), 3600);
    struct Case {
        const char *name;
        QVariant consent;
        bool paused;
    };
    for (const Case &c : {Case{"unasked", QVariant(), false}, Case{"refused", QStringLiteral("no"), false},
                          Case{"paused", QStringLiteral("yes"), true}, Case{"odd value", QStringLiteral("YES"), false}}) {
        SCOPED_TRACE(c.name);
        if (c.consent.isValid())
            settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), c.consent);
        else
            settings.remove(QString::fromLatin1(kUnderstandingConsentKey));
        settings.setValue(QString::fromLatin1(kUnderstandingPausedKey), c.paused);
        EXPECT_EQ(run(true), 0);
        EXPECT_EQ(listings, 0);
        EXPECT_TRUE(ai.prompts.isEmpty());
        EXPECT_EQ(state(QStringLiteral("one")), ReadingStore::State::Waiting);
        const std::optional<MailItem> item = mails.first();
        EXPECT_FALSE(test::await(reader->readOne(*item, kNow)).has_value());
        EXPECT_TRUE(ai.prompts.isEmpty());
    }
}

TEST_F(MailUnderstanderTest, ASecondPassWhileOneRunsGivesNothing)
{
    add(QStringLiteral("one"), 3600);
    QCoro::Task<int> first = reader->run(kNow, false, 200);
    EXPECT_TRUE(reader->running());
    EXPECT_EQ(run(true), 0);
    EXPECT_EQ(test::await(std::move(first)), 1);
    EXPECT_FALSE(reader->running());
    EXPECT_EQ(ai.prompts.size(), 1);
}

TEST_F(MailUnderstanderTest, FreshMailGoesFirstNewestFirstFiveOfOneDomainPerRequest)
{
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("shop %1").arg(i), 3600 * (i + 1)); // shop 0 is the newest
    add(QStringLiteral("bank 0"), 30 * 60, QStringLiteral("Bank <n@bank.example>"));
    add(QStringLiteral("old shop"), 5 * kDay);

    EXPECT_EQ(run(), 14);
    const QList<QStringList> want{
        {"bank 0"},
        {"shop 0", "shop 1", "shop 2", "shop 3", "shop 4"},
        {"shop 5", "shop 6", "shop 7", "shop 8", "shop 9"},
        {"shop 10", "shop 11"},
        {"old shop"}};
    EXPECT_EQ(ai.subjects(), want);
    EXPECT_EQ(store.counts(), (ReadingStore::Counts{0, 14, 0}));
    // Prepared, stored, then routed, mail by mail; the old one routed as old; one re-apply.
    EXPECT_EQ(router.prepared.size(), 14);
    EXPECT_EQ(router.storedBeforeRoute.size(), 14);
    EXPECT_EQ(router.routed.last(), (std::pair<QString, bool>{QStringLiteral("old shop"), true}));
    EXPECT_EQ(router.routed.first(), (std::pair<QString, bool>{QStringLiteral("bank 0"), false}));
    EXPECT_EQ(router.applied, 1);
    EXPECT_EQ(reader->lookedBack(), QList<QDateTime>{kNow}); // only the mail older than three days
    EXPECT_EQ(calendarReads, 1);
    EXPECT_EQ(fileRuns, 1);
    EXPECT_EQ(status.queued(), 0);
    // The stored reading is the answer's, prepared.
    const std::optional<QString> findings = store.findings(QStringLiteral("shop3@test"));
    ASSERT_TRUE(findings.has_value());
    EXPECT_TRUE(findings->contains(QLatin1String("Read shop 3"))) << findings->toStdString();
}

TEST_F(MailUnderstanderTest, MailsTheAnswerLeavesOutAreReadAgainAloneThenCounted)
{
    add(QStringLiteral("a"), 3600);
    add(QStringLiteral("b [skip]"), 7200);
    add(QStringLiteral("c"), 10800);
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(ai.subjects(), (QList<QStringList>{{"a", "b [skip]", "c"}, {"b [skip]"}}));
    EXPECT_EQ(state(QStringLiteral("a")), ReadingStore::State::Read);
    EXPECT_EQ(state(QStringLiteral("c")), ReadingStore::State::Read);
    EXPECT_EQ(state(QStringLiteral("b [skip]")), ReadingStore::State::Waiting);
    // The lone mail fails twice more and is given up at its third try; it is never asked again.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(state(QStringLiteral("b [skip]")), ReadingStore::State::Waiting);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(state(QStringLiteral("b [skip]")), ReadingStore::State::GivenUp);
    const qsizetype asked = ai.prompts.size();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ai.prompts.size(), asked);
    EXPECT_EQ(router.applied, 1); // only the pass that read something re-applies
}

TEST_F(MailUnderstanderTest, UnusableAnswersCountATryPerMail)
{
    struct Case {
        const char *name;
        Reply reply;
    };
    const QList<Case> cases{
        {"no answer", {std::nullopt, Problem::of(Problem::Kind::NoAnswer)}},
        {"nothing and no problem", {std::nullopt, std::nullopt}},
        {"prose only", {QStringLiteral("I can't help with that."), std::nullopt}},
        {"broken JSON", {QStringLiteral("{\"1\": {\"findings\": [}"), std::nullopt}},
        {"another mail's number", {QStringLiteral(R"({"2":{"findings":[]}})"), std::nullopt}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString subject = QStringLiteral("mail %1").arg(++n);
        const QString key = add(subject, 3600);
        ai.script = {c.reply, c.reply, c.reply};
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(state(subject), ReadingStore::State::Waiting);
        EXPECT_EQ(store.waiting(10, kNow.addDays(-1), kNow).value(0).tries, 1);
        EXPECT_EQ(reader->restUntil() > kNow, false);
        run();
        run();
        EXPECT_EQ(state(subject), ReadingStore::State::GivenUp);
        Q_UNUSED(key);
    }
}

TEST_F(MailUnderstanderTest, MailThatCouldntBeReadIsCountedWithWhyAndUpdateTriesItAgain)
{
    add(QStringLiteral("a"), 3600);
    add(QStringLiteral("b"), 7200, QStringLiteral("x@other.example"));
    ai.respond = [](const QString &) { return Reply{QStringLiteral("I can't help with that."), std::nullopt}; };
    for (int i = 0; i < MailUnderstander::kTryLimit; ++i)
        run();
    ASSERT_EQ(state(QStringLiteral("a")), ReadingStore::State::GivenUp);
    ASSERT_EQ(state(QStringLiteral("b")), ReadingStore::State::GivenUp);
    EXPECT_EQ(status.unreadable(), 2);
    EXPECT_EQ(status.line(settings),
              QStringLiteral("2 emails couldn't be read (your AI's answers couldn't be understood). Update tries them again."));
    // A scheduled pass leaves them; Update reads them again, and with usable answers they are read.
    ai.prompts.clear();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ai.prompts.isEmpty());
    ai.respond = answerEach;
    EXPECT_EQ(run(true), 2);
    EXPECT_EQ(state(QStringLiteral("a")), ReadingStore::State::Read);
    EXPECT_EQ(status.unreadable(), 0);
    EXPECT_EQ(status.line(settings), std::nullopt);
}

TEST_F(MailUnderstanderTest, AnUnusableAIRestsTheReaderWithoutChargingTheMails)
{
    const QList<Problem> problems{Problem::of(Problem::Kind::RateLimited), Problem::of(Problem::Kind::Offline),
                                  Problem::of(Problem::Kind::NotSignedIn), Problem::notReady(QStringLiteral("no model")),
                                  Problem::needsToolFreeEngine(QStringLiteral("Claude Code"))};
    for (const Problem &problem : problems) {
        SCOPED_TRACE(problem.message().toStdString());
        reader = std::make_unique<MailUnderstander>(parts());
        ai.prompts.clear();
        const QString a = add(QStringLiteral("a ") + problem.message(), 3600);
        add(QStringLiteral("b ") + problem.message(), 7200);
        add(QStringLiteral("other ") + problem.message(), 9000, QStringLiteral("x@other.example"));
        ai.script = {Reply{std::nullopt, problem}};
        EXPECT_EQ(run(), 0);
        // One request, then the pass ended; nothing was charged.
        EXPECT_EQ(ai.prompts.size(), 1);
        EXPECT_EQ(reader->restUntil(), kNow.addSecs(600));
        for (const ReadingStore::Entry &entry : store.waiting(10, kNow.addDays(-1), kNow))
            EXPECT_EQ(entry.tries, 0);
        EXPECT_EQ(status.problem(), problem.message());
        // Only listing while resting: no request, no follow-up step.
        const int listedBefore = listings;
        EXPECT_EQ(run(false, 200, kNow.addSecs(599)), 0);
        EXPECT_EQ(listings, listedBefore + 1);
        EXPECT_EQ(ai.prompts.size(), 1);
        // The rest is over at 600 s; the AI answers again and the status forgets the problem.
        EXPECT_EQ(run(false, 200, kNow.addSecs(600)), 3);
        EXPECT_EQ(status.problem(), std::nullopt);
        EXPECT_EQ(store.state(a), ReadingStore::State::Read);
    }
}

TEST_F(MailUnderstanderTest, AForcedPassLiftsTheRest)
{
    add(QStringLiteral("a"), 3600);
    ai.script = {Reply{std::nullopt, Problem::of(Problem::Kind::RateLimited)}};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fileRuns, 0); // files wait while the AI has a problem
    EXPECT_EQ(run(false, 200, kNow.addSecs(10)), 0);
    EXPECT_EQ(run(true, 40, kNow.addSecs(20)), 1);
    EXPECT_EQ(state(QStringLiteral("a")), ReadingStore::State::Read);
}

TEST_F(MailUnderstanderTest, AGroupWithoutAnswerIsReadMailByMail)
{
    add(QStringLiteral("a"), 3600);
    add(QStringLiteral("b"), 7200);
    ai.script = {Reply{std::nullopt, Problem::of(Problem::Kind::NoAnswer)}};
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(ai.subjects(), (QList<QStringList>{{"a", "b"}, {"a"}, {"b"}}));
}

TEST_F(MailUnderstanderTest, BudgetsSendLongMailsAloneAndTheLongestInChunks)
{
    struct Case {
        const char *name;
        QString engine;
        QList<qsizetype> bodies;
        bool attachment;
        QList<QList<qsizetype>> want; // body lengths per request
    };
    const QList<Case> cases{
        {"small mails share a request", "claude", {100, 200, 300}, false, {{100, 200, 300}}},
        {"a long body for Ollama is read alone", "ollama", {50'000, 100}, false, {{50'000}, {100}}},
        {"the group is read before it would overflow", "ollama", {20'000, 9'000, 2'000}, false, {{20'000, 9'000}, {2'000}}},
        {"three chunks of an Ollama-sized mail", "ollama", {130'000}, false, {{60'000}, {60'000}, {10'000}}},
        {"the same mail in one request for a larger engine", "claude", {130'000}, false, {{130'000}}},
        {"an attachment is read alone", "claude", {10, 20}, true, {{10}, {20}}},
        {"a huge mail is read in five chunks at most", "claude", {2'000'000}, false,
         {{150'000}, {150'000}, {150'000}, {150'000}, {150'000}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine = c.engine;
        ai.prompts.clear();
        for (qsizetype i = 0; i < c.bodies.size(); ++i)
            add(QStringLiteral("m%1").arg(++n), 3600 * (i + 1), QStringLiteral("s@shop.example"), c.bodies[i],
                c.attachment);
        EXPECT_EQ(run(), c.bodies.size());
        QList<QList<qsizetype>> got;
        for (const QString &prompt : ai.prompts) {
            QList<qsizetype> lengths;
            for (const Asked &email : emailsOf(prompt))
                lengths << email.bodyLength;
            got << lengths;
        }
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(store.counts().waiting, 0);
    }
}

TEST_F(MailUnderstanderTest, AChunkWithoutAnswerDropsTheWholeMail)
{
    engine = QStringLiteral("ollama");
    add(QStringLiteral("long"), 3600, QStringLiteral("s@shop.example"), 130'000);
    const Reply good = answerEach(QStringLiteral("\nEmail 1\nArrived: x\nFrom: y\nSubject: long\n\u00ABz\u00BB\n"));
    ai.script = {good, Reply{QStringLiteral("{}"), std::nullopt}};
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ai.prompts.size(), 2);
    EXPECT_EQ(state(QStringLiteral("long")), ReadingStore::State::Waiting);
    EXPECT_TRUE(router.prepared.isEmpty());
    // All three chunks answered: recorded once with the readings of every chunk.
    EXPECT_EQ(run(), 1);
    const std::optional<QString> findings = store.findings(QStringLiteral("long@test"));
    ASSERT_TRUE(findings.has_value());
    EXPECT_EQ(findings->count(QLatin1String("Read long")), 3);
}

TEST_F(MailUnderstanderTest, PausingStopsThePassBeforeItsNextRequest)
{
    for (int i = 0; i < 3; ++i) {
        add(QStringLiteral("shop %1").arg(i), 3600 * (i + 1));
        add(QStringLiteral("bank %1").arg(i), 3600 * (i + 1) + 60, QStringLiteral("n@bank.example"));
    }
    struct Case {
        const char *name;
        const char *key;
        QVariant value;
    };
    for (const Case &c : {Case{"paused", kUnderstandingPausedKey, true},
                          Case{"consent withdrawn", kUnderstandingConsentKey, QStringLiteral("no")}}) {
        SCOPED_TRACE(c.name);
        settings.setValue(QString::fromLatin1(kUnderstandingConsentKey), QStringLiteral("yes"));
        settings.setValue(QString::fromLatin1(kUnderstandingPausedKey), false);
        ai.prompts.clear();
        const qint64 waitingBefore = store.counts().waiting;
        ai.during = [&] { settings.setValue(QString::fromLatin1(c.key), c.value); };
        const int read = run();
        ai.during = nullptr;
        EXPECT_EQ(ai.prompts.size(), 1);
        EXPECT_EQ(read, 3); // the answer under way is still recorded
        EXPECT_EQ(store.counts().waiting, waitingBefore - 3);
        for (const ReadingStore::Entry &entry : store.waiting(10, kNow.addDays(-1), kNow))
            EXPECT_EQ(entry.tries, 0);
        EXPECT_EQ(fileRuns, 0);
        EXPECT_EQ(calendarReads, 0);
    }
}

TEST_F(MailUnderstanderTest, PausingWhileWaitingForTheTurnSendsNothing)
{
    add(QStringLiteral("a"), 3600);
    // Another background asker holds the one turn.
    test::await(hold(turns));
    QCoro::Task<int> pass = reader->run(kNow, false, 200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return turns.waiting() > 0; }, 5000));
    settings.setValue(QString::fromLatin1(kUnderstandingPausedKey), true);
    turns.release();
    EXPECT_EQ(test::await(std::move(pass)), 0);
    EXPECT_TRUE(ai.prompts.isEmpty());
    EXPECT_EQ(store.waiting(10, kNow.addDays(-1), kNow).value(0).tries, 0);
}

TEST_F(MailUnderstanderTest, ReadingWaitsItsTurnBehindOtherBackgroundWork)
{
    for (int i = 0; i < 4; ++i)
        add(QStringLiteral("m%1").arg(i), 3600 * (i + 1), QStringLiteral("s%1@d%1.example").arg(i));
    FakeAI other;
    QCoro::Task<std::optional<QString>> first = BackgroundAI::ask(turns, other.work(), QStringLiteral("{}"), 1s);
    QCoro::Task<int> pass = reader->run(kNow, false, 200);
    QCoro::Task<std::optional<QString>> last = BackgroundAI::ask(turns, other.work(), QStringLiteral("{}"), 1s);
    EXPECT_EQ(test::await(std::move(pass)), 4);
    test::await(std::move(first));
    test::await(std::move(last));
    EXPECT_EQ(ai.mostActive, 1);
    EXPECT_EQ(ai.active + other.active, 0);
    EXPECT_EQ(other.prompts.size(), 2);
}

TEST_F(MailUnderstanderTest, OlderMailIsReadBackAtMostOneHundredFiftyAnHourUnlessForced)
{
    for (int i = 0; i < 165; ++i)
        add(QStringLiteral("old %1").arg(i), 4 * kDay + i * 60);
    add(QStringLiteral("ancient"), 121 * kDay);

    EXPECT_EQ(run(), 150);
    EXPECT_EQ(reader->lookedBack().size(), 150);
    EXPECT_EQ(store.counts().waiting, 15);
    // Past the look-back: given up at the end of the pass, so the waiting count drains.
    EXPECT_EQ(state(QStringLiteral("ancient")), ReadingStore::State::GivenUp);

    // Fresh mail is never held back by the budget.
    add(QStringLiteral("fresh"), 600);
    EXPECT_EQ(run(false, 200, kNow.addSecs(60)), 1);
    EXPECT_EQ(state(QStringLiteral("fresh")), ReadingStore::State::Read);

    // A forced pass is not held to it.
    const qsizetype asked = ai.prompts.size();
    EXPECT_EQ(run(true, 5, kNow.addSecs(120)), 5);
    EXPECT_EQ(ai.prompts.size(), asked + 1);

    // An hour later the budget is free again.
    EXPECT_EQ(run(false, 200, kNow.addSecs(3600 + 121)), 10);
    EXPECT_EQ(store.counts().waiting, 0);
}

TEST_F(MailUnderstanderTest, WithOneHundredFortyNineLookedBackOneMoreOlderMailIsTaken)
{
    for (int i = 0; i < 149; ++i)
        add(QStringLiteral("old %1").arg(i), 4 * kDay + i * 60);
    EXPECT_EQ(run(), 149);
    for (int i = 0; i < 5; ++i)
        add(QStringLiteral("older %1").arg(i), 5 * kDay + i * 60);
    EXPECT_EQ(run(false, 200, kNow.addSecs(10)), 1);
    EXPECT_EQ(ai.subjects().last(), QStringList{QStringLiteral("older 0")});
    EXPECT_EQ(run(false, 200, kNow.addSecs(20)), 0);
}

TEST_F(MailUnderstanderTest, TheLimitStopsTakingBatchesButFinishesTheOneUnderWay)
{
    for (int i = 0; i < 12; ++i)
        add(QStringLiteral("m%1").arg(i), 3600 * (i + 1));
    EXPECT_EQ(run(true, 3), 5);
    EXPECT_EQ(run(true, 0), 0);
    EXPECT_EQ(ai.prompts.size(), 1);
    EXPECT_EQ(run(true, 40), 7);
}

TEST_F(MailUnderstanderTest, MailThatCannotBeLoadedCountsTriesUpToEight)
{
    add(QStringLiteral("gone"), 3600, QStringLiteral("s@shop.example"), 10, false, false);
    add(QStringLiteral("other"), 7200, QStringLiteral("x@other.example"));
    // The batch of the unloadable mail ends the pass.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ai.prompts.isEmpty());
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(state(QStringLiteral("gone")), ReadingStore::State::Waiting) << i;
        run(false, 200, kNow.addSecs(i));
    }
    EXPECT_EQ(state(QStringLiteral("gone")), ReadingStore::State::GivenUp);
    EXPECT_EQ(run(false, 200, kNow.addSecs(10)), 1);
}

TEST_F(MailUnderstanderTest, TheStatusShowsTheWaitingCountAndBusyMail)
{
    add(QStringLiteral("a"), 3600);
    add(QStringLiteral("b"), 7200, QStringLiteral("x@other.example"));
    listed = false;
    QList<int> queued;
    QObject::connect(&status, &UnderstandingStatus::queuedChanged, [&] { queued << status.queued(); });
    ai.script = {Reply{std::nullopt, Problem::of(Problem::Kind::Offline)}};
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(status.mailBusy());
    EXPECT_EQ(status.queued(), 2);
    EXPECT_EQ(status.problem(), Problem::of(Problem::Kind::Offline).message());
    listed = true;
    EXPECT_EQ(run(true), 2);
    EXPECT_FALSE(status.mailBusy());
    EXPECT_EQ(queued, (QList<int>{2, 1, 0}));
}

TEST_F(MailUnderstanderTest, OwnMailIsMarkedInThePrompt)
{
    MailItem item;
    item.header.ref = MailHeader::Local{99, 2};
    item.header.messageID = QStringLiteral("<Mine@Test>");
    item.header.sender = QStringLiteral("me@home.example");
    item.header.received = kNow.addSecs(-60);
    item.subject = QStringLiteral("promise");
    item.body = QStringLiteral("I'll send it tomorrow.");
    mails.insert(item.header.messageKey(), item);
    store.queue({{item.header, ReadingStore::Place{QStringLiteral("work"), QStringLiteral("Sent"), true, {}}}});
    add(QStringLiteral("not mine"), 120, QStringLiteral("me@home.example"));
    EXPECT_EQ(run(), 2);
    ASSERT_EQ(ai.prompts.size(), 1);
    EXPECT_EQ(ai.prompts.first().count(QLatin1String("\nWritten by the person themselves.\n")), 1);
    EXPECT_TRUE(ai.prompts.first().contains(QLatin1String("\nWritten by the person themselves.\nSubject: promise\n")));
}

TEST_F(MailUnderstanderTest, OneItemIsReadAloneAndPrepared)
{
    MailItem item;
    item.header.ref = MailHeader::Local{0, 0};
    item.header.sender = QStringLiteral("scanner");
    item.header.received = kNow;
    item.subject = QStringLiteral("passport.pdf");
    item.body = QStringLiteral("Passport valid until 2030-01-01");
    const auto readings = test::await(reader->readOne(item, kNow));
    ASSERT_TRUE(readings.has_value());
    ASSERT_EQ(readings->size(), 1);
    EXPECT_EQ(readings->first().from, QStringLiteral("stamped"));
    EXPECT_EQ(router.prepared, QStringList{QStringLiteral("passport.pdf")});
    EXPECT_TRUE(router.routed.isEmpty());
}

TEST_F(MailUnderstanderTest, TheAIIsOfferedOpenBillsAndRecentPaymentsAndItsNumbersPointAtThem)
{
    QList<KnownPayment> expenses;
    for (int i = 0; i < 50; ++i)
        expenses.append({QUuid::createUuid(), QStringLiteral("Shop %1").arg(i), -1.0 - i, QStringLiteral("EUR"),
                         kNow.addSecs(-3600 * (i + 1))});
    expenses.append({QUuid::createUuid(), QStringLiteral("Salary"), 2000, QStringLiteral("EUR"), kNow.addSecs(-60)});
    expenses.append({QUuid::createUuid(), QStringLiteral("Too old"), -5, QStringLiteral("EUR"), kNow.addDays(-46)});
    // Given in no order: the reader puts the newest first.
    std::reverse(expenses.begin(), expenses.end());
    MailSense::OpenBill paid;
    paid.id = QUuid::createUuid();
    paid.payee = QStringLiteral("Paid Power");
    paid.due = kNow.addDays(3);
    paid.paid = true;
    MailSense::OpenBill open;
    open.id = QUuid::createUuid();
    open.payee = QStringLiteral("Water Co");
    open.due = kNow.addDays(5);
    MailUnderstander::Parts p = parts();
    p.knownPayments = [&](QDateTime) { return expenses; };
    p.openBills = [&](QDateTime) { return QList<MailSense::OpenBill>{paid, open}; };
    reader = std::make_unique<MailUnderstander>(p);

    add(QStringLiteral("receipt"), 3600);
    ai.script = {Reply{QStringLiteral(R"({"1":{"findings":[{"kind":"payment","summary":"Paid the water","pays":1,"same_expense":1}]}})"),
                       std::nullopt}};
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(ai.prompts.size(), 1);
    const QString &prompt = ai.prompts.first();
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nBill 1: Water Co \u00B7 due ")));
    EXPECT_FALSE(prompt.contains(QLatin1String("Paid Power")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nPayment 1: Shop 0 \u00B7 1.00 EUR")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("\nPayment 40: Shop 39 \u00B7 40.00 EUR")));
    EXPECT_FALSE(prompt.contains(QLatin1String("Payment 41")));
    EXPECT_FALSE(prompt.contains(QLatin1String("Salary")));
    EXPECT_FALSE(prompt.contains(QLatin1String("Too old")));
    const std::optional<QString> findings = store.findings(QStringLiteral("receipt@test"));
    ASSERT_TRUE(findings.has_value());
    EXPECT_TRUE(findings->contains(open.id.toString(QUuid::WithoutBraces).toUpper())) << findings->toStdString();
    EXPECT_TRUE(findings->contains(expenses.last().id.toString(QUuid::WithoutBraces).toUpper()));
}

TEST_F(MailUnderstanderTest, ReadingsLandOnTheQueuedMailWhateverHeaderTheLoaderGives)
{
    const QString key = add(QStringLiteral("a"), 3600);
    mails[key].header.messageID = QStringLiteral("<different@elsewhere>");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(store.state(key), ReadingStore::State::Read);
    EXPECT_FALSE(store.contains(QStringLiteral("different@elsewhere")));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(ai.prompts.size(), 1);
}

TEST_F(MailUnderstanderTest, WithoutABackgroundEngineTheReaderRestsAndChargesNothing)
{
    engine.clear();
    add(QStringLiteral("a"), 3600);
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ai.prompts.isEmpty());
    EXPECT_EQ(reader->restUntil(), kNow.addSecs(600));
    EXPECT_EQ(store.waiting(10, kNow.addDays(-1), kNow).value(0).tries, 0);
    // Through the views' entry: a forced pass once an engine is chosen.
    engine = QStringLiteral("ollama");
    ReadingPasses &passes = *reader;
    test::await(passes.runPass(kNow.addSecs(5), true, kUpdatePassLimit));
    EXPECT_EQ(state(QStringLiteral("a")), ReadingStore::State::Read);
}

TEST_F(MailUnderstanderTest, CalendarItemsAreReadInOneRequestAndPreparedEach)
{
    QList<MailItem> items;
    for (const char *title : {"Flight to Rome", "Dentist [skip]", "Hotel"}) {
        MailItem item;
        item.header.ref = MailHeader::Local{0, 0};
        item.header.sender = QStringLiteral("Calendar");
        item.header.received = kNow;
        item.subject = QString::fromUtf8(title);
        item.body = QStringLiteral("event");
        items << item;
    }
    const auto read = test::await(reader->readItems(items, kNow));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(ai.prompts.size(), 1);
    EXPECT_EQ(QList<int>(read->keyBegin(), read->keyEnd()).size(), 2);
    EXPECT_FALSE(read->contains(2));
    EXPECT_EQ(read->value(3).value(0).summary, QStringLiteral("Read Hotel"));
    EXPECT_EQ(router.prepared, (QStringList{"Flight to Rome", "Hotel"}));
    // Paused: nothing goes to the AI.
    settings.setValue(QString::fromLatin1(kUnderstandingPausedKey), true);
    EXPECT_FALSE(test::await(reader->readItems(items, kNow)).has_value());
    EXPECT_EQ(ai.prompts.size(), 1);
}
