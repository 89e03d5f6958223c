// The screen and interface tools against a real desktop: a private X server with a window
// manager (openbox), a private session bus on which the accessibility bus starts on demand
// (at-spi2-core), and a small Qt window (accessiblewindow) that prints every change of its own
// state. The tools run through the tool registry, as the agent calls them, and each test checks
// what the window itself saw.
#include "agent/tools/screentools.h"
#include "agent/tools/toolcatalogue.h"
#include "agent/tools/toolregistry.h"
#include "platform/atspiautomation.h"
#include "platform/desktoppeers.h"
#include "platform/fakedesktopwindows.h"
#include "platform/tesseracttextrecognizer.h"
#include "platform/x11desktopwindows.h"
#include "platform/x11screencapture.h"
#include "platform/xtestinput.h"
#include "support/coro.h"
#include "support/testenv.h"
#include "tooltestsupport.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

const QString kWindowTitle = QStringLiteral("Form Window");

QJsonObject parsed(const ToolReply &reply)
{
    return QJsonDocument::fromJson(reply.text.toUtf8()).object();
}

// Everything the tests share, started once for the suite: the accessibility bus and a Qt window
// take seconds to come up.
struct Desktop {
    test::PrivateXServer x;
    // The accessibility services find their bus through the X display they run on (a property
    // of its root window), so the bus and all it starts get the private display: tests running
    // side by side must never share one.
    bool displaySet = x.isRunning() && qputenv("DISPLAY", x.display());
    test::PrivateBus bus{test::PrivateBus::Activation::Standard};
    QDBusConnection connection = bus.connect(QStringLiteral("screen-tools-test"));
    QProcess window;
    QStringList said; // the window's lines not yet looked at
    std::function<void(const QString &)> onLine;
    std::shared_ptr<AtspiAutomation> automation;
    std::shared_ptr<X11DesktopWindows> windows;
    std::shared_ptr<ScreenToolSet> tools;
    std::optional<ToolRegistry> registry;
    test::TempFolder screens;
    QString problem; // why the desktop isn't there

