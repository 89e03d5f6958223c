#include "app/sqlite.h"
#include "recordertesting.h"

#include "memory/fileevents.h"

#include <QTest>

#include <gtest/gtest.h>
#include "support/wait.h"

using namespace mivel;
using namespace mivel::test;

namespace {

const QString kEditor = QStringLiteral("org.example.Editor");
const QString kTerminal = QStringLiteral("org.example.Terminal");
const QString kChromium = QStringLiteral("chromium");

class Recorder : public RecorderTest
{
protected:
    // A session on the editor's "Notes" window, opened at `wall` and confirmed 2 s later.
    QDateTime openEditor()
    {
        show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
        const QDateTime start = wall;
        tick();
        tickAfter(2);
        EXPECT_TRUE(recorder->tracker().isSettled());
        return start;
    }
};

} // namespace

TEST_F(Recorder, WritesSessionsAsTheWindowInFrontChanges)
{
    const QDateTime start = openEditor();
    EXPECT_TRUE(recorder->recording());
    EXPECT_EQ(recordingChanges, (QList<bool>{true}));
    settle();
    QList<MemorySession> rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].app, QStringLiteral("Editor"));
    EXPECT_EQ(rows[0].desktopId, kEditor);
    EXPECT_EQ(rows[0].title, QStringLiteral("Notes"));
    EXPECT_EQ(rows[0].start, start);
    EXPECT_EQ(rows[0].end, start.addSecs(2)); // the first end is written at once

    // The end moves on at most every 4 seconds.
    tickAfter(2);
    settle();
    EXPECT_EQ(sessions()[0].end, start.addSecs(2));
    EXPECT_EQ(recorder->pendingEnd(), start.addSecs(4));
    tickAfter(2);
    settle();
    EXPECT_EQ(sessions()[0].end, start.addSecs(6));

    // The terminal comes to the front and stays: the editor's session ends when it came.
    show(kTerminal, QStringLiteral("Terminal"), QStringLiteral("bash"), 200);
    const QDateTime switched = wall.addSecs(2);
    tickAfter(2);
    tickAfter(2);
    settle();
    rows = sessions();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].end, switched);
    EXPECT_EQ(rows[1].desktopId, kTerminal);
    EXPECT_EQ(rows[1].start, switched);
    // Ticks that keep a session open don't report recording again.
    EXPECT_EQ(recordingChanges, (QList<bool>{true}));
}

TEST_F(Recorder, NothingIsRecordedWhilePausedLockedAsleepOrForExcludedNeverRecordedAndPrivateWindows)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        std::function<void()> reset;
        bool privateWindow = false;
    };
    const Case cases[] = {
        {"paused", [this] { settings->setPaused(true); }, [this] { settings->setPaused(false); }},
        {"excluded", [this] { show(QStringLiteral("org.keepassxc.KeePassXC"), "KeePassXC", "Vault"); }, {}},
        {"own app", [this] { show(QStringLiteral("mivel"), "Mivel", "Mivel", 300); }, {}},
        {"lock screen", [this] { show(QStringLiteral("i3lock"), "i3lock", "i3lock"); }, {}},
        {"private window", [this] { show(kEditor, "Editor", "Inbox - Private"); }, {}, true},
        {"incognito", [this] { show(kChromium, "Chromium", "News - Chromium (Incognito)"); }, {}, true},
        {"no window", [this] { showNothing(); }, {}},
    };
    for (const Case &c : cases) {
        make();
        openEditor();
        c.set();
        tickAfter(2);
        EXPECT_FALSE(recorder->tracker().current()) << c.name;
        EXPECT_FALSE(recorder->recording()) << c.name;
        EXPECT_FALSE(recorder->currentID()) << c.name;
        EXPECT_EQ(recorder->lastPrivate(), c.privateWindow) << c.name;
        tickAfter(2);
        EXPECT_FALSE(recorder->tracker().candidate()) << c.name;
        if (c.reset)
            c.reset();
    }
    EXPECT_TRUE(browser.asked.isEmpty()) << "a private title needs no page lookup";
}

