#include "memory/browsercapture.h"
#include "memory/capturedocuments.h"
#include "memory/capturefingerprint.h"
#include "memory/capturescreen.h"
#include "platform/desktopwindows.h"
#include "platform/screencapture.h"
#include "platform/textrecognizer.h"

#include "platform/fakeaccessibility.h"
#include "support/coro.h"
#include "support/loopbackserver.h"
#include "support/testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace mivel;
using namespace mivel::test;

namespace {

// A fingerprint with the given rows set to 200 and the rest 0.
QByteArray rows(std::initializer_list<int> changed, int points = fingerprint::kWidth)
{
    QByteArray print(fingerprint::kSize, '\0');
    for (int row : changed)
        for (int x = 0; x < points; ++x)
            print[row * fingerprint::kWidth + x] = char(200);
    return print;
}

QByteArray devToolsList(std::initializer_list<std::pair<const char *, const char *>> pages, const char *type = "page")
{
    QJsonArray targets;
    for (const auto &[title, url] : pages)
        targets.append(QJsonObject{{"type", QLatin1String(type)},
                                   {"title", QString::fromUtf8(title)},
                                   {"url", QString::fromUtf8(url)},
                                   {"id", "A1B2"}});
    return QJsonDocument(targets).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(Fingerprint, ThreeChangedPointsAreTheSamePictureFourAreNot)
{
    const QByteArray blank(fingerprint::kSize, '\0');
    EXPECT_TRUE(fingerprint::similar(blank, rows({10}, 3)));
    EXPECT_FALSE(fingerprint::similar(blank, rows({10}, 4)));
    // Differences of 16 grey levels or less don't count.
    EXPECT_TRUE(fingerprint::similar(blank, QByteArray(fingerprint::kSize, char(16))));
    EXPECT_FALSE(fingerprint::similar({}, {}));
    EXPECT_FALSE(fingerprint::similar(blank, blank.left(100)));
}

TEST(Fingerprint, IsTheWholePictureInGreyRowByRow)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 150; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    const QByteArray print = fingerprint::of(image);
    ASSERT_EQ(print.size(), fingerprint::kSize);
    EXPECT_EQ(quint8(print[0]), 255);
    EXPECT_EQ(quint8(print[fingerprint::kSize - 1]), 0);
    EXPECT_EQ(fingerprint::of(QImage()), QByteArray(fingerprint::kSize, '\0'));
}

TEST(WindowDocuments, AskOnceWithoutWaitingAndAnswerLater)
{
    FakeAccessibility accessibility;
    accessibility.frames.insert(100, ActiveFrame{100, "Writer", "report.odt", {":1.5", "/frame/1"}});
    accessibility.documents.insert("/frame/1", "file:///home/u/report%20final.odt");
    accessibility.frames.insert(200, ActiveFrame{200, "Viewer", "other window", {":1.6", "/frame/2"}});
    accessibility.documents.insert("/frame/2", "file:///home/u/secret.pdf");
    accessibility.frames.insert(300, ActiveFrame{300, "Browser", "page", {":1.7", "/frame/3"}});
    accessibility.documents.insert("/frame/3", "https://example.org/page");
    WindowDocuments documents(&accessibility);
    // The fake answers at once, so the first question already starts and ends a lookup.
    (void)documents.document(100, QStringLiteral("report.odt"));
    EXPECT_EQ(documents.document(100, QStringLiteral("report.odt")), QStringLiteral("/home/u/report final.odt"));
    // The app's active frame is another window than the one asked about: no document.
    (void)documents.document(200, QStringLiteral("scan.pdf"));
    EXPECT_EQ(documents.document(200, QStringLiteral("scan.pdf")), std::nullopt);
    // Only files are documents.
    (void)documents.document(300, QStringLiteral("page"));
    EXPECT_EQ(documents.document(300, QStringLiteral("page")), std::nullopt);
    WindowDocuments none(nullptr);
    EXPECT_EQ(none.document(100, QStringLiteral("report.odt")), std::nullopt);
}

TEST(ChromiumPages, TheTabWhoseTitleIsTheWindowsGivesTheAddress)
{
    LoopbackServer server;
    server.route("/json/list", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(
            200, devToolsList({{"Other tab", "https://other.example/"},
                               {"(3) Inbox", "https://mail.example/inbox"},
                               {"Inbox", "https://stale.example/"}}));
    });
    ChromiumDevToolsPages pages([&server] { return int(server.port()); });
    EXPECT_EQ(await(pages.page(QStringLiteral("chromium"), QStringLiteral("Inbox - Chromium"))),
              (BrowserPage{QStringLiteral("https://mail.example/inbox"), false}));
    EXPECT_EQ(await(pages.page(QStringLiteral("chromium"), QStringLiteral("Nothing like it - Chromium"))), BrowserPage{});
    // The tab found, its browser's endpoint is asked for (this one names none: not private); no tab, nothing more.
    const auto paths = [&server] {
        QList<QByteArray> asked;
        for (const LoopbackServer::Request &request : server.requests())
            asked << request.path();
        return asked;
    };
    EXPECT_EQ(paths(), (QList<QByteArray>{"/json/list", "/json/version", "/json/list"}));
    EXPECT_EQ(server.requests()[0].method, "GET");
    // Not a Chromium browser, or no port: nothing is asked.
    EXPECT_EQ(await(pages.page(QStringLiteral("firefox"), QStringLiteral("Inbox - Mozilla Firefox"))), BrowserPage{});
    ChromiumDevToolsPages off([] { return 0; });
    EXPECT_EQ(await(off.page(QStringLiteral("chromium"), QStringLiteral("Inbox - Chromium"))), BrowserPage{});
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(ChromiumPages, ABrowserStartedWithADebugPortIsFoundByItsProfileWithNoSetting)
{
    LoopbackServer server;
    server.route("/json/list", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, devToolsList({{"Inbox", "https://mail.example/inbox"}}));
    });
    TempFolder config;
    // Chromium writes the port it took and its own target path.
    config.write(QStringLiteral("chromium/DevToolsActivePort"),
                 QStringLiteral("%1\n/devtools/browser/0b1e\n").arg(server.port()).toUtf8());
    ChromiumDevToolsPages pages([] { return 0; }, config.path());
    struct Case {
        const char *desktopId;
        BrowserPage page;
    };
    const Case cases[] = {
        {"chromium", {QStringLiteral("https://mail.example/inbox"), false}},
        {"org.chromium.Chromium", {QStringLiteral("https://mail.example/inbox"), false}},
        // Chrome's profile holds no port: its window is known by its title only.
        {"google-chrome", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(await(pages.page(QString::fromLatin1(c.desktopId), QStringLiteral("Inbox - Chromium"))), c.page)
            << c.desktopId;
    // Two tabs found, each with its one look at the browser's endpoint.
    EXPECT_EQ(server.requests().size(), 4);

    // A port file that isn't a port is passed over.
    config.write(QStringLiteral("chromium/DevToolsActivePort"), "0\n");
    EXPECT_EQ(ChromiumDevToolsPages::profilePort(config.path(), QStringLiteral("chromium")), std::nullopt);
    EXPECT_EQ(ChromiumDevToolsPages::profilePort(QString(), QStringLiteral("chromium")), std::nullopt);
}

TEST(ChromiumPages, ABrowserThatDoesntAnswerOrAnswersNonsenseGivesNoAddressInTime)
{
    LoopbackServer server;
    server.route("/json/list", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::chunked(200, "application/json").chunk("[{\"type\":").stayOpen();
    });
    ChromiumDevToolsPages pages([&server] { return int(server.port()); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(await(pages.page(QStringLiteral("google-chrome"), QStringLiteral("Inbox - Google Chrome"))), BrowserPage{});
    EXPECT_LT(clock.elapsed(), ChromiumDevToolsPages::kTimeout.count() + 1500);
    EXPECT_GE(clock.elapsed(), ChromiumDevToolsPages::kTimeout.count() - 100);

    // Nobody listening on the port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    ChromiumDevToolsPages nobody([port] { return port; });
    EXPECT_EQ(await(nobody.page(QStringLiteral("chromium"), QStringLiteral("Inbox - Chromium"))), BrowserPage{});
}

TEST(ChromiumPages, OnlyPageTargetsCount)
{
    const QJsonArray targets =
        QJsonDocument::fromJson(devToolsList({{"Inbox", "chrome-extension://abc/bg.html"}}, "background_page")).array();
    EXPECT_EQ(devtools::tab(targets, QStringLiteral("Inbox - Chromium")), std::nullopt);
    EXPECT_EQ(devtools::tab(QJsonArray{42, "x"}, QStringLiteral("Inbox")), std::nullopt);
}

// Whatever "/json/version" names, the browser's own endpoint is asked on loopback at the port
// the profile gave, and only under the browser's own path.
TEST(ChromiumPages, TheBrowsersEndpointStaysOnLoopback)
{
    struct Case {
        const char *version;
        const char *endpoint; // empty: none asked
    } cases[] = {
        {R"({"webSocketDebuggerUrl":"ws://127.0.0.1:9222/devtools/browser/0b1e"})", "ws://127.0.0.1:9222/devtools/browser/0b1e"},
        {R"({"webSocketDebuggerUrl":"ws://evil.example:80/devtools/browser/0b1e?x=1"})", "ws://127.0.0.1:9222/devtools/browser/0b1e"},
        {R"({"webSocketDebuggerUrl":"ws://user:pw@127.0.0.1:9222/devtools/browser/a%20b"})", "ws://127.0.0.1:9222/devtools/browser/a%20b"},
        {R"({"webSocketDebuggerUrl":"ws://127.0.0.1:9222/devtools/page/0b1e"})", ""},
        {R"({"webSocketDebuggerUrl":42})", ""},
        {"not json", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(devtools::browserEndpoint(9222, c.version).toString(QUrl::FullyEncoded), QString::fromLatin1(c.endpoint))
            << c.version;
    EXPECT_TRUE(devtools::browserEndpoint(0, cases[0].version).isEmpty());

    // Only the answers to the two calls made are read; events and other ids are not.
    EXPECT_EQ(devtools::callReply(QStringLiteral(R"({"id":2,"result":{"targetInfos":[]}})")),
              (std::pair{devtools::kTargetsCall, QJsonObject{{"targetInfos", QJsonArray{}}}}));
    EXPECT_EQ(devtools::callReply(QStringLiteral(R"({"method":"Target.targetCreated","params":{}})")), std::nullopt);
    EXPECT_EQ(devtools::callReply(QStringLiteral(R"({"id":7,"result":{}})")), std::nullopt);
}

TEST(ChromiumPages, ATabInAContextOtherThanTheDefaultIsPrivate)
{
    const QJsonObject contexts{{"browserContextIds", QJsonArray{}}, {"defaultBrowserContextId", "D1"}};
    const auto targets = [](const char *context) {
        QJsonObject tab{{"targetId", "T1"}, {"type", "page"}, {"title", "Inbox"}};
        if (context)
            tab.insert("browserContextId", QLatin1String(context));
        return QJsonObject{{"targetInfos", QJsonArray{QJsonObject{{"targetId", "T0"}, {"browserContextId", "X9"}}, tab}}};
    };
    struct Case {
        const char *what;
        QJsonObject contexts;
        QJsonObject targets;
        const char *id;
        bool isPrivate;
    };
    const Case cases[] = {
        {"another context", contexts, targets("X9"), "T1", true},
        {"the default context", contexts, targets("D1"), "T1", false},
        {"a target without a context", contexts, targets(nullptr), "T1", false},
        {"a browser naming no default", QJsonObject{{"browserContextIds", QJsonArray{}}}, targets("X9"), "T1", false},
        {"a tab the browser doesn't list", contexts, targets("D1"), "T7", false},
        {"no tab", contexts, targets("X9"), "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(devtools::inPrivateContext(c.contexts, c.targets, QString::fromLatin1(c.id)), c.isPrivate)
            << c.what;
}

// Headless Chromium, as a user starts it with a debugging port, once with an incognito window.
TEST(ChromiumPages, ARealChromiumSaysWhichWindowIsIncognito)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (program.isEmpty())
        GTEST_FAIL() << "chromium isn't installed";
    for (const bool incognito : {false, true}) {
        TempFolder config;
        const QString profile = config.file(QStringLiteral("chromium"));
        QStringList arguments{QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                              QStringLiteral("--no-first-run"), QStringLiteral("--remote-debugging-address=127.0.0.1"),
                              QStringLiteral("--remote-debugging-port=0"), QStringLiteral("--user-data-dir=") + profile};
        if (incognito)
            arguments << QStringLiteral("--incognito");
        arguments << QStringLiteral("data:text/html,<title>Quarterly plan</title>plan");
        QProcess browser;
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(program, arguments);
        ASSERT_TRUE(browser.waitForStarted(10000));
        const auto stop = qScopeGuard([&browser] {
            browser.terminate();
            if (!browser.waitForFinished(5000))
                browser.kill();
            browser.waitForFinished(5000);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(profile + QStringLiteral("/DevToolsActivePort")); }, 30000))
            << "chromium wrote no DevToolsActivePort";
        ChromiumDevToolsPages pages([] { return 0; }, config.path());
        BrowserPage page;
        // The tab's title comes once the page has loaded.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                page = await(pages.page(QStringLiteral("chromium"), QStringLiteral("Quarterly plan - Chromium")));
                return page.url.has_value();
            },
            20000));
        EXPECT_EQ(page.url, QStringLiteral("data:text/html,<title>Quarterly plan</title>plan")) << incognito;
        EXPECT_EQ(page.isPrivate, incognito);
    }
}

namespace {

// Opened once, from any thread; waiters wait until then.
struct Gate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    void openIt()
    {
        {
            const std::lock_guard held(lock);
            open = true;
        }
        opened.notify_all();
    }
    void wait()
    {
        std::unique_lock held(lock);
        opened.wait(held, [this] { return open; });
    }
    bool isOpen()
    {
        const std::lock_guard held(lock);
        return open;
    }
};

class OneWindow final : public DesktopWindows
{
public:
    QList<DesktopApp> runningApps() override { return {}; }
    QList<DesktopWindow> windows() override { return {{1, 42, QStringLiteral("Report"), QRect(0, 0, 400, 300), true, true}}; }
    QRect screen() override { return QRect(0, 0, 1280, 800); }
    std::optional<qint32> frontmostPid() override { return 42; }
    std::optional<qint32> keyboardFocusPid() override { return 42; }
    std::optional<qint32> ownerAt(QPoint) override { return std::nullopt; }
    bool activate(qint32) override { return false; }
};

class CountingCapture final : public ScreenCapture
{
public:
    bool allowed() override { return true; }
    std::expected<QImage, QString> capture(QRect area, QList<QRect>) override
    {
        ++calls;
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    std::atomic_int calls = 0;
};

// Holds every recognition until the gate opens.
class GatedRecognizer final : public TextRecognizer
{
public:
    explicit GatedRecognizer(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    {
    }
    std::expected<QList<RecognizedLine>, QString> recognizeLines(const QImage &image) override
    {
        started = true;
        m_gate->wait();
        return QList<RecognizedLine>{{QStringLiteral("still here"), QRectF(0, 0, image.width(), 10)}};
    }
    std::atomic_bool started = false;

private:
    std::shared_ptr<Gate> m_gate;
};

} // namespace

TEST(DesktopScreenText, GoingAwayWithAReadingInFlightNeitherWaitsNorBreaksIt)
{
    auto gate = std::make_shared<Gate>();
    auto capture = std::make_shared<CountingCapture>();
    auto recognizer = std::make_shared<GatedRecognizer>(gate);
    auto reader = std::make_unique<DesktopScreenTextReader>(std::make_shared<OneWindow>(), capture, recognizer, 7);

    std::optional<std::expected<ScreenReading, QString>> read;
    std::optional<std::optional<QImage>> image;
    ScreenTextReader *raw = reader.get();
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    auto reading = [raw, picture, &read]() -> QCoro::Task<void> {
        QList<QRect> regions;
        regions << picture.rect();
        auto text = co_await raw->recognize(picture, regions);
        read = std::move(text);
    };
    auto capturing = [raw, &image]() -> QCoro::Task<void> {
        auto taken = co_await raw->windowImage(42);
        image = std::move(taken);
    };
    (void)reading();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer->started.load(); }, 5000));
    (void)capturing(); // queued behind the reading
    EXPECT_TRUE(reader->busy());

    // A stuck reading is let go after a while, whatever the reader does meanwhile.
    std::thread watchdog([gate] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        gate->openIt();
    });
    reader.reset();
    const bool leftWithoutWaiting = !gate->isOpen();
    EXPECT_TRUE(leftWithoutWaiting) << "the reader waited for the reading in flight";

    // The queued capture is dropped: its caller hears "no picture" and the capture never runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return image.has_value(); }, 5000));
    EXPECT_EQ(image, std::optional<std::optional<QImage>>(std::optional<QImage>()));
    // The reading in flight ends on its own, with the services it shares still alive.
    gate->openIt();
    watchdog.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return read.has_value(); }, 5000));
    ASSERT_TRUE(read.has_value());
    ASSERT_TRUE(read->has_value());
    ASSERT_EQ((*read)->lines.size(), 1);
    EXPECT_EQ((*read)->lines[0].text, QStringLiteral("still here"));
    EXPECT_EQ(capture->calls.load(), 0);
}
