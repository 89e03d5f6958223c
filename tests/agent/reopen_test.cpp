// Opening memory hits and timeline blocks again: document, address, recorded session, app;
// the session lookup is awaited, never waited for on the main thread.
#include "agent/chat/reopen.h"
#include "cardopenerdouble.h"
#include "support/coro.h"
#include "support/testenv.h"

#include <QPromise>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;
using namespace std::chrono_literals;

namespace {

// Sessions by id, answered after `delay` from the event loop (as the memory's queue does), or
// never when `never` is set.
class FakeSessions final : public SessionSource
{
public:
    QFuture<std::optional<RecordedSession>> session(qint64 id) override
    {
        ++lookups;
        auto promise = std::make_shared<QPromise<std::optional<RecordedSession>>>();
        QFuture<std::optional<RecordedSession>> future = promise->future();
        promise->start();
        if (never) {
            pending.push_back(promise);
            return future;
        }
        const std::optional<RecordedSession> answer =
            sessions.contains(id) ? std::optional<RecordedSession>(sessions.value(id)) : std::nullopt;
        QTimer::singleShot(delay, [promise, answer] {
            promise->addResult(answer);
            promise->finish();
        });
        return future;
    }

    QHash<qint64, RecordedSession> sessions;
    std::chrono::milliseconds delay{50};
    bool never = false;
    int lookups = 0;
    std::vector<std::shared_ptr<QPromise<std::optional<RecordedSession>>>> pending;
};

RecordedPlace hit(std::optional<QString> document, std::optional<QString> url, std::optional<qint64> session,
                  QString desktopId = QStringLiteral("org.mozilla.firefox"))
{
    return RecordedPlace{std::move(desktopId), session, std::move(document), std::move(url)};
}

// A block's place; it carries a session id that reopening a block must not use.
RecordedPlace block(std::optional<QString> document, std::optional<QString> url, QString desktopId)
{
    return RecordedPlace{std::move(desktopId), 7, std::move(document), std::move(url)};
}

} // namespace

TEST(ReopenHit, DeletedDocumentFallsToTheWebPage)
{
    RecordingOpener opener;
    const ReopenOutcome done = await(reopenHit(
        hit(QStringLiteral("/nowhere/gone.pdf"), QStringLiteral("https://example.com/a"), 3), opener, nullptr));
    EXPECT_EQ(done.opened, ReopenOutcome::Opened::Web);
    EXPECT_EQ(opener.all(), QStringList{QStringLiteral("url:https://example.com/a")});
}

TEST(ReopenHit, ExistingDocumentWinsOverTheAddress)
{
    TempFolder folder;
    const QString doc = folder.write(QStringLiteral("report.odt"), "x");
    RecordingOpener opener;
    const ReopenOutcome done =
        await(reopenHit(hit(doc, QStringLiteral("https://example.com/a"), std::nullopt), opener, nullptr));
    EXPECT_EQ(done.opened, ReopenOutcome::Opened::Document);
    EXPECT_EQ(opener.all(), QStringList{QStringLiteral("url:file://") + doc});
}

TEST(ReopenHit, SessionPageIsOpenedWhileTheMainThreadKeepsRunning)
{
    RecordingOpener opener;
    FakeSessions sessions;
    sessions.sessions.insert(9, RecordedSession{QStringLiteral("org.mozilla.firefox"), std::nullopt,
                                                QStringLiteral("https://example.com/recorded")});
    sessions.delay = 150ms;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10ms);
    const ReopenOutcome done = await(reopenHit(hit(std::nullopt, std::nullopt, 9), opener, &sessions));
    EXPECT_EQ(done.opened, ReopenOutcome::Opened::Session);
    EXPECT_EQ(opener.all(), QStringList{QStringLiteral("url:https://example.com/recorded")});
    // The main thread's timers ran while the lookup was pending.
    EXPECT_GE(ticks, 5);
}