TEST_F(Recorder, LockingAndSleepingStopAtOnceAndResumeWithTheNextTick)
{
    recorder->start();
    openEditor();
    session.lock(true); // ticks by itself
    EXPECT_FALSE(recorder->recording());
    session.lock(false); // doesn't tick
    EXPECT_FALSE(recorder->tracker().candidate());
    tickAfter(2);
    tickAfter(2);
    EXPECT_TRUE(recorder->recording());

    session.sleep(true);
    EXPECT_FALSE(recorder->recording());
    EXPECT_TRUE(recorder->asleep());
    session.sleep(false);
    EXPECT_FALSE(recorder->asleep());
    EXPECT_FALSE(recorder->recording());
}

TEST_F(Recorder, APassingSystemSurfaceHoldsTheSessionUntilTheUserIsAway)
{
    const QDateTime start = openEditor();
    show(QStringLiteral("rofi"), QStringLiteral("rofi"), QStringLiteral("run"), 300);
    tickAfter(6);
    EXPECT_TRUE(recorder->waiting());
    EXPECT_TRUE(recorder->tracker().current());
    EXPECT_EQ(recorder->pendingEnd(), std::nullopt) << "neither extended nor closed";
    settle();
    EXPECT_EQ(sessions()[0].end, start.addSecs(2));

    idle.seconds = 130;
    tickAfter(2);
    EXPECT_FALSE(recorder->waiting());
    EXPECT_FALSE(recorder->tracker().current());
}

TEST_F(Recorder, ABrowserWindowWaitsForItsPageThenRecordsItsAddress)
{
    browser.hold.held = true;
    browser.pages.insert(QStringLiteral("News - Chromium"), BrowserPage{QStringLiteral("https://news.example/a"), false});
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("News - Chromium"));
    tick();
    EXPECT_TRUE(recorder->waiting());
    EXPECT_FALSE(recorder->tracker().candidate());
    // The answer ticks the recorder by itself.
    browser.hold.release();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->tracker().candidate().has_value(); }));
    tickAfter(2);
    settle();
    const QList<MemorySession> rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].url, QStringLiteral("https://news.example/a"));
    EXPECT_EQ(rows[0].title, QStringLiteral("News")); // the browser's name is cleaned away
    // The same window is asked about once.
    tickAfter(2);
    EXPECT_EQ(browser.asked.size(), 1);
}

TEST_F(Recorder, APrivateAnswerRecordsNothing)
{
    browser.pages.insert(QStringLiteral("Secret - Chromium"), BrowserPage{QStringLiteral("https://x.example"), true});
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Secret - Chromium"));
    tick();
    tickAfter(2);
    EXPECT_TRUE(recorder->lastPrivate());
    EXPECT_FALSE(recorder->tracker().current());
}

TEST_F(Recorder, ABrowserThatNeverAnswersIsGivenUpAndItsWindowRecordedWithoutAddress)
{
    browser.hold.held = true; // never released
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Stuck - Chromium"));
    tick();
    EXPECT_TRUE(recorder->waiting());
    ASSERT_TRUE(test::waitUntil([&] { return recorder->browserCache() && recorder->browserCache()->known; }));
    EXPECT_EQ(recorder->browserCache()->url, std::nullopt);
    tickAfter(2);
    tickAfter(2);
    EXPECT_TRUE(recorder->recording());
    // Another window is looked up although the first lookup never ended.
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Other - Chromium"));
    tickAfter(2);
    EXPECT_EQ(browser.asked.size(), 2);
}

TEST_F(Recorder, AnAnswerForAWindowNoLongerInFrontIsDropped)
{
    browser.hold.held = true;
    browser.pages.insert(QStringLiteral("First - Chromium"), BrowserPage{QStringLiteral("https://first.example"), false});
    browser.pages.insert(QStringLiteral("Second - Chromium"), BrowserPage{QStringLiteral("https://second.example"), false});
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("First - Chromium"));
    tick();
    show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Second - Chromium"));
    tickAfter(1); // queued behind the first lookup
    browser.hold.release();
    ASSERT_TRUE(test::waitUntil([&] { return recorder->browserCache() && recorder->browserCache()->known; }));
    EXPECT_EQ(recorder->browserCache()->key, kChromium + QStringLiteral("|Second"));
    EXPECT_EQ(recorder->browserCache()->url, QStringLiteral("https://second.example"));
}

