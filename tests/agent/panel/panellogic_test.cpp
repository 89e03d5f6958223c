// The panel's rules apart from any view: its state, where it goes, what Return does, what the
// footer says about the engine, which links answers may open, the flight's arithmetic.
#include "agent/panel/answerlinks.h"
#include "agent/panel/bubblepath.h"
#include "agent/panel/composerrules.h"
#include "agent/panel/enginelabel.h"
#include "agent/panel/iconflight.h"
#include "agent/panel/meetingsummary.h"
#include "agent/panel/panelplacement.h"
#include "agent/panel/panelstate.h"
#include "agent/engines/openaicompatibleengine.h"
#include "chattestsupport.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

// An engine whose health check answers after `delayMs`.
class SlowHealthEngine final : public Engine
{
public:
    SlowHealthEngine(QString id, QString name, QList<EngineModel> models, EngineHealth health, int delayMs = 0)
        : m_id(std::move(id)), m_name(std::move(name)), m_models(std::move(models)), m_health(std::move(health)), m_delay(delayMs)
    {
    }
    QString id() const override { return m_id; }
    QString name() const override { return m_name; }
    QList<EngineModel> models() const override { return m_models; }
    bool readsWithoutTools() const override { return true; }
    QCoro::Task<EngineHealth> health(std::shared_ptr<RunHandle> = nullptr) const override { return answer(m_health, m_delay); }
    EngineStream stream(EngineRequest, std::shared_ptr<RunHandle>) const override { return {}; }

private:
    static QCoro::Task<EngineHealth> answer(EngineHealth health, int delayMs)
    {
        if (delayMs > 0)
            co_await pause(std::chrono::milliseconds(delayMs));
        co_return health;
    }
    QString m_id;
    QString m_name;
    QList<EngineModel> m_models;
    EngineHealth m_health;
    int m_delay;
};

} // namespace

TEST(PanelState, NotifiesOnlyRealChangesButHealthAlways)
{
    PanelState state;
    QSignalSpy height(&state, &PanelState::maxThreadHeightChanged);
    QSignalSpy shortcut(&state, &PanelState::shortcutChanged);
    QSignalSpy health(&state, &PanelState::healthChanged);
    QSignalSpy focus(&state, &PanelState::focusTickChanged);
    state.setMaxThreadHeight(PanelState::kDefaultMaxThreadHeight);
    state.setMaxThreadHeight(300);
    state.setShortcut({"Alt", "Space"});
    state.setShortcut({"Alt", "Space"});
    const EngineHealth ready{true, "ready", std::nullopt};
    state.setHealth(ready);
    state.setHealth(ready);
    state.requestFocus();
    EXPECT_EQ(height.count(), 1);
    EXPECT_EQ(shortcut.count(), 1);
    EXPECT_EQ(health.count(), 2);
    EXPECT_EQ(focus.count(), 1);
    EXPECT_EQ(state.shortcutText(), "Alt Space");
}

TEST(PanelState, HistoryAndAutomationsAreNeverBothOn)
{
    PanelState state;
    state.setShowHistory(true);
    state.setShowAutomations(true);
    EXPECT_TRUE(state.showAutomations());
    EXPECT_FALSE(state.showHistory());
    state.setShowHistory(true);
    EXPECT_TRUE(state.showHistory());
    EXPECT_FALSE(state.showAutomations());
    state.setShowHistory(false);
    EXPECT_FALSE(state.showAutomations());
    // Not even for a moment: whoever hears of either change finds the other page already off.
    int bothOn = 0;
    const auto check = [&] { bothOn += state.showHistory() && state.showAutomations() ? 1 : 0; };
    QObject::connect(&state, &PanelState::showHistoryChanged, check);
    QObject::connect(&state, &PanelState::showAutomationsChanged, check);
    for (int i = 0; i < 2; ++i) {
        state.setShowHistory(true);
        state.setShowAutomations(true);
    }
    EXPECT_EQ(bothOn, 0);
}

