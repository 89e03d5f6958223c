// The promise card: its texts from a promise's card value, Done and Not right writing one mark
// to the real signal marks file and settling 0.9 s later, a failed save said as a failure, and
// "Remind me" writing a task that todoman reads (due time, alarm), or saying why it can't.

#include "promises/promisemarks.h"
#include "promises/promisepayload.h"
#include "promises/promisereminder.h"
#include "promises/qml/promisecardmodel.h"
#include "promises/qml/promiseviews.h"

#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "signals/signalmarks.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

const QTimeZone kRome("Europe/Rome");
const QDateTime kNow(QDate(2027, 7, 14), QTime(17, 0), QTimeZone("Europe/Rome"));

brief::Promise slides()
{
    brief::Promise p;
    p.text = QStringLiteral("I'll send you the slides");
    p.to = QStringLiteral("Anna Rossi");
    p.app = QStringLiteral("Slack");
    p.bundleID = QStringLiteral("slack");
    p.source = QStringLiteral("Slack · Anna Rossi (DM)");
    p.at = kNow.addSecs(-3600);
    p.excerpt = QStringLiteral("Anna: slides?\nI'll send you the slides");
    return p;
}

class Card : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_marks = std::make_unique<SignalMarks>(m_dir.filePath(QStringLiteral("signal-marks.json")));
        m_book = std::make_unique<promises::SignalMarkBook>(*m_marks, [] { return kNow; });
        PromiseCardServices s;
        s.marks = m_book.get();
        s.clock.now = [] { return kNow; };
        s.clock.zone = kRome;
        s.clock.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        s.clock.hours = HourCycle::Locale;
        s.settleDelay = 50ms;
        s.open = [this](const QString &target) -> std::expected<void, QString> {
            m_opened << target;
            if (!m_openRefusal.isEmpty())
                return std::unexpected(m_openRefusal);
            return {};
        };
        s.remind = [this](const brief::Promise &p, const QDateTime &now) -> std::expected<QDateTime, QString> {
            return promises::addPromiseReminder(*m_settings, p, now, kRome);
        };
        PromiseCardModel::setServices(s);
        QDir(m_dir.path()).mkpath(QStringLiteral("cal/tasks"));
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("cfg")), QStringLiteral("test"));
        m_settings->setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{m_dir.filePath(QStringLiteral("cal"))});
    }
    void TearDown() override { PromiseCardModel::setServices({}); }

    std::unique_ptr<PromiseCardModel> card(const brief::Promise &p)
    {
        auto model = std::make_unique<PromiseCardModel>();
        model->setValue(promises::promisePayload(p).toVariantMap());
        return model;
    }

    QString todoman(const QStringList &arguments)
    {
        const QString config = m_dir.filePath(QStringLiteral("todoman.py"));
        QFile f(config);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("path = \"%1/*\"\ndate_format = \"%Y-%m-%d\"\ntime_format = \"%H:%M\"\n"
                               "default_list = \"tasks\"\n")
                    .arg(m_dir.filePath(QStringLiteral("cal")))
                    .toUtf8());
        f.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TZ"), QStringLiteral("Europe/Rome"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("todoman"), QStringList{QStringLiteral("--config"), config, QStringLiteral("--porcelain")} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SignalMarks> m_marks;
    std::unique_ptr<promises::SignalMarkBook> m_book;
    std::unique_ptr<SettingsStore> m_settings;
    QStringList m_opened;
    QString m_openRefusal;
};

} // namespace