TEST_F(Recorder, AWallClockChangeEndsTheOpenSessionAtTheLastMomentSeen)
{
    const QDateTime start = openEditor();
    const QDateTime lastSeen = wall;
    // The clock is set an hour on while 2 seconds pass.
    wall = wall.addSecs(3600);
    monotonic += 2000;
    tick();
    settle();
    const QList<MemorySession> rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].start, start);
    EXPECT_EQ(rows[0].end, lastSeen);
    // Recording goes on, on the new clock.
    tickAfter(2);
    settle();
    ASSERT_EQ(sessions().size(), 2);
    EXPECT_EQ(sessions()[1].start, wall.addSecs(-2));
}

TEST_F(Recorder, ForgettingRemovesTheRecentPastAndStartsAfresh)
{
    wall = at("2025-03-14T08:00:00");
    openEditor();
    showNothing();
    tickAfter(2);
    const QDateTime earlierEnd = wall;
    advance(3600);
    show(kTerminal, QStringLiteral("Terminal"), QStringLiteral("bash"), 200);
    tick();
    tickAfter(2);
    clipboard.copy(QStringLiteral("kept for now"));
    await(recorder->pollClipboard());
    settle();
    ASSERT_EQ(sessions().size(), 2);

    const int generation = recorder->forgetGeneration();
    const MemoryResult<ForgetReport> report = await(recorder->forget(wall.addSecs(-60)));
    ASSERT_TRUE(report.has_value()) << report.error().message.toStdString();
    EXPECT_EQ(report->sessions, 1);
    EXPECT_EQ(report->clips, 1);
    EXPECT_EQ(recorder->forgetGeneration(), generation + 1);
    EXPECT_FALSE(recorder->lastClip());
    EXPECT_EQ(recorder->fingerprintCount(), 0);
    const QList<MemorySession> rows = sessions();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].end, earlierEnd);
    // The terminal is still in front: it becomes a session anew.
    tickAfter(2);
    settle();
    ASSERT_EQ(sessions().size(), 2);
    // The same text copied again is stored again.
    clipboard.copy(QStringLiteral("kept for now"));
    await(recorder->pollClipboard());
    settle();
    EXPECT_EQ(fetched(store->recentClips(10)).size(), 1);
}

TEST_F(Recorder, ForgettingAnAppStartsItsOpenSessionAfresh)
{
    openEditor();
    const std::optional<qint64> before = recorder->currentID();
    recorder->forgetApps({QStringLiteral("Terminal")});
    EXPECT_EQ(recorder->currentID(), before) << "another app's session stays";
    recorder->forgetApps({QStringLiteral("Editor")});
    EXPECT_FALSE(recorder->currentID());
    EXPECT_FALSE(recorder->tracker().current());
    tickAfter(2);
    tickAfter(2);
    EXPECT_TRUE(recorder->currentID());
    EXPECT_NE(recorder->currentID(), before);
}

TEST_F(Recorder, RetentionPrunesOnlyWhenDaysAreKept)
{
    (void)wait(store->insertSession(MemorySession{0, "Old", "old", {}, {}, {}, wall.addDays(-100), wall.addDays(-100)}));
    (void)wait(store->insertSession(MemorySession{0, "New", "new", {}, {}, {}, wall.addDays(-1), wall.addDays(-1)}));
    settings->setRetentionDays(0);
    recorder->applyRetention();
    settle();
    EXPECT_EQ(sessions().size(), 2);
    settings->setRetentionDays(90);
    recorder->applyRetention();
    settle();
    ASSERT_EQ(sessions().size(), 1);
    EXPECT_EQ(sessions()[0].app, QStringLiteral("New"));
}