    Desktop()
    {
        if (!displaySet || !bus.isValid()) {
            problem = QStringLiteral("no X server or no bus");
            return;
        }
        if (const QString why = x.startWindowManager(); !why.isEmpty()) {
            problem = why;
            return;
        }
        automation = std::make_shared<AtspiAutomation>(connection);
        // The accessibility bus starts on demand, before the window, whose toolkit joins it at start.
        if (!test::await(automation->available())) {
            problem = QStringLiteral("no accessibility bus");
            return;
        }
        QProcessEnvironment env = x.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
        window.setProcessEnvironment(env);
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&window, &QProcess::readyReadStandardOutput, [this] { readLines(); });
        window.start(QStringLiteral(MIVEL_ACCESSIBLE_WINDOW), {kWindowTitle});
        if (!window.waitForStarted(5000) || !waitFor(QStringLiteral("ready"), 10000)) {
            problem = QStringLiteral("the test window didn't start");
            return;
        }
        windows = std::shared_ptr<X11DesktopWindows>(X11DesktopWindows::open(nullptr, x.display()));
        ScreenToolServices services;
        services.automation = automation;
        services.windows = windows;
        services.input = std::make_shared<XTestInput>(x.display());
        services.capture = std::make_shared<X11ScreenCapture>(x.display());
        services.recognizer = std::make_shared<TesseractTextRecognizer>();
        services.capturesFolder = [path = screens.path()] { return path; };
        services.frontApp = [this]() -> QCoro::Task<std::optional<FrontApp>> { return frontApp(); };
        services.ownPid = qint32(QCoreApplication::applicationPid());
        tools = std::make_shared<ScreenToolSet>(std::move(services));
        registry.emplace(tools->tools(), ToolRegistry::Connection::Local);
        // The window manager lists the window, and the accessibility registry its application.
        const qint32 pid = qint32(window.processId());
        const bool listed = QTest::qWaitFor(
            [&] {
                for (const DesktopApp &app : windows->runningApps())
                    if (app.pid == pid)
                        return true;
                return false;
            },
            10000);
        const bool joined = listed && QTest::qWaitFor(
            [&] { return test::await(automation->focusedWindow(pid)).has_value(); }, 15000);
        if (!listed)
            problem = QStringLiteral("the window manager never listed the test window");
        else if (!joined)
            problem = QStringLiteral("the test window never showed in the accessibility tree");
    }

    // An EWMH window manager announces itself on the root window.
    ~Desktop()
    {
        QObject::disconnect(&window, nullptr, nullptr, nullptr);
        window.terminate();
        window.waitForFinished(3000);
    }

    QCoro::Task<std::optional<FrontApp>> frontApp()
    {
        FrontApp app;
        app.name = QStringLiteral("Form");
        app.desktopId = QStringLiteral("org.example.Form");
        app.pid = qint32(window.processId());
        co_return app;
    }

    void readLines()
    {
        while (window.canReadLine()) {
            const QString line = QString::fromUtf8(window.readLine()).chopped(1);
            said << line;
            if (onLine)
                onLine(line);
        }
    }

    // Waits until the window has said `line` (or a line starting with it when `prefix`); drops
    // what it said up to there.
    bool waitFor(const QString &line, int ms = 5000, bool prefix = true)
    {
        return QTest::qWaitFor(
            [&] {
                readLines();
                for (qsizetype i = 0; i < said.size(); ++i)
                    if (prefix ? said[i].startsWith(line) : said[i] == line) {
                        said.remove(0, i + 1);
                        return true;
                    }
                return false;
            },
            ms);
    }

    ToolReply call(const QString &name, const QJsonObject &arguments)
    {
        auto context = std::make_shared<test::FakeToolContext>();
        return test::await(registry->run(name, arguments, context));
    }

    // The id ui_elements gives the element whose line ends with `text` (holds it, with `anywhere`).
    QString idOf(const QString &text, bool anywhere = false)
    {
        const ToolReply reply = call(QStringLiteral("ui_elements"), {{QStringLiteral("app"), QStringLiteral("accessible")}});
        for (const QJsonValue &line : parsed(reply).value(QStringLiteral("elements")).toArray())
            if (anywhere ? line.toString().contains(text) : line.toString().endsWith(text))
                return line.toString().section(QLatin1Char(' '), 0, 0);
        return {};
    }

    bool activate(const QString &title)
    {
        return x.xdotool({QStringLiteral("search"), QStringLiteral("--name"), QRegularExpression::escape(title),
                          QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    }
};

class ScreenToolsDesktop : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { desktop = new Desktop; }
    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(desktop->problem.isEmpty()) << desktop->problem.toStdString();
        desktop->said.clear();
        desktop->onLine = nullptr;
    }

    static QJsonObject inApp(QJsonObject arguments)
    {
        arguments.insert(QStringLiteral("app"), QStringLiteral("accessiblewindow"));
        return arguments;
    }

    static inline Desktop *desktop = nullptr;
};

} // namespace

TEST_F(ScreenToolsDesktop, ListsTheWindowsControlsInOrder)
{
    const ToolReply reply = desktop->call(QStringLiteral("ui_elements"), inApp({}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject answer = parsed(reply);
    EXPECT_EQ(answer.value(QStringLiteral("app")).toString(), QStringLiteral("accessiblewindow"));
    QStringList lines;
    for (const QJsonValue &line : answer.value(QStringLiteral("elements")).toArray())
        lines << line.toString();
    // The field has no name, so its placeholder labels it; the tap area is a button to
    // accessibility that offers no press.
    const QStringList expected{QStringLiteral("Button: Press me"), QStringLiteral("TextField: Your name"),
                               QStringLiteral("CheckBox: Remember me"), QStringLiteral("Button: Tap area")};
    ASSERT_EQ(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("e1 StaticText: Status: ")));
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i + 1], QStringLiteral("e%1 ").arg(i + 2) + expected[i]);
}