// A check of an engine that was chosen first but answers last never overwrites the newer
// engine's report.
TEST(PanelState, ALateHealthCheckDoesNotOverwriteTheNewerOne)
{
    PanelState state;
    auto slow = std::make_shared<SlowHealthEngine>("codex", "Codex", QList<EngineModel>{},
                                                   EngineHealth{false, "Codex isn't installed", "Install codex"}, 150);
    auto fast = std::make_shared<SlowHealthEngine>("ollama", "Ollama", QList<EngineModel>{}, EngineHealth{true, "ready", std::nullopt}, 10);
    (void)PanelState::checkHealth(&state, slow);
    (void)PanelState::checkHealth(&state, fast);
    ASSERT_TRUE(runUntil([&] { return state.hasHealth(); }));
    EXPECT_TRUE(state.healthReady());
    QTest::qWait(300); // the slow check has answered by now
    EXPECT_TRUE(state.healthReady());
    EXPECT_EQ(state.healthSummary(), "ready");
}

// The panel's state going (at exit, a test's end) while its health check waits on an Ollama
// server that accepts and never answers: the check ends there and then, though the network
// session goes right after it, and it reports nothing to the state on its way out.
TEST(PanelState, GoingEndsTheHealthCheckItStarted)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    auto session = std::make_unique<QNetworkAccessManager>();
    OpenAICompatibleEngine::Config config;
    config.id = QStringLiteral("ollama");
    config.name = QStringLiteral("Ollama");
    config.baseURL = QStringLiteral("http://127.0.0.1:%1/v1").arg(silent.serverPort());
    config.models = {{QStringLiteral("llama3.2"), QStringLiteral("llama3.2")}};
    config.session = session.get();
    auto engine = std::make_shared<OpenAICompatibleEngine>(config);
    const std::weak_ptr<const Engine> checked = engine; // held by the check alone from here on
    auto state = std::make_unique<PanelState>();
    int reports = 0;
    QObject::connect(state.get(), &PanelState::healthChanged, [&reports] { ++reports; });
    (void)PanelState::checkHealth(state.get(), std::move(engine));
    ASSERT_TRUE(test::waitUntil([&] { return silent.hasPendingConnections(); }));
    ASSERT_FALSE(checked.expired()) << "the check waits for the answer";

    state.reset();
    session.reset();
    EXPECT_TRUE(checked.expired()) << "the check's coroutine ended with the state";
    EXPECT_EQ(reports, 0) << "nothing reported to a state that is going";
}

TEST(PanelPlacement, FollowsTheIconOnTheRightCentresOtherwise)
{
    EXPECT_EQ(PanelPlacement::maxThreadHeight(1000), 560);
    EXPECT_EQ(PanelPlacement::maxThreadHeight(700), 400);
    EXPECT_EQ(PanelPlacement::maxThreadHeight(450), 220);

    const QRectF visible(0, 25, 1440, 875); // under a 25-pixel top bar
    // An icon centred at 1,400 in the top bar: 1,147 before the clamp, 1,440 - 468 after.
    EXPECT_EQ(PanelPlacement::origin(visible, QRectF(1390, 2, 20, 20)), QPointF(972, 33));
    // Further left, the icon's centre sits at 55 % of the panel's width.
    EXPECT_EQ(PanelPlacement::origin(visible, QRectF(1090, 2, 20, 20)), QPointF(1100 - 253, 33));
    // An icon on the left half, or none: centred, 8 under the top of the free area.
    EXPECT_EQ(PanelPlacement::origin(visible, QRectF(100, 2, 20, 20)), QPointF(720 - 230, 33));
    EXPECT_EQ(PanelPlacement::origin(visible, std::nullopt), QPointF(490, 33));
    // An icon in a bottom panel (inside the free area's width): aligned all the same, at the top.
    EXPECT_EQ(PanelPlacement::origin(QRectF(0, 0, 1440, 870), QRectF(1090, 875, 20, 20)), QPointF(847, 8));
    // A free area narrower than 476: the right clamp wins.
    EXPECT_EQ(PanelPlacement::origin(QRectF(0, 0, 400, 600), std::nullopt).x(), 400 - 468);
}