TEST_F(Recorder, FileRowsAreStoredWhileFileRecordingIsOnAndNotPaused)
{
    const QList<FileEvent> rows{{QStringLiteral("/home/u/Downloads/a.pdf"), QStringLiteral("added")}};
    settings->setRecordFiles(false);
    recorder->storeFileEvents(rows);
    settings->setRecordFiles(true);
    settings->setPaused(true);
    recorder->storeFileEvents(rows);
    settings->setPaused(false);
    recorder->storeFileEvents(rows);
    settle();
    EXPECT_EQ(cli(QStringLiteral("SELECT path || ' ' || event FROM files")), QStringLiteral("/home/u/Downloads/a.pdf added"));
}

// ---- clipboard -------------------------------------------------------------------------------

TEST_F(Recorder, ClipboardCopiesAreFilteredMaskedAndStoredOnce)
{
    show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
    struct Case {
        const char *name;
        QString text;
        QStringList types = {QStringLiteral("text/plain")};
        std::optional<QString> stored; // none: not stored
    };
    const QString apiKey = QStringLiteral("sk-proj-Abc123def456GHI789jkl012");
    const QList<Case> cases{
        {"one character", QStringLiteral("x"), {}, std::nullopt},
        {"two characters", QStringLiteral("ok"), {}, QStringLiteral("ok")},
        {"spaces trimmed", QStringLiteral("  hello there \n"), {}, QStringLiteral("hello there")},
        {"the same again", QStringLiteral("hello there"), {}, std::nullopt},
        {"20000 characters", QString(20000, QLatin1Char('a')), {}, QString(20000, QLatin1Char('a'))},
        {"20001 characters", QString(20001, QLatin1Char('b')), {}, std::nullopt},
        {"a key alone", apiKey, {}, std::nullopt},
        {"a password manager's copy", QStringLiteral("hunter2 horse"),
         {QStringLiteral("text/plain"), QStringLiteral("x-kde-passwordManagerHint")}, std::nullopt},
        {"a concealed copy", QStringLiteral("concealed text"),
         {QStringLiteral("text/plain"), QStringLiteral("org.nspasteboard.ConcealedType")}, std::nullopt},
        {"a sentence with a key", QStringLiteral("Use the key ") + apiKey + QStringLiteral(" for staging"), {},
         QStringLiteral("Use the key ••• for staging")},
    };
    int stored = 0;
    for (const Case &c : cases) {
        clipboard.copy(c.text, c.types.isEmpty() ? QStringList{QStringLiteral("text/plain")} : c.types);
        await(recorder->pollClipboard());
        settle();
        const QList<MemoryHit> clips = fetched(store->recentClips(50));
        if (c.stored) {
            ++stored;
            ASSERT_EQ(clips.size(), stored) << c.name;
            EXPECT_EQ(fetched(store->search(QStringLiteral("for staging"), {}, {}, {}, 5)).isEmpty(), !c.text.contains(apiKey))
                << c.name;
            EXPECT_EQ(recorder->lastClip(), c.stored) << c.name;
        } else {
            EXPECT_EQ(clips.size(), stored) << c.name;
        }
    }
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM clips WHERE body LIKE '%sk-proj%'")), QStringLiteral("0"));
    EXPECT_EQ(cli(QStringLiteral("SELECT DISTINCT app FROM clips")), QStringLiteral("Editor"));
}

TEST_F(Recorder, ClipboardAThenBThenAStoresThree)
{
    show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
    for (const char *text : {"alpha text", "beta text", "alpha text"}) {
        clipboard.copy(QString::fromLatin1(text));
        await(recorder->pollClipboard());
    }
    settle();
    EXPECT_EQ(fetched(store->recentClips(10)).size(), 3);
}