TEST_F(ScreenToolsDesktop, ClicksAButtonThroughItsPressAction)
{
    const QString id = desktop->idOf(QStringLiteral("Button: Press me"));
    ASSERT_FALSE(id.isEmpty());
    const ToolReply reply = desktop->call(QStringLiteral("ui_click"), inApp({{QStringLiteral("id"), id}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply).value(QStringLiteral("ok")).toBool(), true);
    EXPECT_EQ(parsed(reply).value(QStringLiteral("clicked")).toString(), id);
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("clicked ")));
    // The window's own label changed, and the next listing shows it.
    EXPECT_FALSE(desktop->idOf(QStringLiteral("StaticText: Status: pressed 1")).isEmpty());
}

TEST_F(ScreenToolsDesktop, ClicksWithThePointerWhereThePressActionIsMissing)
{
    const QString id = desktop->idOf(QStringLiteral("Button: Tap area"));
    ASSERT_FALSE(id.isEmpty());
    const ToolReply reply = desktop->call(QStringLiteral("ui_click"), inApp({{QStringLiteral("id"), id}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply).value(QStringLiteral("ok")).toBool(), true);
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("tapped 1"), 5000, false));
}

TEST_F(ScreenToolsDesktop, TypesIntoAFieldIncludingCharactersTheLayoutLacks)
{
    const QString id = desktop->idOf(QStringLiteral("TextField: Your name"));
    ASSERT_FALSE(id.isEmpty());
    // 29 characters: two pieces; the accented letters and the cup have no key on the US layout.
    const QString text = QStringLiteral("Grüße aus Köln ☕ und 42 Äpfel");
    const ToolReply reply =
        desktop->call(QStringLiteral("ui_type"), inApp({{QStringLiteral("id"), id}, {QStringLiteral("text"), text}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(reply.text, QStringLiteral("{\"typed\":29}"));
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("text: ") + text, 5000, false));
}

TEST_F(ScreenToolsDesktop, ReplacesAFieldsTextWithoutPressingKeys)
{
    const QString id = desktop->idOf(QStringLiteral("TextField"), true);
    ASSERT_FALSE(id.isEmpty());
    const ToolReply reply = desktop->call(
        QStringLiteral("ui_type"),
        inApp({{QStringLiteral("id"), id}, {QStringLiteral("text"), QStringLiteral("Ada")}, {QStringLiteral("replace"), true}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply), (QJsonObject{{QStringLiteral("typed"), 3}, {QStringLiteral("into"), id}}));
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("text: Ada"), 5000, false));
}