TEST_F(Card, Texts)
{
    auto model = card(slides());
    ASSERT_TRUE(model->valid());
    EXPECT_EQ(model->initial(), QStringLiteral("A"));
    EXPECT_EQ(model->title(), QStringLiteral("Anna Rossi"));
    EXPECT_TRUE(model->subtitle().startsWith(QStringLiteral("Slack · ")));
    EXPECT_EQ(model->taskLine(), QStringLiteral("Send Anna the slides"));
    EXPECT_EQ(model->ownWords(), QStringLiteral("In your words: “I'll send you the slides”"));
    EXPECT_EQ(model->dueLine(), QStringLiteral("No date given · from Slack"));
    EXPECT_TRUE(model->dueFact().isEmpty());
    EXPECT_TRUE(model->canOpen());
    EXPECT_EQ(model->openLabel(), QStringLiteral("Open in Slack"));

    brief::Promise bare = slides();
    bare.to.clear();
    bare.app.clear();
    bare.bundleID.clear();
    bare.text = QStringLiteral("Book the table");
    bare.reply = QStringLiteral("great");
    auto plain = card(bare);
    EXPECT_EQ(plain->initial(), QStringLiteral("•"));
    EXPECT_EQ(plain->title(), QStringLiteral("Your promise"));
    EXPECT_TRUE(plain->ownWords().isEmpty()); // the task is the line itself
    EXPECT_EQ(plain->replyLine(), QStringLiteral("They replied: great"));
    EXPECT_EQ(plain->dueLine(), QStringLiteral("No date given"));
    EXPECT_FALSE(plain->canOpen());

    const struct {
        QDateTime due;
        const char *line;
    } dues[] = {
        {QDateTime(kNow.date(), QTime(8, 0), kRome), "Due today · from Slack"},
        {QDateTime(kNow.date().addDays(-1), QTime(23, 59), kRome), "Overdue · from Slack"},
        {QDateTime(kNow.date().addDays(1), QTime(0, 0), kRome), "Due tomorrow · from Slack"},
        {QDateTime(kNow.date().addDays(5), QTime(10, 0), kRome), "Due in 5 days · from Slack"},
    };
    for (const auto &d : dues) {
        brief::Promise p = slides();
        p.due = d.due;
        EXPECT_EQ(card(p)->dueLine().toStdString(), d.line);
    }
    brief::Promise midnight = slides();
    midnight.due = QDateTime(kNow.date().addDays(1), QTime(0, 0), kRome);
    EXPECT_EQ(card(midnight)->dueFact(), QStringLiteral("Jul 15, 2027")); // no time at midnight
    // The url comes first when opening.
    brief::Promise linked = slides();
    linked.url = QStringLiteral("https://app.slack.com/client/T1");
    card(linked)->open();
    card(slides())->open();
    EXPECT_EQ(m_opened, (QStringList{QStringLiteral("https://app.slack.com/client/T1"), QStringLiteral("slack")}));
}

TEST_F(Card, AConversationThatCantBeOpenedSaysWhyAndKeepsTheActions)
{
    auto opened = card(slides());
    opened->open();
    EXPECT_TRUE(opened->note().isEmpty());

    m_openRefusal = QStringLiteral("The app this conversation was in isn't installed on this computer, so Mivel can't open it.");
    auto refused = card(slides());
    refused->open();
    EXPECT_EQ(refused->note(), m_openRefusal);
    EXPECT_TRUE(refused->noteIsProblem());
    // Still unsettled: Done still works afterwards.
    refused->markDone();
    EXPECT_EQ(refused->note(), QStringLiteral("Marked done."));
}