// A write that fails (another program holds the file's write lock) is logged and reported to the
// app once per run of failures, again after a write worked in between; reads go on.
TEST_F(Recorder, AFailedSaveIsReportedOncePerRunOfFailures)
{
    QStringList reported;
    recorder->onSaveFailed = [&reported](const MemoryError &error) { reported << error.message; };
    const auto copyAndSettle = [this](const QString &text) {
        clipboard.copy(text);
        await(recorder->pollClipboard());
        settle();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
    auto writer = SqliteDatabase::openPrivate(store->path());
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO files (at, path, event) VALUES (0, 'p', 'e');"))
                    .has_value());
    copyAndSettle(QStringLiteral("first copy"));
    copyAndSettle(QStringLiteral("second copy"));
    EXPECT_EQ(reported, QStringList{QStringLiteral("Couldn't save to Mivel's memory: database is locked")});

    ASSERT_TRUE(writer->exec(QStringLiteral("ROLLBACK")).has_value());
    copyAndSettle(QStringLiteral("third copy"));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_EQ(fetched(store->recentClips(10)).size(), 1);

    ASSERT_TRUE(writer->exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO files (at, path, event) VALUES (0, 'p', 'e');"))
                    .has_value());
    copyAndSettle(QStringLiteral("fourth copy"));
    EXPECT_EQ(reported.size(), 2);
    ASSERT_TRUE(writer->exec(QStringLiteral("ROLLBACK")).has_value());
}

TEST_F(Recorder, ACopySkippedIsNeverLookedAtAgain)
{
    show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
    // Whatever was on the clipboard when the recorder was made is not stored.
    clipboard.copy(QStringLiteral("before the start"));
    make();
    await(recorder->pollClipboard());
    // A copy while paused, while locked, with the switch off or an excluded app in front.
    const std::function<void()> blocks[] = {
        [this] { settings->setPaused(true); },
        [this] { settings->setRecordClipboard(false); },
        [this] { show(QStringLiteral("org.keepassxc.KeePassXC"), QStringLiteral("KeePassXC"), QStringLiteral("Vault")); },
        // A private window, by its title or by the browser's answer about it.
        [this] { show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Bank - Chromium (Incognito)")); },
        [this] {
            browser.pages.insert(QStringLiteral("Secret - Chromium"), BrowserPage{QStringLiteral("https://x.example"), true});
            show(kChromium, QStringLiteral("Chromium"), QStringLiteral("Secret - Chromium"));
            tick();
            tickAfter(2);
        },
    };
    for (const auto &block : blocks) {
        block();
        clipboard.copy(QStringLiteral("private words"));
        await(recorder->pollClipboard());
        settings->setPaused(false);
        settings->setRecordClipboard(true);
        show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes"));
        await(recorder->pollClipboard()); // resumed: the same copy is not read again
    }
    settle();
    EXPECT_TRUE(fetched(store->recentClips(10)).isEmpty());
    EXPECT_EQ(clipboard.textReads, 0);
    // The same text copied later in another app is stored.
    clipboard.copy(QStringLiteral("private words"));
    await(recorder->pollClipboard());
    settle();
    EXPECT_EQ(fetched(store->recentClips(10)).size(), 1);
}

// ---- screen text -----------------------------------------------------------------------------

TEST_F(Recorder, ScreenTextIsReadDeduplicatedAndStoredWithTheSessionOpenAtTheStart)
{
    openEditor();
    screen.images.insert(100, pictureWithBar(50));
    screen.text = QStringLiteral("Quarterly report\nRevenue grew by twelve percent\nPassword: hunter2hunter2");
    ASSERT_TRUE(capture());
    settle();
    EXPECT_EQ(cli(QStringLiteral("SELECT session = (SELECT id FROM sessions) FROM screen")), QStringLiteral("1"));
    const QString body = cli(QStringLiteral("SELECT body FROM screen"));
    EXPECT_TRUE(body.contains(QStringLiteral("Revenue grew by twelve percent")));
    EXPECT_FALSE(body.contains(QStringLiteral("hunter2"))) << "secrets are masked before storing";
    EXPECT_EQ(screen.recognized, (QList<QSize>{QSize(600, 400)})) << "a first capture reads the whole window";
}

// A white 600 by 400 picture with twelve "lines" (black bars 12 pixels high, 30 apart); the
// line `shortened` is half as long.
QImage pictureWithLines(int shortened = -1)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 12; ++i)
        painter.fillRect(20, 20 + i * 30, i == shortened ? 280 : 560, 12, Qt::black);
    return image;
}

