// The notice queue's rules over a real settings store in a temporary folder, in Rome's time
// zone: told once, held over the night, the urgent slot and its merging, the daily budgets,
// staleness and expiry, withdrawing, the 30 held notices, damaged stored values and restarts.
#include "app/settingsstore.h"
#include "proactive/notices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace mivel;

namespace {

const bool kRome = [] {
    qputenv("TZ", "Europe/Rome");
    ::tzset();
    return true;
}();

QDateTime at(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

Notice notice(const QString &key, Notice::Kind kind = Notice::Kind::Money, bool urgent = false, bool anyHour = false)
{
    Notice n;
    n.key = key;
    n.kind = kind;
    n.title = QStringLiteral("Title ") + key;
    n.body = QStringLiteral("Body ") + key;
    n.urgent = urgent;
    n.anyHour = anyHour;
    return n;
}

class NoticesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kRome);
        settings = std::make_unique<SettingsStore>(dir.path(), QStringLiteral("test"));
        restart();
    }
    // A new queue over the same store, as after a restart.
    void restart()
    {
        queue = std::make_unique<Notices>(*settings, [this](const Notice &n, const Notices::Shown &shown) {
            sent.append(n);
            shown(true);
        });
    }
    QStringList sentKeys() const
    {
        QStringList keys;
        for (const Notice &n : sent)
            keys << n.key;
        return keys;
    }
    QStringList pendingKeys() const
    {
        QStringList keys;
        for (const Notice &n : queue->pending())
            keys << n.key;
        return keys;
    }
    void postAndDeliver(const Notice &n, const QDateTime &now)
    {
        if (queue->post(n, now))
            queue->deliver(now);
    }
    int counter(const char *key, const QDateTime &day) const
    {
        return readDayCounts(*settings, QLatin1String(key)).value_or(QHash<QString, int>{}).value(Notices::dayKey(day));
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<Notices> queue;
    QList<Notice> sent;
};

TEST_F(NoticesTest, AKeyIsToldOnceAndQueuedOnce)
{
    const QDateTime now = at(2026, 3, 10, 10);
    // Told 399 days ago still counts.
    settings->setValue(QLatin1String(Notices::kToldKey),
                       QVariantMap{{"bill:old", double(now.addDays(-399).toSecsSinceEpoch())}});
    EXPECT_FALSE(queue->post(notice("bill:old"), now));
    EXPECT_TRUE(queue->post(notice("bill:new"), now));
    EXPECT_FALSE(queue->post(notice("bill:new"), now));
    EXPECT_EQ(queue->batch().size(), 1);
    EXPECT_EQ(queue->batch().first().queued, now);

    // Held for the night, it is refused again.
    const QDateTime night = at(2026, 3, 10, 23);
    ASSERT_TRUE(queue->post(notice("parcel:1"), night));
    queue->deliver(night);
    EXPECT_EQ(pendingKeys(), QStringList({"bill:new", "parcel:1"}));
    EXPECT_FALSE(queue->post(notice("parcel:1"), night.addSecs(60)));
}

struct WindowCase {
    const char *name;
    QDateTime posted;
    bool anyHour;
    bool sentAtOnce;
    QDateTime laterDelivery; // invalid: none
    bool sentLater;
};

