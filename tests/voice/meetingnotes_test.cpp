// The meeting notes over a microphone and a call's sound the test plays and a transcriber that
// hears numbers (meetingdoubles.h), with real files in a temporary data folder; the tools over
// the same recorder.

#include "app/clocktext.h"
#include "agent/tooltestsupport.h"
#include "platform/fakesinkmonitor.h"
#include "platform/fakesoundinput.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "meetingdoubles.h"
#include "voice/meetingnotes.h"
#include "voice/meetingrecognizer.h"
#include "voice/meetingtools.h"
#include "app/graphemes.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"

#include <QCoro/QCoroFuture>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

namespace mivel::test {
namespace {

// The recorder owns and drops its capture when it stops; these hand it a fake the test keeps,
// so what the fake saw can still be read after the stop.
class KeptInput final : public SoundInput
{
public:
    explicit KeptInput(FakeSoundInput &fake) : m_fake(fake) {}
    void start(Samples samples, Failed failed) override { m_fake.start(std::move(samples), std::move(failed)); }
    void stop() override { m_fake.stop(); }

private:
    FakeSoundInput &m_fake;
};

class KeptSink final : public SinkMonitor
{
public:
    explicit KeptSink(FakeSinkMonitor &fake) : m_fake(fake) {}
    void start(Samples samples, Started started, Failed failed) override
    {
        m_fake.start(std::move(samples), std::move(started), std::move(failed));
    }
    void stop() override { m_fake.stop(); }

private:
    FakeSinkMonitor &m_fake;
};

struct Meeting {
    TempFolder data;
    std::vector<std::unique_ptr<FakeSoundInput>> microphones;
    std::vector<std::unique_ptr<FakeSinkMonitor>> calls;
    FakeSoundInput *microphone = nullptr;
    FakeSinkMonitor *call = nullptr;
    QString callRefusal;
    QString microphoneRefusal;
    QString modelRefusal;
    bool withCall = true;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(9, 41));
    std::unique_ptr<MeetingNotes> notes;
    QList<QStringList> remembered; // title, body
    bool memoryPaused = false;

    MeetingNotes &make()
    {
        MeetingNotes::Ports ports;
        ports.microphone = [this]() -> std::unique_ptr<SoundInput> {
            microphones.push_back(std::make_unique<FakeSoundInput>());
            microphone = microphones.back().get();
            microphone->refusal = microphoneRefusal;
            return std::make_unique<KeptInput>(*microphone);
        };
        if (withCall)
            ports.callSound = [this]() -> std::unique_ptr<SinkMonitor> {
                calls.push_back(std::make_unique<FakeSinkMonitor>());
                call = calls.back().get();
                call->refusal = callRefusal;
                return std::make_unique<KeptSink>(*call);
            };
        ports.transcriber = [this] { return std::make_unique<NumberTranscriber>(modelRefusal); };
        ports.folder = data.path();
        ports.now = [this] { return clock; };
        ports.microphoneWait = std::chrono::milliseconds(300);
        notes = std::make_unique<MeetingNotes>(std::move(ports));
        notes->useMemory({[this] { return memoryPaused; },
                          [this](const QDateTime &, const QString &title, const QString &body) {
                              remembered.append({title, body});
                          }});
        return *notes;
    }

    void start(std::optional<QString> title = std::nullopt)
    {
        const auto started = await(notes->start(std::move(title)));
        ASSERT_TRUE(started) << started.error().toStdString();
    }

    void say(std::initializer_list<int> words, double quiet = 2.0)
    {
        microphone->play(asFloats(said(words, quiet)), 16000, 4096);
    }
    void hear(std::initializer_list<int> words, double quiet = 2.0) { call->play(said(words, quiet)); }