// The panel as the app's window, inside the window manager's frame: the frame, title bar and
// all, stays inside the free area with the margin, moved up before it is shortened.
TEST(PanelPlacement, AFramedPanelKeepsItsFrameInsideTheFreeArea)
{
    const QRectF screen(0, 0, 1440, 900);
    const QMarginsF titled(1, 24, 1, 1);
    EXPECT_EQ(PanelPlacement::maxPanelHeight(900, titled), 900 - 25 - 16);
    EXPECT_EQ(PanelPlacement::maxPanelHeight(900, QMarginsF()), PanelPlacement::maxPanelHeight(900));
    const struct {
        QRectF panel;
        QMarginsF frame;
        QRectF visible;
        QRectF kept;
    } cases[] = {
        {QRectF(490, 40, 460, 300), titled, screen, QRectF(490, 40, 460, 300)},        // room enough: as it is
        {QRectF(490, 8, 460, 300), titled, screen, QRectF(490, 32, 460, 300)},         // title bar above the top
        {QRectF(490, 700, 460, 400), titled, screen, QRectF(490, 491, 460, 400)},      // grown past the bottom
        {QRectF(490, 32, 460, 2000), titled, screen, QRectF(490, 32, 460, 859)},       // taller than the screen
        {QRectF(490, 8, 460, 2000), QMarginsF(), screen, QRectF(490, 8, 460, 884)},    // frameless, under the icon
        {QRectF(0, 0, 460, 300), titled, QRectF(0, 25, 1440, 875), QRectF(0, 57, 460, 300)}, // under a top bar
    };
    for (const auto &c : cases)
        EXPECT_EQ(PanelPlacement::keptInside(c.panel, c.frame, c.visible), c.kept) << c.panel.y() << " " << c.panel.height();
}

TEST(PanelPlacement, PicksTheScreenAndFitsTheHeight)
{
    const QList<QRectF> screens{QRectF(0, 0, 1280, 800), QRectF(1280, 0, 1920, 1080)};
    EXPECT_EQ(PanelPlacement::screenFor(screens, QRectF(1900, 0, 20, 20), 0), 1);
    EXPECT_EQ(PanelPlacement::screenFor(screens, QRectF(5000, 0, 20, 20), 1), 1); // touches none: the primary
    EXPECT_EQ(PanelPlacement::screenFor(screens, std::nullopt, 0), 0);

    EXPECT_EQ(PanelPlacement::fittedHeight(300.2, 301), std::nullopt);
    EXPECT_EQ(PanelPlacement::fittedHeight(302.4, 301), std::optional<int>(303));
    EXPECT_EQ(PanelPlacement::fittedHeight(0, 301), std::nullopt);
    EXPECT_EQ(PanelPlacement::fittedHeight(-5, 301), std::nullopt);
}

// A request is shown whole up to its limit; a longer one shows its start, never half of a
// character, and how much more went with it.
TEST(ComposerRules, AVeryLongRequestIsShownCut)
{
    const qsizetype limit = ComposerRules::kShownPrompt;
    const QString emoji = QString::fromUtf8("\U0001F600");
    const struct {
        QString prompt;
        QString start;       // what the bubble begins with
        qsizetype more = -1; // characters said to be left out; -1: shown whole
    } cases[] = {
        {QStringLiteral("hello"), QStringLiteral("hello")},
        {QString(limit, u'a'), QString(limit, u'a')},
        {QString(limit + 10, u'a'), QString(limit, u'a'), 10},
        // The cut would split the emoji: it goes whole to the part left out.
        {QString(limit - 1, u'a') + emoji + QStringLiteral("bc"), QString(limit - 1, u'a'), 3},
        {QString(10'000'000, u'x'), QString(limit, u'x'), 10'000'000 - limit},
    };
    for (const auto &c : cases) {
        const QString shown = ComposerRules::shownPrompt(c.prompt);
        if (c.more < 0) {
            EXPECT_EQ(shown, c.prompt);
            continue;
        }
        EXPECT_TRUE(shown.startsWith(c.start + QStringLiteral("\u2026"))) << c.prompt.size();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("(%1 more characters were sent with this request)").arg(c.more)))
            << qPrintable(shown.right(80));
        EXPECT_LT(shown.size(), limit + 100);
    }
}