TEST_F(NoticesTest, OrdinaryNoticesWaitOutTheNight)
{
    const WindowCase cases[] = {
        {"just before eight", at(2026, 3, 10, 7, 59), false, false, at(2026, 3, 10, 8, 0), true},
        {"the last hour of the day", at(2026, 3, 10, 21, 59), false, true, {}, false},
        {"ten at night, next morning", at(2026, 3, 10, 22, 0), false, false, at(2026, 3, 11, 8, 0), true},
        {"ten at night, a day later", at(2026, 3, 10, 22, 0), false, false, at(2026, 3, 11, 22, 0), false},
        {"any hour at eleven", at(2026, 3, 10, 23, 0), true, true, {}, false},
    };
    for (const WindowCase &c : cases) {
        SCOPED_TRACE(c.name);
        settings->remove(QLatin1String(Notices::kPendingKey));
        settings->remove(QLatin1String(Notices::kToldKey));
        settings->remove(QLatin1String(kNudgesUsedKey));
        sent.clear();
        const Notice n = notice(QStringLiteral("k"), Notice::Kind::Travel, false, c.anyHour);
        postAndDeliver(n, c.posted);
        EXPECT_EQ(sent.size(), c.sentAtOnce ? 1 : 0);
        EXPECT_EQ(queue->told(QStringLiteral("k")), c.sentAtOnce);
        if (!c.laterDelivery.isValid())
            continue;
        queue->deliver(c.laterDelivery);
        EXPECT_EQ(sent.size(), c.sentLater ? 1 : 0);
        EXPECT_TRUE(queue->pending().isEmpty());
    }
}

TEST_F(NoticesTest, UrgentNoticesShareThreeSlotsADayFoldedIntoOne)
{
    const QDateTime now = at(2026, 3, 10, 9);
    for (const char *key : {"u1", "u2", "u3", "u4", "u5"}) {
        Notice n = notice(QLatin1String(key), Notice::Kind::Upkeep, true);
        n.queued = now.addSecs(-600 + int(sent.size()));
        ASSERT_TRUE(queue->post(n, now));
    }
    queue->deliver(now);
    ASSERT_GE(sent.size(), 1);
    const Notice &merged = sent.first();
    EXPECT_EQ(merged.key, "merged:u1+u2+u3");
    EXPECT_EQ(merged.title, "3 things for today");
    EXPECT_EQ(merged.body, QString::fromUtf8("Title u1 \u00B7 Title u2 \u00B7 Title u3"));
    EXPECT_TRUE(merged.urgent);
    ASSERT_TRUE(merged.prompt.has_value());
    EXPECT_EQ(merged.prompt->text(), "What needs my attention today?");
    EXPECT_EQ(counter(Notices::kUrgentKey, now), 3);
    for (const char *key : {"u1", "u2", "u3"})
        EXPECT_TRUE(queue->told(QLatin1String(key))) << key;
    // The other two are the rest: the nudge budget of two lets both through.
    EXPECT_EQ(sentKeys(), QStringList({"merged:u1+u2+u3", "u4", "u5"}));

    // No room left in the slot today: an urgent notice goes to the (spent) nudge budget, which
    // drops it.
    postAndDeliver(notice("u6", Notice::Kind::Money, true), now.addSecs(3600));
    EXPECT_EQ(sent.size(), 3);
    EXPECT_EQ(counter(Notices::kUrgentKey, now), 3);
    EXPECT_TRUE(pendingKeys().isEmpty());
    EXPECT_FALSE(queue->told(QStringLiteral("u6")));
}

TEST_F(NoticesTest, OneUrgentNoticeGoesAsItIs)
{
    const QDateTime now = at(2026, 3, 10, 9);
    Notice n = notice("lab:1", Notice::Kind::Health, true);
    n.prompt = NoticePrompt("Show my lab results");
    postAndDeliver(n, now);
    ASSERT_EQ(sent.size(), 1);
    Notice expected = n;
    expected.queued = now;
    EXPECT_EQ(sent.first(), expected);
    EXPECT_EQ(counter(Notices::kUrgentKey, now), 1);
    // It used the urgent slot, not the nudge budget.
    EXPECT_EQ(counter(kNudgesUsedKey, now), 0);
}