    [[nodiscard]] QStringList lineTexts() const
    {
        QStringList texts;
        for (const auto &line : notes->lines())
            texts << line.speaker + QStringLiteral(": ") + line.text;
        return texts;
    }
};

// Lets the event loop run for `time` (the recorder's threads answer meanwhile).
void settle(std::chrono::milliseconds time)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(MeetingNotes, SpeechOnBothSidesBecomesTimedLinesAndOnePrivateFile)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Design review"));
    ASSERT_TRUE(notes.active());
    EXPECT_FALSE(notes.problem());
    m.say({1, 2});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 1; }));
    m.hear({3, 4, 5});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 2; }));
    EXPECT_EQ(m.lineTexts(), (QStringList{"You: hello there", "Others: ship it friday"}));

    const std::optional<QString> file = notes.fileURL();
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(*file).fileName(), QStringLiteral("2026-03-05 09.41 Design review.txt"));
    const QString transcript = await(notes.stopNotes());
    EXPECT_FALSE(notes.active());
    EXPECT_FALSE(m.microphone->running());
    EXPECT_FALSE(m.call->running());
    // The desktop's clock, hours and minutes.
    const QString time = clockText(QTime(9, 41), QLocale());
    EXPECT_EQ(transcript, "[" + time + "] You: hello there\n[" + time + "] Others: ship it friday");
    const QString text = readAll(*file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Design review \u2014 "))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n") + transcript)) << text.toStdString();
    EXPECT_EQ(QFileInfo(*file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    // Each line went into the memory as the meeting's screen text.
    EXPECT_EQ(m.remembered, (QList<QStringList>{{"Design review", "You: hello there"},
                                                {"Design review", "Others: ship it friday"}}));
}

TEST(MeetingNotes, WordsStillPendingAtStopAreKeptYouFirst)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start();
    // No pause after the words: the passages are still open when the stop comes.
    m.hear({7}, 0.2);
    m.say({8}, 0.2);
    const QString transcript = await(notes.stopNotes());
    EXPECT_EQ(m.lineTexts(), (QStringList{"You: no", "Others: yes"}));
    EXPECT_TRUE(transcript.endsWith(QStringLiteral("Others: yes")));
}

TEST(MeetingNotes, NothingSaidBetweenTwoPassagesIsLost)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start();
    // Three passages back to back, each ending with a pause: each is a line of its own.
    m.say({1}, 1.5);
    m.say({2}, 1.5);
    m.say({3}, 1.5);
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 3; }));
    EXPECT_EQ(m.lineTexts(), (QStringList{"You: hello", "You: there", "You: ship"}));
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, AnotherMeetingInTheSameMinuteKeepsItsOwnFile)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Standup"));
    m.say({1});
    (void)await(notes.stopNotes());
    const QString first = *notes.fileURL();
    const QString firstText = readAll(first);
    ASSERT_TRUE(firstText.contains(QStringLiteral("You: hello")));

    m.start(QStringLiteral("Standup"));
    m.say({9});
    (void)await(notes.stopNotes());
    const QString second = *notes.fileURL();
    EXPECT_NE(second, first);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("2026-03-05 09.41 Standup (2).txt"));
    EXPECT_EQ(readAll(first), firstText);
    EXPECT_TRUE(readAll(second).contains(QStringLiteral("You: maybe")));
}

TEST(MeetingNotes, FileNames)
{
    const QDateTime at(QDate(2026, 3, 5), QTime(9, 41));
    struct Case {
        QString title;
        int number;
        QString name;
    } cases[] = {
        {"Design review", 1, "2026-03-05 09.41 Design review.txt"},
        {"Q1/Q2 plan", 1, "2026-03-05 09.41 Q1-Q2 plan.txt"},
        {"   ", 1, "2026-03-05 09.41 Meeting.txt"},
        {"a\nb\tc", 3, "2026-03-05 09.41 a b c (3).txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeetingNotes::fileName(at, c.title, c.number), c.name) << c.title.toStdString();
    // A long title is cut to fit 255 bytes, never inside a character.
    const QString accented = QString(300, u'e') + QString(QChar(0x0301));
    // After U+AA78 the grapheme finder puts a boundary between the halves of each emoji.
    const QString splitPairs = QChar(0xAA78) + QString::fromUtf8("\xF0\x9F\x91\x8D").repeated(100);
    for (const QString &title : {QString(300, QChar(0xE9)), QString::fromUtf8("\xF0\x9F\x91\x8D").repeated(100), accented, splitPairs}) {
        const QString name = MeetingNotes::fileName(at, title, 12);
        EXPECT_LE(name.toUtf8().size(), MeetingNotes::kNameBytes);
        EXPECT_TRUE(name.endsWith(QStringLiteral(" (12).txt")));
        EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);
        EXPECT_FALSE(name.contains(QChar(0xFFFD)));
    }
}

TEST(MeetingNotes, ALongTitleIsStillWritten)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    const QString title = QString(300, QChar(0xE9));
    m.start(title);
    m.say({1});
    (void)await(notes.stopNotes());
    EXPECT_FALSE(notes.saveError());
    const QString text = readAll(*notes.fileURL());
    // The first line keeps the whole title.
    EXPECT_TRUE(text.startsWith(title + QStringLiteral(" \u2014 ")));
}