TEST_F(Recorder, AnUnchangedPictureIsNotReadAgainAndOnlyAChangedBandIsRead)
{
    openEditor();
    screen.images.insert(100, pictureWithLines());
    screen.text = QStringLiteral("First line of a longer text");
    screen.lineBoxes = {QRectF(20, 20, 560, 12)};
    ASSERT_TRUE(capture());
    EXPECT_EQ(screen.recognized, (QList<QSize>{QSize(600, 400)})) << "a first capture reads the whole window";

    // The same window is captured again only after input since the last capture began.
    advance(10);
    idle.seconds = 20;
    EXPECT_FALSE(capture());
    EXPECT_EQ(screen.pictures, 1);

    idle.seconds = 1;
    EXPECT_FALSE(capture()) << "the same picture";
    EXPECT_EQ(screen.pictures, 2);
    EXPECT_EQ(screen.recognized.size(), 1);

    // The seventh line changes: only the band holding it (and at most the next) is read, and the
    // window's text keeps the first line.
    screen.images.insert(100, pictureWithLines(6));
    screen.text = QStringLiteral("A changed line of this longer text");
    screen.lineBoxes = {QRectF(20, 200, 280, 12)};
    advance(10);
    ASSERT_TRUE(capture());
    ASSERT_GT(screen.recognized.size(), 1);
    int rows = 0;
    for (const QSize &region : screen.recognized.mid(1)) {
        EXPECT_EQ(region.width(), 600);
        rows += region.height();
    }
    EXPECT_LE(rows, 60) << "two bands at most";
    settle();
    EXPECT_EQ(cli(QStringLiteral("SELECT body FROM screen ORDER BY id")),
              QStringLiteral("First line of a longer text\nA changed line of this longer text"));
}

TEST_F(Recorder, CapturesKeepTheirGapsAndGates)
{
    openEditor();
    screen.images.insert(100, pictureWithBar(50));
    screen.text = QStringLiteral("Some words on the screen");
    ASSERT_TRUE(capture());
    screen.images.insert(100, pictureWithBar(250));
    screen.text = QStringLiteral("Other words on the screen");

    struct Gate {
        const char *name;
        std::function<void()> set;
        std::function<void()> reset;
    };
    const Gate gates[] = {
        {"gap of 8 s", [this] { advance(-3); }, [this] { advance(3); }},
        {"on battery, 20 s", [this] { battery = true; }, [this] { battery = false; }},
        {"switched off", [this] { settings->setRecordScreenText(false); }, [this] { settings->setRecordScreenText(true); }},
        {"60 s without input", [this] { idle.seconds = 60; }, [this] { idle.seconds = 0; }},
        {"capture not allowed", [this] { screen.captureAllowed = false; }, [this] { screen.captureAllowed = true; }},
    };
    advance(10);
    for (const Gate &gate : gates) {
        gate.set();
        EXPECT_FALSE(capture()) << gate.name;
        EXPECT_EQ(screen.pictures, 1) << gate.name;
        gate.reset();
    }
    EXPECT_TRUE(capture());
}

TEST_F(Recorder, AWindowWhoseTextMostlyRepeatsIsReadLessOften)
{
    openEditor();
    const QString key = kEditor + QStringLiteral("|Notes");
    screen.text = QStringLiteral("one line here\ntwo line here\nthree line here\nfour line here\nfive line here");
    screen.images.insert(100, pictureWithBar(0));
    ASSERT_TRUE(capture());
    EXPECT_FALSE(recorder->backOff(key));
    // The same five lines again under another picture: none is new.
    screen.images.insert(100, pictureWithBar(300));
    advance(10);
    EXPECT_FALSE(capture());
    ASSERT_TRUE(recorder->backOff(key));
    EXPECT_EQ(*recorder->backOff(key), wall.addSecs(45));
    screen.images.insert(100, pictureWithBar(150));
    advance(10);
    EXPECT_FALSE(capture());
    EXPECT_EQ(screen.pictures, 2) << "backed off";
}