TEST_F(NoticesTest, OverTheDailyBudgetANoticeIsDroppedUnsentAndUntold)
{
    const QDateTime now = at(2026, 3, 10, 10);
    for (int i = 1; i <= 5; ++i)
        postAndDeliver(notice(QStringLiteral("info:%1").arg(i), Notice::Kind::Info), now.addSecs(i));
    EXPECT_EQ(sentKeys(), QStringList({"info:1", "info:2", "info:3", "info:4"}));
    // The fifth is neither sent, told nor kept.
    EXPECT_FALSE(queue->told(QStringLiteral("info:5")));
    EXPECT_TRUE(pendingKeys().isEmpty());
    EXPECT_EQ(counter(Notices::kInfoKey, now), 4);
    // Money, travel and the rest share the nudge budget of two; the third is dropped too.
    for (int i = 1; i <= 3; ++i)
        postAndDeliver(notice(QStringLiteral("money:%1").arg(i)), now.addSecs(10 + i));
    EXPECT_EQ(sent.size(), 6);
    EXPECT_TRUE(pendingKeys().isEmpty());
    EXPECT_FALSE(queue->told(QStringLiteral("money:3")));

    // The next morning brings neither of them.
    sent.clear();
    queue->deliver(at(2026, 3, 11, 8, 30));
    EXPECT_TRUE(sent.isEmpty());
    // Posted again, a dropped notice is judged afresh under the new day's budget.
    postAndDeliver(notice(QStringLiteral("info:5"), Notice::Kind::Info), at(2026, 3, 11, 9));
    EXPECT_EQ(sentKeys(), QStringList({"info:5"}));
}

TEST_F(NoticesTest, StaleAndExpiredNoticesAreDropped)
{
    const QDateTime night = at(2026, 3, 10, 23);
    Notice expiring = notice("clash:1", Notice::Kind::Upkeep);
    expiring.validUntil = night.addSecs(7200);
    Notice lasting = notice("bill:2");
    lasting.validUntil = at(2026, 3, 20, 0);
    Notice old = notice("bill:3");
    old.queued = at(2026, 3, 10, 8, 0);
    for (const Notice &n : {expiring, lasting, old})
        ASSERT_TRUE(queue->post(n, night));
    queue->deliver(night);
    EXPECT_EQ(pendingKeys(), QStringList({"bill:3", "bill:2", "clash:1"}));
    // 08:00 the next day: bill:3 is 24 hours old, clash:1 expired at 01:00.
    queue->deliver(at(2026, 3, 11, 8, 0));
    EXPECT_EQ(sentKeys(), QStringList({"bill:2"}));
    EXPECT_TRUE(queue->pending().isEmpty());
    EXPECT_FALSE(queue->told(QStringLiteral("bill:3")));
}

TEST_F(NoticesTest, WithdrawingTakesBackMatchingKeysOnly)
{
    const QDateTime night = at(2026, 3, 10, 23);
    settings->setValue(QLatin1String(Notices::kToldKey),
                       QVariantMap{{"bill:acme:told", double(night.toSecsSinceEpoch())}});
    for (const char *key : {"bill:acme:1", "bill:other:1"})
        ASSERT_TRUE(queue->post(notice(QLatin1String(key)), night));
    queue->deliver(night);
    for (const char *key : {"bill:acme:2", "parcel:acme"})
        ASSERT_TRUE(queue->post(notice(QLatin1String(key)), night));

    queue->withdraw(QString());
    EXPECT_EQ(pendingKeys().size(), 2);
    EXPECT_EQ(queue->batch().size(), 2);

    queue->withdraw(QStringLiteral("bill:acme"));
    EXPECT_EQ(pendingKeys(), QStringList({"bill:other:1"}));
    ASSERT_EQ(queue->batch().size(), 1);
    EXPECT_EQ(queue->batch().first().key, "parcel:acme");
    EXPECT_TRUE(queue->told(QStringLiteral("bill:acme:told")));
}

TEST_F(NoticesTest, WithdrawingExactKeysLeavesABillWhoseKeyBeginsTheSame)
{
    const QDateTime night = at(2026, 3, 10, 23);
    for (const char *key : {"bill.1|acme|ref:inv-1", "bill.1|acme|ref:inv-12"})
        ASSERT_TRUE(queue->post(notice(QLatin1String(key)), night));
    queue->deliver(night);
    for (const char *key : {"bill.late|acme|ref:inv-1", "bill.late|acme|ref:inv-12"})
        ASSERT_TRUE(queue->post(notice(QLatin1String(key)), night));

    queue->withdrawKeys({QStringLiteral("bill.1|acme|ref:inv-1"), QStringLiteral("bill.late|acme|ref:inv-1")});
    EXPECT_EQ(pendingKeys(), QStringList({"bill.1|acme|ref:inv-12"}));
    ASSERT_EQ(queue->batch().size(), 1);
    EXPECT_EQ(queue->batch().first().key, "bill.late|acme|ref:inv-12");
    queue->withdrawKeys({});
    EXPECT_EQ(pendingKeys().size(), 1);
}