TEST(MeetingNotes, AFailedWriteIsSaidAndTheStopToolGivesNoFile)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Budget"));
    m.say({1});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 1; }));
    // The file's place is taken by a folder: no write can land there.
    ASSERT_TRUE(QDir().mkpath(*notes.fileURL()));
    StopMeetingNotes stop(notes);
    FakeToolContext context;
    const auto reply = await(stop.run({}, context));
    ASSERT_TRUE(reply);
    const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    EXPECT_EQ(answer.value("file").toString(), QString());
    EXPECT_TRUE(answer.value("warning").toString().startsWith("The transcript couldn't be saved"));
    ASSERT_TRUE(notes.saveError());
    EXPECT_TRUE(notes.problem().value_or(QString()).startsWith("The transcript couldn't be saved"));
    // The lines are kept, and the next save that works clears the failure.
    EXPECT_EQ(notes.lines().size(), 1);
}

TEST(MeetingNotes, TheTenthLineWritesTheFileTheNinthDoesNot)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start();
    for (int i = 0; i < 9; ++i)
        notes.append(QStringLiteral("You"), QStringLiteral("line %1").arg(i));
    m.notes->save().waitForFinished(); // what the ninth line left: nothing more than this
    const QString file = *notes.fileURL();
    QFile::remove(file);
    settle(std::chrono::milliseconds(200));
    EXPECT_FALSE(QFileInfo::exists(file));
    notes.append(QStringLiteral("Others"), QStringLiteral("line 9"));
    ASSERT_TRUE(waitUntil([&] { return readAll(file).contains(QStringLiteral("Others: line 9")); }));
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, OneCharacterIsNoLineTwoAre)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    notes.append(QStringLiteral("You"), QStringLiteral("before the start"));
    EXPECT_TRUE(notes.lines().isEmpty());
    m.start();
    notes.append(QStringLiteral("You"), QStringLiteral("  a \n"));
    notes.append(QStringLiteral("You"), QString::fromUtf8("e\xCC\x81")); // one character, two units
    notes.append(QStringLiteral("You"), QStringLiteral(" ok "));
    EXPECT_EQ(m.lineTexts(), (QStringList{"You: ok"}));
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, APausedMemoryGetsNoLine)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.memoryPaused = true;
    m.start();
    m.say({1});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 1; }));
    EXPECT_TRUE(m.remembered.isEmpty());
    m.memoryPaused = false;
    m.say({2});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 2; }));
    EXPECT_EQ(m.remembered.size(), 1);
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, TheAppsOwnSpeechIsNotTheOtherSide)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start();
    notes.setOwnSpeech(true);
    m.hear({1, 2});
    notes.setOwnSpeech(false);
    // Just after: still the tail of its own speech.
    m.hear({3});
    settle(MeetingNotes::kOwnSpeechTail + std::chrono::milliseconds(100));
    m.hear({4});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 1; }));
    EXPECT_EQ(m.lineTexts(), (QStringList{"Others: it"}));
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, AMicrophoneThatCantOpenStartsNothing)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.microphoneRefusal = QStringLiteral("no microphone is connected");
    const auto started = await(notes.start(QStringLiteral("Call")));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), QStringLiteral("Meeting notes can't use the microphone: no microphone is connected."));
    EXPECT_FALSE(notes.active());
    EXPECT_FALSE(notes.fileURL());
    EXPECT_FALSE(m.call && m.call->running());
    EXPECT_EQ(await(notes.stopNotes()), QString());
}