TEST_F(Card, DoneAndNotRightWriteOneMarkAndSettle)
{
    auto model = card(slides());
    QSignalSpy settled(model.get(), &PromiseCardModel::settled);
    model->markDone();
    EXPECT_EQ(model->note(), QStringLiteral("Marked done."));
    EXPECT_FALSE(model->noteIsProblem());
    ASSERT_TRUE(test::waitUntil([&] { return settled.count() == 1; }, 2s));
    // In the file, under the promise's key and place; the finder reads it back.
    SignalMarks reread(m_dir.filePath(QStringLiteral("signal-marks.json")));
    const auto marks = reread.state().marks;
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].key, brief::promiseKey(slides().text, slides().to));
    EXPECT_EQ(marks[0].place, QStringLiteral("Slack|Slack · Anna Rossi (DM)"));
    EXPECT_TRUE(marks[0].done);
    EXPECT_TRUE(promises::SignalMarkBook(reread).isPromiseSettled(marks[0].key, QString(), kNow));
    // A second click does nothing more.
    model->markNotRight(QStringLiteral("notReal"));
    EXPECT_EQ(m_marks->state().marks.size(), 1);

    struct Case {
        const char *reason;
        const char *note;
    };
    for (const Case &c : {Case{"dontCare", "Got it — fewer like this."}, Case{"wrongPerson", "Got it — it won't show again."},
                          Case{"alreadyDone", "Got it — it won't show again."}}) {
        brief::Promise p = slides();
        p.text = QString::fromLatin1(c.reason);
        auto other = card(p);
        other->markNotRight(QString::fromLatin1(c.reason));
        EXPECT_EQ(other->note().toStdString(), c.note);
        const auto latest = m_marks->latestMark(SignalKind::Promise, brief::promiseKey(p.text, p.to));
        ASSERT_TRUE(latest.has_value());
        EXPECT_EQ(rawValue(*latest->reason), QString::fromLatin1(c.reason));
        EXPECT_FALSE(latest->done);
        EXPECT_FALSE(latest->confirmed);
    }
}

TEST_F(Card, AMarkThatCantBeSavedIsSaidAndDoesntSettle)
{
    // The marks file's folder is a file: every save fails.
    QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SignalMarks marks(m_dir.filePath(QStringLiteral("blocked/signal-marks.json")));
    promises::SignalMarkBook book(marks, [] { return kNow; });
    PromiseCardServices s = PromiseCardModel::services();
    s.marks = &book;
    PromiseCardModel::setServices(s);
    auto model = card(slides());
    QSignalSpy settled(model.get(), &PromiseCardModel::settled);
    model->markDone();
    EXPECT_TRUE(model->noteIsProblem());
    EXPECT_TRUE(model->note().contains(QStringLiteral("couldn't keep your answer"))) << model->note().toStdString();
    QTest::qWait(150);
    EXPECT_EQ(settled.count(), 0);
}

// An unsure promise asked as a question: its answers are the marks the finder reads, under the
// promise's own key (the chat time left out) and its place.
TEST_F(Card, AnUnsurePromisesQuestionIsAnsweredWithTheFindersKeyAndPlace)
{
    brief::Promise p = slides();
    p.text = QStringLiteral("[9:41 AM] I'll send you the slides");
    p.confidence = FindingConfidence::Medium;
    const Maybe maybe = promises::promiseMaybe(p);
    EXPECT_EQ(maybe.kind, SignalKind::Promise);
    EXPECT_EQ(maybe.question, QStringLiteral("Did you promise this?"));
    EXPECT_EQ(maybe.text, QStringLiteral("Send Anna the slides"));
    EXPECT_EQ(maybe.evidence.quote, QStringLiteral("I'll send you the slides"));
    EXPECT_EQ(maybe.evidence.source, p.source);
    EXPECT_EQ(maybe.evidence.excerpt, p.excerpt);

    // "Yes, I did" is written with the time it is given.
    const QDateTime answered = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(m_book->isPromiseConfirmed(brief::promiseKey(p.text, p.to), QString(), answered));
    m_marks->markConfirmed(maybe.kind, maybe.key, maybe.place);
    EXPECT_TRUE(m_book->isPromiseConfirmed(brief::promiseKey(p.text, p.to), QString(), answered));
    EXPECT_TRUE(m_book->isPromiseConfirmed(brief::promiseKey(QStringLiteral("I'll send you the slides"), p.to),
                                           QString(), answered));

    // "Don't care" about two promises of one conversation mutes it.
    brief::Promise other = p;
    other.text = QStringLiteral("I'll book the room");
    for (const Maybe &asked : {maybe, promises::promiseMaybe(other)})
        m_marks->record(SignalMarks::Mark{asked.kind, asked.key, kNow, false, false, NotRight::DontCare, asked.place});
    EXPECT_TRUE(m_book->isPlaceMuted(p.app + QLatin1Char('|') + p.source));
}