TEST_F(ScreenToolsDesktop, PressesKeysWithModifiers)
{
    const QString id = desktop->idOf(QStringLiteral("TextField"), true);
    ASSERT_FALSE(id.isEmpty());
    desktop->call(QStringLiteral("ui_type"), inApp({{QStringLiteral("id"), id}, {QStringLiteral("text"), QStringLiteral("x")}}));
    ASSERT_TRUE(desktop->waitFor(QStringLiteral("text: ")));
    // cmd+a selects everything (Control on Linux), delete takes it away.
    ToolReply reply = desktop->call(QStringLiteral("ui_key"), inApp({{QStringLiteral("key"), QStringLiteral("A")},
                                                                      {QStringLiteral("modifiers"), QJsonArray{QStringLiteral("cmd")}}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply), (QJsonObject{{QStringLiteral("pressed"), QStringLiteral("A")}}));
    reply = desktop->call(QStringLiteral("ui_key"), inApp({{QStringLiteral("key"), QStringLiteral("delete")}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("text: "), 5000, false));
}

TEST_F(ScreenToolsDesktop, ChoosesAMenuCommandByItsPath)
{
    const ToolReply reply = desktop->call(
        QStringLiteral("ui_menu"), inApp({{QStringLiteral("path"), QJsonArray{QStringLiteral("file"), QStringLiteral("Export")}}}));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_EQ(parsed(reply), (QJsonObject{{QStringLiteral("chose"), QStringLiteral("file › Export")}}));
    EXPECT_TRUE(desktop->waitFor(QStringLiteral("menu: Export…"), 5000, false));
}

TEST_F(ScreenToolsDesktop, AMenuPathThatMissesListsTheOptions)
{
    const ToolReply reply = desktop->call(
        QStringLiteral("ui_menu"), inApp({{QStringLiteral("path"), QJsonArray{QStringLiteral("File"), QStringLiteral("Print")}}}));
    EXPECT_TRUE(reply.isError);
    EXPECT_EQ(reply.text, QStringLiteral("No “Print” there. Options: Save As…, Save, Export…."));
    // The File menu was left open; Escape closes it.
    desktop->call(QStringLiteral("ui_key"), inApp({{QStringLiteral("key"), QStringLiteral("escape")}}));
}

TEST_F(ScreenToolsDesktop, StopsTypingWhenTheFocusMovesToAnotherWindow)
{
    const QString id = desktop->idOf(QStringLiteral("TextField"), true);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(desktop->call(QStringLiteral("ui_type"),
                              inApp({{QStringLiteral("id"), id}, {QStringLiteral("text"), QStringLiteral("start")},
                                     {QStringLiteral("replace"), true}}))
                    .text.contains(QStringLiteral("into")));
    QProcess *other = desktop->x.client(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Bystander"),
                                                                     QStringLiteral("elsewhere")});
    ASSERT_TRUE(other);
    ASSERT_TRUE(desktop->x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                    QStringLiteral("Bystander")}));
    // As soon as the first piece arrives, the user clicks into another window.
    bool moved = false;
    desktop->onLine = [&](const QString &line) {
        if (!moved && line.startsWith(QStringLiteral("text: ")) && line.size() > 12) {
            moved = true;
            desktop->activate(QStringLiteral("Bystander"));
        }
    };
    const QString text = QString(QStringLiteral("abcdefghij")).repeated(60);
    const ToolReply reply =
        desktop->call(QStringLiteral("ui_type"), inApp({{QStringLiteral("text"), text}}));
    desktop->onLine = nullptr;
    EXPECT_TRUE(moved);
    ASSERT_TRUE(reply.isError) << reply.text.toStdString();
    EXPECT_TRUE(reply.text.startsWith(QStringLiteral("Stopped typing: accessiblewindow lost the keyboard focus, so only ")))
        << reply.text.toStdString();
    // What the field got is a beginning of the text, and not all of it.
    QTest::qWait(200);
    desktop->readLines();
    QString last;
    for (const QString &line : std::as_const(desktop->said))
        if (line.startsWith(QStringLiteral("text: ")))
            last = line.mid(6);
    // The typing went on where the field's text ended.
    EXPECT_TRUE(last.startsWith(QStringLiteral("startabcdefghij"))) << last.toStdString();
    EXPECT_LT(last.size(), 5 + text.size());
    other->terminate();
    desktop->activate(kWindowTitle);
}

TEST_F(ScreenToolsDesktop, LooksAtTheFrontWindowAndReadsItsText)
{
    ASSERT_TRUE(desktop->activate(kWindowTitle));
    auto context = std::make_shared<test::FakeToolContext>();
    const ToolReply reply = test::await(desktop->registry->run(QStringLiteral("look_at_screen"), {}, context));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    const QJsonObject answer = parsed(reply);
    EXPECT_EQ(answer.value(QStringLiteral("window")).toString(), QStringLiteral("Form — ") + kWindowTitle);
    EXPECT_TRUE(answer.value(QStringLiteral("text")).toString().contains(QStringLiteral("Press me")))
        << answer.value(QStringLiteral("text")).toString().toStdString();
    const QString path = answer.value(QStringLiteral("image_path")).toString();
    EXPECT_EQ(QFileInfo(path).dir().path(), desktop->screens.path());
    // A 420-pixel window is read at twice its size and saved as it was read (under 1600 across).
    const QImage saved(path);
    EXPECT_EQ(saved.size(), QSize(840, 640));
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    ASSERT_EQ(context->shown.size(), 1);
}