TEST(MeetingNotes, AMissingSpeechModelIsSaid)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.modelRefusal = QStringLiteral("the speech model isn't installed: install the \"pocketsphinx-en-us\" package");
    const auto started = await(notes.start(std::nullopt));
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), QStringLiteral("Meeting notes can't listen: ") + m.modelRefusal + u'.');
    EXPECT_FALSE(notes.active());
}

TEST(MeetingNotes, WithoutTheCallsSoundOnlyTheMicrophoneIsTranscribed)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.callRefusal = QStringLiteral("the sound server can't record what this computer plays: Connection refused");
    m.start();
    EXPECT_EQ(notes.problem(), QStringLiteral("Only your microphone is transcribed (") + m.callRefusal + ").");
    m.say({1});
    ASSERT_TRUE(waitUntil([&] { return notes.lines().size() == 1; }));
    (void)await(notes.stopNotes());
    // The problem stays with the last meeting.
    EXPECT_TRUE(notes.problem());
}

TEST(MeetingNotes, ForgettingDropsTheLinesSinceWhileRunning)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    notes.forget(m.clock);
    m.start();
    notes.append("You", "at nine forty one");
    m.clock = m.clock.addSecs(120);
    notes.append("You", "at nine forty three");
    notes.append("Others", "also then");
    notes.forget(m.clock);
    EXPECT_EQ(m.lineTexts(), (QStringList{"You: at nine forty one"}));
    (void)await(notes.stopNotes());
    notes.forget(m.clock.addSecs(-3600));
    EXPECT_EQ(notes.lines().size(), 1);
}

TEST(MeetingNotes, AStartWhileRunningChangesNothing)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("First"));
    notes.append("You", "kept");
    m.start(QStringLiteral("Second"));
    EXPECT_EQ(notes.title(), QStringLiteral("First"));
    EXPECT_EQ(notes.lines().size(), 1);
    EXPECT_EQ(m.microphone->starts, 1);
    (void)await(notes.stopNotes());
}

TEST(MeetingNotes, AStopDuringTheStartLeavesNothingRunning)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    QCoro::Task<std::expected<void, QString>> starting = notes.start(QStringLiteral("Race"));
    QCoro::Task<QString> stopping = notes.stopNotes();
    (void)await(std::move(stopping));
    (void)await(std::move(starting));
    EXPECT_FALSE(notes.active());
    EXPECT_FALSE(m.microphone && m.microphone->running());
    EXPECT_FALSE(m.call && m.call->running());
}

// A start that answers success means a meeting runs: one asked while a stop or an earlier start
// is under way waits for it, and never reports a recording the recorder is about to end.
TEST(MeetingNotes, AStartDuringAStopOrAStartAnswersForARunningMeeting)
{
    for (const bool duringStop : {true, false}) {
        SCOPED_TRACE(duringStop ? "during a stop" : "during a start");
        Meeting m;
        MeetingNotes &notes = m.make();
        std::optional<QCoro::Task<QString>> stopping;
        std::optional<QCoro::Task<std::expected<void, QString>>> first;
        if (duringStop) {
            m.start(QStringLiteral("First"));
            stopping.emplace(notes.stopNotes());
        } else {
            first.emplace(notes.start(QStringLiteral("First")));
        }
        QCoro::Task<std::expected<void, QString>> second = notes.start(QStringLiteral("Second"));
        if (stopping)
            (void)await(std::move(*stopping));
        if (first)
            ASSERT_TRUE(await(std::move(*first)));
        const auto started = await(std::move(second));
        ASSERT_TRUE(started) << started.error().toStdString();
        EXPECT_TRUE(notes.active());
        EXPECT_TRUE(m.microphone->running());
        EXPECT_EQ(notes.title(), duringStop ? QStringLiteral("Second") : QStringLiteral("First"));
        (void)await(notes.stopNotes());
    }
}