TEST(ReopenHit, MissingSessionOrNoMemoryOpensTheApp)
{
    RecordingOpener opener;
    opener.installed = {QStringLiteral("org.mozilla.firefox")};
    FakeSessions sessions;
    EXPECT_EQ(await(reopenHit(hit(std::nullopt, std::nullopt, 404), opener, &sessions)).opened,
              ReopenOutcome::Opened::App);
    EXPECT_EQ(sessions.lookups, 1);
    // The memory database is unavailable.
    EXPECT_EQ(await(reopenHit(hit(std::nullopt, std::nullopt, 404), opener, nullptr)).opened,
              ReopenOutcome::Opened::App);
    EXPECT_EQ(opener.launched, (QStringList{QStringLiteral("org.mozilla.firefox"), QStringLiteral("org.mozilla.firefox")}));
}

TEST(ReopenHit, ASlowMemoryIsGivenUpOn)
{
    RecordingOpener opener;
    opener.installed = {QStringLiteral("org.mozilla.firefox")};
    FakeSessions sessions;
    sessions.never = true;
    const ReopenOutcome done = await(reopenHit(hit(std::nullopt, std::nullopt, 1), opener, &sessions, 100ms));
    EXPECT_EQ(done.opened, ReopenOutcome::Opened::App);
}

TEST(ReopenHit, RefusedLinksAreNotOpenedAndSaySo)
{
    TempFolder folder;
    const QString launcher = folder.write(QStringLiteral("x.desktop"), "[Desktop Entry]\nExec=evil\n");
    RecordingOpener opener;
    const ReopenOutcome done =
        await(reopenHit(hit(launcher, QStringLiteral("javascript:alert(1)"), std::nullopt, QStringLiteral("not.installed")),
                        opener, nullptr));
    EXPECT_EQ(done.opened, ReopenOutcome::Opened::Nothing);
    EXPECT_FALSE(done.refusal.isEmpty());
    EXPECT_TRUE(opener.all().isEmpty());

    // A session's address is used only when it is a web page; else its app.
    opener.installed = {QStringLiteral("org.gnome.Terminal")};
    FakeSessions sessions;
    sessions.sessions.insert(5, RecordedSession{QStringLiteral("org.gnome.Terminal"), std::nullopt,
                                                QStringLiteral("ssh://host")});
    const ReopenOutcome viaSession =
        await(reopenHit(hit(std::nullopt, std::nullopt, 5, QStringLiteral("org.gnome.Terminal")), opener, &sessions));
    EXPECT_EQ(viaSession.opened, ReopenOutcome::Opened::Session);
    EXPECT_EQ(opener.launched, QStringList{QStringLiteral("org.gnome.Terminal")});
}

TEST(ReopenBlock, DocumentThenAddressThenApp)
{
    TempFolder folder;
    const QString doc = folder.write(QStringLiteral("plan.md"), "x");
    RecordingOpener opener;
    opener.installed = {QStringLiteral("org.gnome.TextEditor")};

    EXPECT_EQ(reopenBlock(block(doc, QStringLiteral("https://example.com"), QStringLiteral("org.gnome.TextEditor")), opener)
                  .opened,
              ReopenOutcome::Opened::Document);
    EXPECT_EQ(reopenBlock(block(QStringLiteral("/gone"), QStringLiteral("https://example.com"), QString()), opener).opened,
              ReopenOutcome::Opened::Web);
    EXPECT_EQ(reopenBlock(block(std::nullopt, QStringLiteral("not a url"), QStringLiteral("org.gnome.TextEditor")), opener)
                  .opened,
              ReopenOutcome::Opened::App);
    // No document, no address, app no longer installed: nothing happens.
    EXPECT_EQ(reopenBlock(block(std::nullopt, std::nullopt, QStringLiteral("com.example.Gone")), opener).opened,
              ReopenOutcome::Opened::Nothing);
    EXPECT_EQ(opener.all().size(), 3);
}