TEST(ComposerRules, PastedFilesGetNamesOfTheirOwn)
{
    const QDateTime when(QDate(2026, 12, 19), QTime(10, 5, 7));
    EXPECT_EQ(ComposerRules::pastedFileName(when, {}), QStringLiteral("Pasted text 2026-12-19 10.05.07.txt"));
    const QStringList taken{QStringLiteral("Pasted text 2026-12-19 10.05.07.txt"),
                            QStringLiteral("Pasted text 2026-12-19 10.05.07 2.txt")};
    EXPECT_EQ(ComposerRules::pastedFileName(when, [&taken](const QString &n) { return taken.contains(n); }),
              QStringLiteral("Pasted text 2026-12-19 10.05.07 3.txt"));
}

TEST(ComposerRules, ReturnRunsQuickCommandsOrSends)
{
    using S = ComposerRules::Submit;
    EXPECT_EQ(ComposerRules::submit("/set", true), S::RunQuickCommand);
    EXPECT_EQ(ComposerRules::submit("/", false), S::Nothing);
    // A bare slash matches every command, the first a change: Return runs none of them.
    EXPECT_EQ(ComposerRules::submit("/", true), S::Nothing);
    EXPECT_EQ(ComposerRules::submit("/  \t", true), S::Nothing);
    EXPECT_EQ(ComposerRules::submit(QStringLiteral("/\u0301"), false), S::Nothing); // one character
    EXPECT_EQ(ComposerRules::submit("/weather", false), S::SendWithoutSlash);
    EXPECT_EQ(ComposerRules::submit("hello", false), S::SendDraft);
    EXPECT_TRUE(ComposerRules::sendReady(" a "));
    EXPECT_FALSE(ComposerRules::sendReady(" \t "));
    EXPECT_EQ(ComposerRules::characters(QStringLiteral("e\u0301x")), 2);
    EXPECT_EQ(ComposerRules::withAttachments({"/a", "/b"}, {"/b", "/c", "/c"}), (QStringList{"/a", "/b", "/c"}));
    EXPECT_EQ(ComposerRules::withoutAttachment({"/a", "/b", "/a"}, "/a"), QStringList{"/b"});
}

TEST(EngineLabel, SaysWhichEngineAnswersAndWhetherItCan)
{
    const SlowHealthEngine claude("claude", "Claude Code", {}, {});
    const SlowHealthEngine api("anthropic", "Claude API", {{"m", "Model"}}, {});
    const SlowHealthEngine ollama("ollama", "Ollama", {{"llama3.2", "llama3.2"}}, {});
    const SlowHealthEngine bare("openai", "OpenAI", {}, {});
    EXPECT_EQ(EngineLabel::label(std::nullopt, &claude, false), QStringLiteral("Claude Code \u00B7 Sonnet"));
    EXPECT_EQ(EngineLabel::label(std::nullopt, &api, true), QStringLiteral("Claude API \u00B7 Opus"));
    EXPECT_EQ(EngineLabel::label(std::nullopt, &ollama, true), QStringLiteral("Ollama \u00B7 llama3.2"));
    EXPECT_EQ(EngineLabel::label(std::nullopt, &bare, true), "OpenAI");
    const EngineHealth missing{false, "Codex isn't installed", "Install the codex command"};
    EXPECT_EQ(EngineLabel::label(missing, &claude, true), "Codex isn't installed");
    EXPECT_FALSE(EngineLabel::ready(missing));
    EXPECT_TRUE(EngineLabel::ready(std::nullopt));
    EXPECT_EQ(EngineLabel::help(missing), "Install the codex command");
    EXPECT_EQ(EngineLabel::help(EngineHealth{true, "ready", "Update soon"}), "Update soon");
    EXPECT_EQ(EngineLabel::help(EngineHealth{false, "off", std::nullopt}), "Which AI answers");
    EXPECT_EQ(EngineLabel::menuTitle(EngineSettings::Kind::Codex), "Codex CLI (your ChatGPT subscription)");
}