TEST(MeetingNotes, QuittingKeepsThePendingWords)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Late"));
    m.say({5}, 0.2);
    settle(std::chrono::milliseconds(300));
    notes.quit();
    EXPECT_TRUE(readAll(*notes.fileURL()).contains(QStringLiteral("You: friday")));
}

// ---- where a passage ends ----

TEST(PassageCut, EndsAfterTheWordsStandStillOrAtTheLongest)
{
    using V = PassageCut::Verdict;
    PassageCut cut;
    EXPECT_EQ(cut.fed(16000, "hello"), V::Go);
    EXPECT_EQ(cut.fed(PassageCut::kSettle - 1, "hello"), V::Go);
    EXPECT_EQ(cut.fed(1, "hello"), V::End);
    cut.reset();
    // Words that keep changing go on up to the longest passage.
    qint64 fed = 0;
    V verdict = V::Go;
    for (int i = 0; verdict == V::Go; ++i) {
        verdict = cut.fed(4000, QString::number(i));
        fed += 4000;
    }
    EXPECT_EQ(verdict, V::End);
    EXPECT_EQ(fed, PassageCut::kLongest);
    cut.reset();
    // Silence alone restarts, and says nothing.
    EXPECT_EQ(cut.fed(PassageCut::kQuietRestart - 1, ""), V::Go);
    EXPECT_EQ(cut.fed(1, ""), V::Restart);
}

// A transcriber whose model takes until the test lets it load.
class SlowTranscriber final : public Transcriber
{
public:
    explicit SlowTranscriber(QSemaphore &go)
        : m_go(go)
    {
    }
    std::expected<void, QString> load() override
    {
        m_go.acquire();
        return {};
    }
    void begin() override {}
    QString feed(std::span<const qint16>) override { return {}; }
    QString end() override { return {}; }

private:
    QSemaphore &m_go;
};

TEST(MeetingRecognizer, ABacklogPastItsBoundIsDroppedNotHeld)
{
    QSemaphore go;
    MeetingRecognizer recognizer(std::make_unique<SlowTranscriber>(go));
    recognizer.load();
    // The model is still loading: everything fed waits, up to two minutes of it.
    const std::vector<qint16> minute(16000 * 60, 0);
    recognizer.feed(minute);
    recognizer.feed(minute);
    recognizer.feed(minute);
    EXPECT_EQ(recognizer.waitingSamples(), MeetingRecognizer::kBacklog);
    EXPECT_EQ(recognizer.droppedSamples(), qint64(minute.size()));
    go.release();
    ASSERT_TRUE(waitUntil([&] { return recognizer.waitingSamples() == 0; }));
}

// ---- the tools ----

TEST(MeetingTools, StartAsksWithTheTitleAndRecordsUnderMeetingWithoutOne)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    StartMeetingNotes start(notes);
    const auto asked = start.confirmation({});
    ASSERT_TRUE(asked && *asked);
    EXPECT_EQ((*asked)->title, QStringLiteral("Take notes of \u201Cthis meeting\u201D?"));
    EXPECT_EQ((*asked)->confirmLabel, QStringLiteral("Start"));
    const auto named = start.confirmation({{"title", "  Launch  "}});
    EXPECT_EQ((*named)->title, QStringLiteral("Take notes of \u201CLaunch\u201D?"));

    FakeToolContext context;
    const auto reply = await(start.run({}, context));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->text, QStringLiteral("{\"recording\":true,\"warning\":\"\"}"));
    EXPECT_EQ(notes.title(), QStringLiteral("Meeting"));
    ASSERT_EQ(context.shown.size(), 1);
    const auto *done = context.shown.first().as<Card::Done>();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->title, QStringLiteral("Taking meeting notes"));
    EXPECT_EQ(done->detail, QStringLiteral("Stop it from the bar at the top of the panel, or ask me to stop."));
    (void)await(notes.stopNotes());
}