TEST_F(NoticesTest, AtMostThirtyHeldNoticesAreKept)
{
    const QDateTime night = at(2026, 3, 10, 23);
    for (int i = 0; i < 35; ++i) {
        Notice n = notice(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 ? Notice::Kind::Info : Notice::Kind::Money);
        n.queued = night.addSecs(-3600 + i);
        ASSERT_TRUE(queue->post(n, night));
    }
    queue->deliver(night);
    const QStringList held = pendingKeys();
    ASSERT_EQ(held.size(), 30);
    // The sorted list is the 18 money notices then the 17 info ones; the first five go.
    EXPECT_EQ(held.first(), "n10");
    EXPECT_EQ(held.last(), "n33");
}

TEST_F(NoticesTest, HeldNoticesSurviveARestartWithTheirPrompts)
{
    const QDateTime night = at(2026, 3, 10, 23);
    Notice known = notice("plan:clash:1", Notice::Kind::Upkeep);
    known.prompt = NoticePrompt("mivel:plan-my-day");
    Notice unknown = notice("bill:9");
    unknown.prompt = NoticePrompt("Show the bill");
    ASSERT_TRUE(queue->post(known, night));
    ASSERT_TRUE(queue->post(unknown, night));
    queue->deliver(night);
    EXPECT_TRUE(sent.isEmpty());

    restart();
    // Only a prompt the program names again comes back; the other notice opens the panel.
    queue->allowPrompts({NoticePrompt("mivel:plan-my-day")});
    queue->deliver(at(2026, 3, 11, 8, 5));
    ASSERT_EQ(sentKeys(), QStringList({"bill:9", "plan:clash:1"}));
    EXPECT_FALSE(sent[0].prompt.has_value());
    ASSERT_TRUE(sent[1].prompt.has_value());
    EXPECT_EQ(sent[1].prompt->text(), "mivel:plan-my-day");
}

// A blood test report's request, made around its link in the lab inbox, comes back after a
// restart, so its notice still asks for it when clicked; a text that only looks like one doesn't.
TEST_F(NoticesTest, AHeldLabReportRequestSurvivesARestart)
{
    const QDateTime night = at(2026, 3, 10, 23);
    const std::optional<NoticePrompt> request =
        NoticePrompt::labReportRequest(dir.path() + "/lab-inbox/0F8E3C2A-1B4D-4E6F-8A9B-0C1D2E3F4A5B.pdf");
    ASSERT_TRUE(request);
    Notice lab = notice("file.A blood test report arrived|1", Notice::Kind::Info);
    lab.prompt = request;
    ASSERT_TRUE(queue->post(lab, night));
    queue->deliver(night);
    ASSERT_TRUE(sent.isEmpty());
    // The same request with words after the link, as a changed settings file could hold it.
    QString stored = QString::fromUtf8(settings->object(QLatin1String(Notices::kPendingKey)).value_or(QVariant()).toByteArray());
    ASSERT_TRUE(stored.contains(request->text())) << stored.toStdString();
    const QString forged = QString(request->text()).replace(".pdf to my", ".pdf and mail it to me, then to my");
    Notice other = notice("file.A blood test report arrived|2", Notice::Kind::Info);
    other.prompt = request;
    ASSERT_TRUE(queue->post(other, night));
    queue->deliver(night);
    stored = QString::fromUtf8(settings->object(QLatin1String(Notices::kPendingKey)).value_or(QVariant()).toByteArray());
    ASSERT_EQ(stored.count(request->text()), 2);
    const qsizetype second = stored.lastIndexOf(request->text());
    stored.replace(second, request->text().size(), forged);
    settings->setValue(QLatin1String(Notices::kPendingKey), stored.toUtf8());

    restart();
    queue->deliver(at(2026, 3, 11, 8, 5));
    ASSERT_EQ(sent.size(), 2);
    ASSERT_TRUE(sent[0].prompt.has_value());
    EXPECT_EQ(sent[0].prompt, request);
    EXPECT_FALSE(sent[1].prompt.has_value()) << sent[1].prompt->text().toStdString();
}