TEST_F(Recorder, TextCapturedBeforeAForgetOrFromAChangedWindowIsDropped)
{
    struct Case {
        const char *name;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"forget", [this] { (void)recorder->forget(wall.addSecs(-60)); }},
        {"forget an app", [this] { recorder->forgetApps({QStringLiteral("Other")}); }},
        {"title change", [this] { show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes 2")); }},
        {"app switch", [this] { show(kTerminal, QStringLiteral("Terminal"), QStringLiteral("bash"), 200); }},
        {"pause", [this] { settings->setPaused(true); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        make();
        settings->setPaused(false);
        openEditor();
        screen.images.insert(100, pictureWithBar(20 * ++n));
        screen.text = QStringLiteral("Text read while %1").arg(QLatin1String(c.name));
        screen.holdRecognition.held = true;
        QSignalSpy done(recorder.get(), &MemoryRecorder::screenTextDone);
        await(recorder->captureScreenText());
        ASSERT_TRUE(recorder->ocrBusy()) << c.name;
        c.meanwhile();
        screen.holdRecognition.release();
        ASSERT_TRUE(done.wait(2000)) << c.name;
        EXPECT_FALSE(done.constLast().at(0).toBool()) << c.name;
        settle();
        EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM screen")), QStringLiteral("0")) << c.name;
        advance(10);
    }
}

TEST_F(Recorder, AWindowThatLeftTheFrontWhileItsPictureWasTakenIsNotRead)
{
    struct Case {
        const char *name;
        std::function<void()> meanwhile;
        bool read;
    };
    const Case cases[] = {
        {"still in front", [] {}, true},
        {"app switch", [this] { show(kTerminal, QStringLiteral("Terminal"), QStringLiteral("bash"), 200); }, false},
        {"title change", [this] { show(kEditor, QStringLiteral("Editor"), QStringLiteral("Notes 2")); }, false},
    };
    int n = 0;
    for (const Case &c : cases) {
        make();
        openEditor();
        screen.recognized.clear();
        screen.images.insert(100, pictureWithBar(20 * ++n));
        screen.text = QStringLiteral("First line of the notes\nSecond line of the notes");
        screen.holdPicture.held = true;
        QSignalSpy done(recorder.get(), &MemoryRecorder::screenTextDone);
        await(recorder->captureScreenText());
        ASSERT_TRUE(recorder->ocrBusy()) << c.name;
        c.meanwhile();
        screen.holdPicture.release();
        ASSERT_TRUE(done.wait(2000)) << c.name;
        EXPECT_EQ(done.constLast().at(0).toBool(), c.read) << c.name;
        EXPECT_EQ(!screen.recognized.isEmpty(), c.read) << c.name;
        settle();
        advance(10);
    }
}

TEST_F(Recorder, AStuckCaptureIsGivenUpAndCapturingGoesOn)
{
    openEditor();
    screen.images.insert(100, pictureWithBar(50));
    screen.text = QStringLiteral("Late words from a stuck reader");
    screen.holdRecognition.held = true;
    QSignalSpy done(recorder.get(), &MemoryRecorder::screenTextDone);
    await(recorder->captureScreenText());
    ASSERT_TRUE(recorder->ocrBusy());
    ASSERT_TRUE(done.wait(2000)); // the capture limit
    EXPECT_FALSE(recorder->ocrBusy());
    // While the reader is still busy no second capture starts on top of it.
    advance(10);
    EXPECT_FALSE(capture());
    // The stuck answer comes in the end and is dropped; the next capture works.
    screen.holdRecognition.release();
    QTest::qWait(50);
    settle();
    EXPECT_EQ(cli(QStringLiteral("SELECT count(*) FROM screen")), QStringLiteral("0"));
    screen.images.insert(100, pictureWithBar(200));
    screen.text = QStringLiteral("Fresh words after the stuck one");
    advance(10);
    EXPECT_TRUE(capture());
}

TEST_F(Recorder, RecognitionKeepsToItsProcessorBudget)
{
    openEditor();
    screen.images.insert(100, pictureWithBar(50));
    screen.text = QStringLiteral("Expensive words that took a while to read");
    screen.cpuSeconds = 5; // a quarter of a processor: no next capture for 20 s
    ASSERT_TRUE(capture());
    screen.images.insert(100, pictureWithBar(250));
    screen.text = QStringLiteral("Cheap words that were quick to read again");
    advance(10);
    EXPECT_FALSE(capture());
    advance(11);
    EXPECT_TRUE(capture());
}