TEST(MeetingTools, StartWithoutTheCallsSoundWarns)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.callRefusal = QStringLiteral("no sound server");
    StartMeetingNotes start(notes);
    FakeToolContext context;
    const auto reply = await(start.run({}, context));
    ASSERT_TRUE(reply);
    const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    EXPECT_EQ(answer.value("warning").toString(), QStringLiteral("Only your microphone is transcribed (no sound server)."));
    EXPECT_EQ(context.shown.first().as<Card::Done>()->detail, answer.value("warning").toString());
    (void)await(notes.stopNotes());
}

// Stopping asks nothing: through the registry, even with every change put to the user, the
// call stops the recording at once and hands the transcript back.
TEST(MeetingTools, StopAsksNothingAndStops)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Launch"));
    notes.append("Others", QStringLiteral("we ship friday"));
    const ToolRegistry registry({std::make_shared<StopMeetingNotes>(notes)}, ToolRegistry::Connection::Connected);
    // The catalogue lists it as the safe call it is (a tool whose risk differs is left out).
    EXPECT_TRUE(ToolCatalogue::check(*registry.find(QStringLiteral("stop_meeting_notes"))));
    const auto request = StopMeetingNotes(notes).confirmation({});
    ASSERT_TRUE(request);
    EXPECT_FALSE(*request);
    auto context = std::make_shared<FakeToolContext>();
    context->approve = false;
    const ToolReply stopped = await(registry.run(QStringLiteral("stop_meeting_notes"), {}, context));
    EXPECT_FALSE(stopped.isError) << stopped.text.toStdString();
    EXPECT_TRUE(context->asked.isEmpty());
    EXPECT_FALSE(notes.active());
    EXPECT_TRUE(stopped.text.contains(QStringLiteral("we ship friday")));
}

TEST(MeetingTools, StopWithNothingTranscribedFails)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    StopMeetingNotes stop(notes);
    FakeToolContext context;
    const auto never = await(stop.run({}, context));
    ASSERT_FALSE(never);
    EXPECT_EQ(never.error().message, QStringLiteral("Nothing was transcribed."));
    m.start();
    const auto silent = await(stop.run({}, context));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error().message, QStringLiteral("Nothing was transcribed."));
    EXPECT_FALSE(QFileInfo::exists(*notes.fileURL()));
}

TEST(MeetingTools, StopGivesTheTranscriptCutAndTheWholeFile)
{
    Meeting m;
    MeetingNotes &notes = m.make();
    m.start(QStringLiteral("Long/one"));
    const QString word = QString::fromUtf8("\xF0\x9F\x91\x8D"); // two UTF-16 units, one character
    for (int i = 0; i < 8; ++i)
        notes.append("Others", word.repeated(10000));
    StopMeetingNotes stop(notes);
    FakeToolContext context;
    const auto reply = await(stop.run({}, context));
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->text.contains(QStringLiteral("\\/")));
    const QJsonObject answer = QJsonDocument::fromJson(reply->text.toUtf8()).object();
    EXPECT_EQ(answer.keys(), (QStringList{"file", "note", "title", "transcript"}));
    EXPECT_EQ(answer.value("title").toString(), QStringLiteral("Long/one"));
    EXPECT_EQ(firstGraphemes(answer.value("transcript").toString(), 70000).size(),
              answer.value("transcript").toString().size());
    const QString cut = answer.value("transcript").toString();
    EXPECT_FALSE(cut.back().isHighSurrogate());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cut);
    int characters = 0;
    while (finder.toNextBoundary() != -1)
        ++characters;
    EXPECT_EQ(characters, StopMeetingNotes::kTranscriptCharacters);
    EXPECT_TRUE(answer.value("file").toString().endsWith(QStringLiteral("Long-one.txt")));
    EXPECT_EQ(readAll(answer.value("file").toString()).count(word), 80000);
    // Asked again: the same meeting's transcript and file.
    const auto again = await(stop.run({}, context));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, reply->text);
}

} // namespace
} // namespace mivel::test