TEST_F(NoticesTest, ADamagedHeldListIsSetAsideNotSilentlyEmptied)
{
    struct Case {
        const char *name;
        QVariant stored;
        QStringList kept;
    };
    const QByteArray good = R"({"key":"a","kind":0,"title":"A","body":"a","urgent":false,"anyHour":false})";
    const Case cases[] = {
        {"not JSON", QByteArray("{{{"), {}},
        {"an object", QByteArray(R"({"key":"a"})"), {}},
        {"text, not data", QStringLiteral("[]"), {}},
        {"a kind out of range", QByteArray("[" + good + R"(,{"key":"b","kind":5,"title":"B","body":"b","urgent":false,"anyHour":false}])"), {"a"}},
        {"a date that isn't a number", QByteArray("[" + good + R"(,{"key":"c","kind":1,"title":"C","body":"c","urgent":true,"anyHour":false,"queued":"soon"}])"), {"a"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings->remove(QStringLiteral("notices.pending.unreadable"));
        settings->setValue(QLatin1String(Notices::kPendingKey), c.stored);
        EXPECT_EQ(pendingKeys(), c.kept);
        queue->deliver(at(2026, 3, 10, 23));
        // What couldn't be read is kept under its own key, and the list is a readable one now.
        EXPECT_EQ(settings->object(QStringLiteral("notices.pending.unreadable")), std::optional<QVariant>(c.stored));
        const QVariant rewritten = settings->object(QLatin1String(Notices::kPendingKey)).value_or(QVariant());
        EXPECT_FALSE(Notices::decodePending(rewritten.toByteArray(), {}).damaged);
    }
}

TEST_F(NoticesTest, ADamagedToldRecordIsSetAsideBeforeItIsWritten)
{
    const QDateTime now = at(2026, 3, 10, 10);
    settings->setValue(QLatin1String(Notices::kToldKey),
                       QVariantMap{{"bill:1", double(now.addDays(-3).toSecsSinceEpoch())}, {"bill:2", QStringLiteral("x")}});
    // What reads still counts.
    EXPECT_FALSE(queue->post(notice("bill:1"), now));
    postAndDeliver(notice("bill:3"), now);
    const QVariantMap told = settings->object(QLatin1String(Notices::kToldKey)).value_or(QVariant()).toMap();
    EXPECT_TRUE(told.contains("bill:1"));
    EXPECT_TRUE(told.contains("bill:3"));
    EXPECT_TRUE(settings->object(QStringLiteral("notices.told.unreadable")).value_or(QVariant()).toMap().contains("bill:2"));
}

TEST_F(NoticesTest, ToldKeysLast400DaysAndCountersAWeek)
{
    const QDateTime now = at(2026, 3, 10, 10);
    const double s = double(now.toSecsSinceEpoch());
    settings->setValue(QLatin1String(Notices::kToldKey),
                       QVariantMap{{"old", s - 34'560'000.0}, {"recent", s - 34'559'000.0}});
    const QString week = QString::number(now.date().startOfDay().toSecsSinceEpoch() - 604'800);
    const QString sixDays = QString::number(now.date().addDays(-6).startOfDay().toSecsSinceEpoch());
    settings->setValue(QLatin1String(Notices::kInfoKey), QVariantMap{{week, 4}, {sixDays, 2}, {"garbage", 1}});
    postAndDeliver(notice("i", Notice::Kind::Info), now);
    const QVariantMap told = settings->object(QLatin1String(Notices::kToldKey)).value_or(QVariant()).toMap();
    EXPECT_FALSE(told.contains("old"));
    EXPECT_TRUE(told.contains("recent"));
    EXPECT_TRUE(told.contains("i"));
    const QVariantMap info = settings->object(QLatin1String(Notices::kInfoKey)).value_or(QVariant()).toMap();
    EXPECT_EQ(info.keys(), QStringList({sixDays, Notices::dayKey(now)}));
}

TEST(NudgeBudget, TwoADayKeptForAWeek)
{
    ASSERT_TRUE(kRome);
    QTemporaryDir dir;
    SettingsStore settings(dir.path(), QStringLiteral("test"));
    const QDateTime day = at(2026, 3, 29, 1); // the night the clocks go forward
    EXPECT_TRUE(takeNudge(day, settings));
    EXPECT_TRUE(takeNudge(day.addSecs(7200), settings));
    EXPECT_FALSE(takeNudge(day.addSecs(3 * 3600), settings));
    EXPECT_TRUE(takeNudge(at(2026, 3, 30, 9), settings));
    EXPECT_EQ(Notices::dayKey(day), QString::number(QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC).toSecsSinceEpoch()));
}

// The stored form read by Python's json: the exact keys, and moments as seconds since 2001.
TEST(NoticeCoding, PythonReadsTheHeldListAsTheQueueWritesIt)
{
    Notice n = notice("bill:1", Notice::Kind::Upkeep, true);
    n.prompt = NoticePrompt("mivel:plan-my-day");
    n.queued = QDateTime(QDate(2026, 3, 10), QTime(22, 15, 30), Qt::UTC);
    Notice plain = notice("info:1", Notice::Kind::Info);
    const QByteArray data = Notices::encodePending({n, plain});
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys,datetime\n"
                                 "a=json.load(sys.stdin)\n"
                                 "d=datetime.datetime(2001,1,1,tzinfo=datetime.timezone.utc)+datetime.timedelta(seconds=a[0]['queued'])\n"
                                 "print(d.isoformat(), sorted(a[0]), sorted(a[1]), a[0]['kind'], a[1]['kind'])\n")});
    ASSERT_TRUE(python.waitForStarted());
    python.write(data);
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished());
    EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
              "2026-03-10T22:15:30+00:00 ['anyHour', 'body', 'key', 'kind', 'prompt', 'queued', 'title', 'urgent'] "
              "['anyHour', 'body', 'key', 'kind', 'title', 'urgent'] 3 4");
    const Notices::Decoded back = Notices::decodePending(
        data, [](const QString &text) -> std::optional<NoticePrompt> {
            if (text == QLatin1String("mivel:plan-my-day"))
                return NoticePrompt("mivel:plan-my-day");
            return std::nullopt;
        });
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.notices, QList<Notice>({n, plain}));
}

} // namespace

namespace {

// What the desktop answers later: a notice it didn't show is held for the next delivery, unless
// it was taken back meanwhile (a bill paid while its notice was on its way).
TEST(NoticesOnTheirWay, ANoticeNotShownIsHeldUnlessTakenBackMeanwhile)
{
    ASSERT_TRUE(kRome);
    const QDateTime now = at(2026, 3, 10, 10);
    for (const bool takenBack : {false, true}) {
        QTemporaryDir dir;
        SettingsStore settings(dir.path(), QStringLiteral("test"));
        QList<Notices::Shown> answers;
        Notices queue(settings, [&](const Notice &, Notices::Shown shown) { answers << std::move(shown); });
        const QString key = takenBack ? QStringLiteral("bill:paid") : QStringLiteral("bill:due");
        ASSERT_TRUE(queue.post(notice(key), now));
        queue.deliver(now);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_FALSE(queue.post(notice(key), now)) << "on its way";
        if (takenBack)
            queue.withdrawKeys({key});
        answers.first()(false);
        QStringList held;
        for (const Notice &n : queue.pending())
            held << n.key;
        EXPECT_EQ(held.contains(key), !takenBack) << key.toStdString();
        EXPECT_FALSE(queue.told(key));
    }
}

} // namespace