TEST_F(ScreenToolsDesktop, WholeScreenCapturesPaintOverTheAppsOwnWindows)
{
    const QList<DesktopWindow> shown = desktop->windows->windows();
    std::optional<QRect> frame;
    for (const DesktopWindow &window : shown)
        if (window.pid == qint32(desktop->window.processId()) && window.onScreen)
            frame = window.frame;
    ASSERT_TRUE(frame);
    X11ScreenCapture capture(desktop->x.display());
    const auto image = capture.capture(desktop->windows->screen(), {*frame});
    ASSERT_TRUE(image) << image.error().toStdString();
    EXPECT_EQ(image->size(), QSize(800, 600));
    for (const QPoint p : {frame->topLeft(), frame->center(), frame->bottomRight()})
        EXPECT_EQ(image->pixel(p), X11ScreenCapture::kLeftOutColour);
    // Without leaving it out, the window's own pixels are there.
    const auto plain = capture.capture(*frame, {});
    ASSERT_TRUE(plain);
    EXPECT_NE(plain->pixel(plain->rect().center()), X11ScreenCapture::kLeftOutColour);
}

TEST_F(ScreenToolsDesktop, FollowsTheFrontWindowAndTheKeyboardFocus)
{
    QProcess *other = desktop->x.client(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Second"),
                                                                     QStringLiteral("second window")});
    ASSERT_TRUE(other);
    ASSERT_TRUE(desktop->x.xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
                                    QStringLiteral("Second")}));
    const qint32 form = qint32(desktop->window.processId());
    const qint32 second = qint32(other->processId());
    ASSERT_TRUE(desktop->activate(QStringLiteral("Second")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->windows->keyboardFocusPid() == second; }, 3000));
    EXPECT_EQ(desktop->windows->frontmostPid(), second);
    EXPECT_TRUE(desktop->windows->activate(form));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->windows->frontmostPid() == form; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop->windows->keyboardFocusPid() == form; }, 3000));
    // The window in front is the one under its own middle.
    for (const DesktopWindow &window : desktop->windows->windows()) {
        if (window.pid == form) {
            EXPECT_EQ(desktop->windows->ownerAt(window.frame.center()), form);
        }
    }
    other->terminate();
}

TEST_F(ScreenToolsDesktop, TheDesktopsOwnServicesWorkTheWindow)
{
    // What the composition root makes, on this test's display ($DISPLAY) and bus.
    auto set = std::make_shared<ScreenToolSet>(desktopScreenToolServices(nullptr, nullptr, desktop->connection, {}));
    ToolCatalogue catalogue;
    catalogue.addTools(set->provider());
    const ToolRegistry registry = catalogue.build();
    auto context = std::make_shared<test::FakeToolContext>();
    const ToolReply reply = test::await(registry.run(QStringLiteral("ui_elements"), inApp({}), context));
    ASSERT_FALSE(reply.isError) << reply.text.toStdString();
    EXPECT_TRUE(reply.text.contains(QStringLiteral("Button: Press me"))) << reply.text.toStdString();
    EXPECT_FALSE(screenshotsFolder().isEmpty());
}

// Without an accessibility bus on the session, the tools say so in their own words.
TEST(ScreenToolsWithoutAccessibility, AnswerThatTheyNeedIt)
{
    test::PrivateBus bus; // nothing starts on demand: no org.a11y.Bus
    ASSERT_TRUE(bus.isValid());
    auto automation = std::make_shared<AtspiAutomation>(bus.connect(QStringLiteral("no-a11y")));
    auto windows = std::make_shared<FakeDesktopWindows>();
    windows->apps = {DesktopApp{4242, QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), true}};
    windows->front = 4242;
    ScreenToolServices services;
    services.automation = automation;
    services.windows = windows;
    auto set = std::make_shared<ScreenToolSet>(std::move(services));
    const ToolRegistry registry(set->tools(), ToolRegistry::Connection::Local);
    auto context = std::make_shared<test::FakeToolContext>();

    ToolReply reply = test::await(registry.run(QStringLiteral("ui_elements"), {}, context));
    EXPECT_EQ(reply, (ToolReply{QStringLiteral("This needs Accessibility permission for Mivel."), true}));
    // Now that the answer is known, the action tools refuse before asking the user anything.
    reply = test::await(registry.run(QStringLiteral("ui_click"), {{QStringLiteral("id"), QStringLiteral("e1")}}, context));
    EXPECT_EQ(reply, (ToolReply{QStringLiteral("Clicking and typing in apps needs Accessibility permission for Mivel."), true}));
    EXPECT_TRUE(context->asked.isEmpty());
}