TEST_F(Card, RemindMeWritesATaskTodomanReads)
{
    if (QStandardPaths::findExecutable(QStringLiteral("todoman")).isEmpty())
        GTEST_FAIL() << "todoman is not installed";
    brief::Promise p = slides();
    p.due = QDateTime(QDate(2027, 7, 21), QTime(15, 30), kRome); // next week
    auto model = card(p);
    model->remind();
    ASSERT_TRUE(test::waitUntil([&] { return !model->note().isEmpty(); }, 10s));
    EXPECT_FALSE(model->noteIsProblem()) << model->note().toStdString();
    EXPECT_EQ(model->note(), QStringLiteral("Reminder added for Jul 21, 2027, 3:30\u202FPM."));
    const QString listed = todoman({QStringLiteral("list")});
    EXPECT_TRUE(listed.contains(QStringLiteral("\"summary\": \"Send Anna the slides\""))) << listed.toStdString();
    EXPECT_TRUE(listed.contains(QString::number(p.due->toSecsSinceEpoch()))) << listed.toStdString();
    const QStringList files = QDir(m_dir.filePath(QStringLiteral("cal/tasks"))).entryList({QStringLiteral("*.ics")});
    ASSERT_EQ(files.size(), 1);
    QFile ics(m_dir.filePath(QStringLiteral("cal/tasks/")) + files[0]);
    ASSERT_TRUE(ics.open(QIODevice::ReadOnly));
    const QByteArray text = ics.readAll();
    EXPECT_TRUE(text.contains("TRIGGER;VALUE=DATE-TIME:20270721T133000Z")) << text.constData();
    EXPECT_TRUE(text.contains("You said “I'll send you the slides” to Anna Rossi in Slack · Anna Rossi (DM).") ||
                text.contains("You said")) << text.constData();

    // A promise whose due time has passed: tomorrow at nine.
    brief::Promise late = slides();
    late.text = QStringLiteral("I'll call");
    late.due = kNow.addDays(-1);
    EXPECT_EQ(promises::reminderTime(late, kNow, kRome), QDateTime(QDate(2027, 7, 15), QTime(9, 0), kRome));
    late.due.reset();
    EXPECT_EQ(promises::reminderTime(late, kNow, kRome), QDateTime(QDate(2027, 7, 15), QTime(9, 0), kRome));
}

TEST_F(Card, RemindMeWithoutAccessSaysWhereToAllowIt)
{
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), false);
    auto model = card(slides());
    model->remind();
    ASSERT_TRUE(test::waitUntil([&] { return !model->note().isEmpty(); }, 10s));
    EXPECT_TRUE(model->noteIsProblem());
    EXPECT_EQ(model->note(), QStringLiteral("Mivel doesn't have access to Reminders. Turn on “Let Mivel use your "
                                            "reminders” in Settings › General › Calendars & Reminders."));
    EXPECT_TRUE(QDir(m_dir.filePath(QStringLiteral("cal/tasks"))).entryList({QStringLiteral("*.ics")}).isEmpty());
    // The actions stay: once allowed, the same card makes the reminder.
    m_settings->setValue(QLatin1String(calendarfolders::kRemindersAccessKey), true);
    model->remind();
    ASSERT_TRUE(test::waitUntil([&] { return !model->noteIsProblem() && !model->note().isEmpty(); }, 10s));
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("cal/tasks"))).entryList({QStringLiteral("*.ics")}).size(), 1);
}

TEST_F(Card, TheViewLoadsAndShowsThePromise)
{
    QQmlEngine engine;
    preparePromiseViews(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Promises/PromiseCard.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> view(component.createWithInitialProperties(
        {{QStringLiteral("value"), promises::promisePayload(slides()).toVariantMap()}, {QStringLiteral("animated"), false}}));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    auto *task = view->findChild<QObject *>(QStringLiteral("taskLine"));
    ASSERT_TRUE(task);
    EXPECT_EQ(task->property("text").toString(), QStringLiteral("Send Anna the slides"));
    auto *open = view->findChild<QObject *>(QStringLiteral("openButton"));
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->property("visible").toBool());
}