TEST(AnswerLinks, OnlyWebMailAndFiles)
{
    const std::pair<QString, bool> cases[] = {
        {"https://example.org/a", true}, {"http://localhost:8080", true}, {"mailto:me@example.org", true},
        {"file:///home/me/notes.txt", true}, {"/home/me/notes.txt", true}, {"~/notes.txt", true},
        {"javascript:alert(1)", false}, {"mivel://settings", false}, {"firefox", false},
        {"smb://server/share", false}, {"data:text/html,x", false}, {"vscode://file/x", false},
    };
    for (const auto &[link, allowed] : cases)
        EXPECT_EQ(AnswerLinks::allowed(link), allowed) << link.toStdString();
}

TEST(IconFlight, ArcsAndTimes)
{
    // Qt's y grows downwards: 140 above the higher end is the smaller y less 140.
    EXPECT_EQ(IconFlight::controlPoint(QPointF(100, 300), QPointF(1100, 900)), QPointF(450, 160));
    EXPECT_DOUBLE_EQ(IconFlight::delay(2), 0.12);
    EXPECT_DOUBLE_EQ(IconFlight::cleanup(3), 3 * 0.06 + 0.72 + 0.1);
    EXPECT_EQ(IconFlight::overlayArea({QRectF(0, 0, 1280, 800), QRectF(1280, -200, 1920, 1080)}),
              QRectF(0, -200, 3200, 1080));
    for (int i = 0; i < 50; ++i) {
        const double turn = IconFlight::randomTurn();
        EXPECT_GE(turn, -0.9);
        EXPECT_LE(turn, 0.9);
    }
}

TEST(MeetingSummary, RequestAndStatusLine)
{
    EXPECT_EQ(MeetingSummary::request("Q3 / planning"),
              QStringLiteral("Summarize the meeting \u201CQ3 / planning\u201D: decisions, action items with owners and dates, open questions."));
    EXPECT_EQ(MeetingSummary::statusLine({}, std::nullopt), QStringLiteral("Listening\u2026"));
    EXPECT_EQ(MeetingSummary::statusLine({}, QStringLiteral("No microphone")), "No microphone");
    EXPECT_EQ(MeetingSummary::statusLine({{QDateTime(), "Ana", "first"}, {QDateTime(), "Ben", "Let's ship it"}},
                                         QStringLiteral("No microphone")),
              "Ben: Let's ship it");
}

TEST(BubblePath, RoundsOnlyTheBubblesOwnEnds)
{
    // A middle stretch fills its whole rectangle, corners included.
    const QPainterPath middle = BubblePath::rounded(100, 20, 0, 0, 0, 0);
    EXPECT_TRUE(middle.contains(QPointF(0.2, 0.2)));
    EXPECT_TRUE(middle.contains(QPointF(99.8, 19.8)));
    // A whole answer bubble: a small radius at the top left, a large one elsewhere.
    const QPainterPath whole = BubblePath::rounded(100, 40, 5, 16, 16, 16);
    EXPECT_FALSE(whole.contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(whole.contains(QPointF(3, 3)));   // inside the radius-5 corner
    EXPECT_FALSE(whole.contains(QPointF(97, 3)));  // outside the radius-16 corner
    EXPECT_EQ(whole.boundingRect(), QRectF(0, 0, 100, 40));
    // Radii beyond half the shorter side are cut to it.
    EXPECT_EQ(BubblePath::rounded(10, 10, 50, 50, 50, 50).boundingRect(), QRectF(0, 0, 10, 10));
    // The edge of a middle stretch is its two sides alone: no line across the joins.
    const QPainterPath sides = BubblePath::outlined(100, 20, 0, 0, 0, 0, true, true);
    int moves = 0;
    for (int i = 0; i < sides.elementCount(); ++i) {
        if (sides.elementAt(i).isMoveTo())
            ++moves;
        else
            EXPECT_TRUE(qFuzzyCompare(sides.elementAt(i).x, sides.elementAt(i - 1).x)) << i; // vertical only
    }
    EXPECT_EQ(moves, 2);
    // A closed edge sits half a point inside the panel.
    EXPECT_EQ(BubblePath::outlined(100, 40, 5, 16, 16, 16, false, false).boundingRect(), QRectF(0.5, 0.5, 99, 39));
}
