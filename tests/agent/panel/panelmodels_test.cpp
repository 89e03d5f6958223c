// The panel's view models and controller over a real Chat on a scripted engine: what the
// composer, footer, turn view, needs-web card, permissions card and meeting bar do, and what
// the controller does with the window (height, Escape, attach, the app in front, the flight).
#include "agent/panel/composerrules.h"
#include "app/environment.h"
#include "agent/panel/meetingsummary.h"
#include "agent/panel/qml/answerrows.h"
#include "agent/panel/qml/changeundobar.h"
#include "agent/panel/qml/codecardmodel.h"
#include "agent/panel/qml/composermodel.h"
#include "agent/panel/qml/footermodel.h"
#include "agent/panel/qml/meetingbarmodel.h"
#include "agent/panel/qml/permissionsmodel.h"
#include "platform/permissionrows.h"
#include "agent/panel/qml/turnmodel.h"
#include "agent/panel/rowframes.h"
#include "panelfixture.h"
#include "platform/fakeappactivationwatch.h"
#include "support/filesizelimit.h"
#include "support/loopbackserver.h"

#include <cmath>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QUrl>
#include "agent/panel/attachdialog.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

class FakeMeetingNotes final : public MeetingNotesSource
{
public:
    bool active() const override { return isActive; }
    QString title() const override { return meetingTitle; }
    std::optional<QDateTime> started() const override { return start; }
    QList<Line> lines() const override { return heard; }
    std::optional<QString> problem() const override { return trouble; }
    std::optional<QString> transcriptPath() const override
    {
        return start ? std::optional<QString>(path) : std::nullopt;
    }
    QCoro::Task<void> stop() override
    {
        ++stops;
        isActive = false;
        Q_EMIT changed();
        co_return;
    }

    bool isActive = true;
    QString path = QStringLiteral("/data/meetings/standup.txt");
    QString meetingTitle = QStringLiteral("Standup");
    std::optional<QDateTime> start = QDateTime::currentDateTime().addSecs(-75);
    QList<Line> heard;
    std::optional<QString> trouble;
    int stops = 0;
};

QuickCommandMatcher commandsRecording(QStringList &ran)
{
    return [&ran](const QString &draft) -> std::optional<QList<QuickCommand>> {
        if (!draft.startsWith(u'/'))
            return std::nullopt;
        QList<QuickCommand> all{{"Settings", "Open settings", "gearshape", [&ran] { ran << "settings"; }},
                                {"Sleep mode", "Run a mode", "moon", [&ran] { ran << "sleep"; }}};
        QList<QuickCommand> matching;
        for (const QuickCommand &c : all)
            if (c.title.toLower().contains(draft.mid(1).trimmed().toLower()))
                matching << c;
        return matching;
    };
}

} // namespace

// A streamed piece reaches the views through the same row objects, and a code card changes
// only the command rows the piece touched.
TEST(AnswerRows, RowObjectsAndCodeRowsChangeInPlaceAsTheAnswerStreams)
{
    AnswerRows rows;
    rows.append(u"Intro\n```bash\n$ ls");
    ASSERT_EQ(rows.rowCount(), 2);
    AnswerRow *code = rows.row(1);
    ASSERT_EQ(code->kind(), QStringLiteral("code"));
    CodeCardModel card;
    card.setRow(code);
    QAbstractItemModelTester tester(&card, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester chunks(card.plainChunks(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(card.rowCount(), 1);
    QSignalSpy changed(&card, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&card, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&card, &QAbstractItemModel::modelReset);

    rows.append(u" -la\n# then\ncd <dir>");
    EXPECT_EQ(rows.row(1), code);
    EXPECT_EQ(code->code(), QStringLiteral("$ ls -la\n# then\ncd <dir>"));
    ASSERT_EQ(card.rowCount(), 3);
    auto at = [&](int row, int role) { return card.data(card.index(row), role).toString(); };
    EXPECT_EQ(at(0, CodeCardModel::TextRole), QStringLiteral("ls -la"));
    EXPECT_EQ(at(1, CodeCardModel::KindRole), QStringLiteral("caption"));
    EXPECT_TRUE(at(2, CodeCardModel::HtmlRole).contains(QStringLiteral("&lt;dir&gt;")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(card.copyText(), QStringLiteral("ls -la\ncd <dir>"));

    rows.append(u"\n```\nDone");
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.row(1), code);
    EXPECT_EQ(rows.row(2)->kind(), QStringLiteral("prose"));
    EXPECT_TRUE(rows.row(2)->html().contains(QStringLiteral("Done")));
    EXPECT_EQ(card.rowCount(), 3);
}

TEST(ComposerModel, ReturnRunsACommandSendsOrDoesNothing)
{
    PanelFixture fx;
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{EngineEvent::text("ok"), EngineEvent::finished(std::nullopt)});
    auto chat = fx.chatFixture.chat(engine);
    QStringList ran;
    PanelServices services = fx.services();
    services.quickCommands = commandsRecording(ran);
    PanelState state;
    PanelContext context(*chat, state, services);
    ComposerModel &composer = *context.composer();

    // A matching quick command runs (only the first) and the draft empties; nothing is sent.
    state.setShowHistory(true);
    chat->setDraft("/s");
    EXPECT_EQ(context.middlePage(), "quickCommands");
    composer.submit();
    EXPECT_EQ(ran, QStringList{"settings"});
    EXPECT_TRUE(chat->draft().isEmpty());
    EXPECT_TRUE(chat->turns().isEmpty());
    EXPECT_FALSE(state.showHistory()); // Return closed the history first

    // "/" alone: nothing matches... here everything matches; a "/" that matches nothing is sent
    // without its slash.
    chat->setDraft("/what's the weather");
    composer.submit();
    ASSERT_EQ(chat->turns().size(), 1);
    EXPECT_EQ(chat->turns().last()->prompt(), "what's the weather");
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));

    // The send button sends the draft as typed, slash included.
    chat->setDraft("/nothing-matches-this");
    composer.sendOrStop();
    EXPECT_EQ(chat->turns().last()->prompt(), "/nothing-matches-this");
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));
}

TEST(ComposerModel, SlashAloneStaysAndTheButtonStops)
{
    PanelFixture fx;
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{HangStep{}});
    auto chat = fx.chatFixture.chat(engine);
    PanelState state;
    PanelServices services = fx.services();
    // Quick commands of which none matches.
    services.quickCommands = [](const QString &draft) -> std::optional<QList<QuickCommand>> {
        return draft.startsWith(u'/') ? std::optional(QList<QuickCommand>{}) : std::nullopt;
    };
    PanelContext context(*chat, state, services);
    ComposerModel &composer = *context.composer();

    chat->setDraft("/");
    composer.submit();
    EXPECT_TRUE(chat->turns().isEmpty());
    EXPECT_EQ(chat->draft(), "/");
    EXPECT_FALSE(composer.completeMention()); // no "@" word: Tab moves focus

    chat->setDraft("  ");
    EXPECT_FALSE(composer.sendEnabled());
    chat->setDraft("run forever");
    composer.submit();
    ASSERT_TRUE(chat->isRunning());
    EXPECT_TRUE(composer.sendEnabled()); // enabled with an empty draft while running
    EXPECT_EQ(composer.sendSymbol(), "stop.fill");
    composer.sendOrStop();
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));

    chat->setAttachments({"/a", "/b", "/a"});
    composer.removeAttachment("/a");
    EXPECT_EQ(chat->attachments(), QStringList{"/b"});
    composer.chooseDepth(1);
    EXPECT_EQ(composer.depthLabel(), "Fast");
    EXPECT_EQ(composer.depthMenu().at(1).toMap().value("checked").toBool(), true);
}

// The depth names Opus and Sonnet only where it picks them; with Codex it changes how long the
// model thinks; a local or OpenAI-compatible model answers with the model it was given, so the
// depth button isn't offered there. Choosing another engine tells the button.
TEST(ComposerModel, TheDepthSaysWhatItChangesForTheEngineThatAnswers)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(nullptr);
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    ComposerModel &composer = *context.composer();
    struct Case {
        EngineSettings::Kind kind;
        bool shown;
        const char *deep;
        const char *fast;
    };
    const Case cases[] = {
        {EngineSettings::Kind::ClaudeCode, true, "Deep: Opus, thinks more", "Fast: Sonnet, answers quicker"},
        {EngineSettings::Kind::Anthropic, true, "Deep: Opus, thinks more", "Fast: Sonnet, answers quicker"},
        {EngineSettings::Kind::Codex, true, "Deep: thinks more", "Fast: answers quicker"},
        {EngineSettings::Kind::Ollama, false, nullptr, nullptr},
        {EngineSettings::Kind::OpenAI, false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        QSignalSpy told(&composer, &ComposerModel::depthChanged);
        fx.engines.setSelected(c.kind);
        if (c.kind != EngineSettings::Kind::ClaudeCode) // the default: no change to tell
            EXPECT_GE(told.size(), 1);
        EXPECT_EQ(composer.depthShown(), c.shown);
        if (!c.shown)
            continue;
        const QVariantList menu = composer.depthMenu();
        ASSERT_EQ(menu.size(), 2);
        EXPECT_EQ(menu.at(0).toMap().value("title").toString(), QString::fromUtf8(c.deep));
        EXPECT_EQ(menu.at(1).toMap().value("title").toString(), QString::fromUtf8(c.fast));
    }
}

TEST(FooterModel, EngineLabelMenuAndPages)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(nullptr);
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    FooterModel &footer = *context.footer();

    // No fixed engine: the selected kind's engine, Claude Code by default.
    EXPECT_EQ(footer.engineLabel(), QStringLiteral("Claude Code \u00B7 Opus"));
    chat->setDepth(Chat::Depth::Fast);
    EXPECT_EQ(footer.engineLabel(), QStringLiteral("Claude Code \u00B7 Sonnet"));
    EXPECT_EQ(footer.engineHelp(), "Which AI answers");

    // Without a settings window the menu is the engines alone; with one, "Engine settings…"
    // follows a separator and opens it at the engines.
    ASSERT_EQ(footer.engineMenu().size(), 6);
    EXPECT_FALSE(footer.settingsAvailable());
    std::optional<QString> settingsTab;
    PanelServices withSettings = fx.services();
    withSettings.openSettings = [&settingsTab](const std::optional<QString> &tab) { settingsTab = tab.value_or(QString()); };
    PanelContext settingsContext(*chat, state, withSettings);
    const QVariantList menu = settingsContext.footer()->engineMenu();
    ASSERT_EQ(menu.size(), 8);
    EXPECT_FALSE(menu.at(6).isValid()); // the separator
    EXPECT_EQ(menu.at(7).toMap().value("title").toString(), QStringLiteral("Engine settings\u2026"));
    QSignalSpy settingsHide(&settingsContext, &PanelContext::hideRequested);
    settingsContext.footer()->chooseMenuItem(7);
    EXPECT_EQ(settingsTab, QStringLiteral("ai"));
    // The panel, which floats above other windows, steps aside for the settings window.
    EXPECT_EQ(settingsHide.size(), 1);
    settingsContext.footer()->openSettings();
    EXPECT_EQ(settingsTab, QString());
    EXPECT_EQ(settingsHide.size(), 2);
    EXPECT_TRUE(menu.at(0).toMap().value("checked").toBool());
    footer.chooseMenuItem(5); // Ollama
    EXPECT_EQ(fx.engines.selected(), EngineSettings::Kind::Ollama);
    EXPECT_TRUE(footer.engineMenu().at(5).toMap().value("checked").toBool());

    footer.toggleHistory();
    footer.toggleAutomations();
    EXPECT_TRUE(state.showAutomations());
    EXPECT_FALSE(state.showHistory());
    footer.toggleAutomations();
    EXPECT_FALSE(state.showAutomations());

    // The big window takes the conversation and the panel hides; where no window took it, the
    // panel stays.
    QSignalSpy hide(&context, &PanelContext::hideRequested);
    footer.openInBigWindow();
    EXPECT_EQ(fx.bigWindowOpenings, 1);
    EXPECT_EQ(hide.count(), 1);
    fx.chatsWindowTakesIt = false;
    footer.openInBigWindow();
    EXPECT_EQ(hide.count(), 1);

    // Ctrl+N keeps the history open; the New chat button closes it. Both hand the keyboard to
    // the composer (it takes focus on every focus tick).
    state.setShowHistory(true);
    const qint64 tick = state.focusTick();
    footer.newChatKey();
    EXPECT_TRUE(state.showHistory());
    EXPECT_EQ(state.focusTick(), tick + 1);
    footer.startNewChat();
    EXPECT_FALSE(state.showHistory());
    EXPECT_EQ(state.focusTick(), tick + 2);
}

// The footer's "couldn't reach" goes as soon as the engine settings are corrected, with the
// panel left open.
TEST(FooterModel, ACorrectedEngineSettingIsCheckedAgain)
{
    LoopbackServer ollama;
    ollama.route("/api/tags", [](const LoopbackServer::Request &) {
        return LoopbackServer::Script::complete(200, R"({"models":[{"name":"standin:1b"}]})");
    });
    PanelFixture fx;
    fx.engines.setOllamaURL("http://127.0.0.1:9"); // nothing listens there
    fx.engines.setOllamaModel("standin:1b");
    auto chat = fx.chatFixture.chat(nullptr);
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    FooterModel &footer = *context.footer();
    footer.chooseEngine(int(EngineSettings::allKinds().indexOf(EngineSettings::Kind::Ollama)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.hasHealth(); }, 20000));
    ASSERT_FALSE(footer.engineReady());

    fx.engines.setOllamaURL(ollama.url().toString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return footer.engineReady(); }, 20000)) << qPrintable(footer.engineHelp());
    EXPECT_EQ(footer.engineLabel(), QStringLiteral("Ollama \u00B7 standin:1b"));
}

TEST(FooterModel, AChatWithItsOwnEngineKeepsShowingIt)
{
    PanelFixture fx;
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{});
    auto chat = fx.chatFixture.chat(engine);
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    context.footer()->chooseMenuItem(1); // Codex
    EXPECT_EQ(context.footer()->engineLabel(), "Scripted");
    ASSERT_TRUE(runUntil([&] { return state.hasHealth(); })); // the fixed engine was checked
    EXPECT_EQ(state.healthSummary(), "ready");
    EXPECT_EQ(fx.engines.selected(), EngineSettings::Kind::Codex);
}

// A chat answered by an engine of its own (the side chat's answers) comes without the root's
// engine settings: the footer shows that engine and offers no engines to choose.
TEST(FooterModel, WithoutEngineSettingsTheChatsOwnEngineShowsAndNothingIsOffered)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelServices services = fx.services();
    services.engines = nullptr;
    PanelContext context(*chat, state, services);
    FooterModel &footer = *context.footer();
    EXPECT_EQ(footer.engineLabel(), "Scripted");
    EXPECT_TRUE(footer.engineMenu().isEmpty());
    footer.chooseMenuItem(1);
    EXPECT_EQ(footer.engineLabel(), "Scripted");
    EXPECT_EQ(fx.engines.selected(), EngineSettings::Kind::ClaudeCode);
}

TEST(TurnModel, ThinkingUndoAllAndTheRowsUnderTheAnswer)
{
    PanelFixture fx;
    const QList<QUuid> &undone = fx.chatFixture.undo.undone;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelContext context(*chat, state, fx.services());

    auto turn = std::make_shared<Turn>("tidy up");
    chat->setTurns({turn});
    TurnModel model;
    model.setContext(&context);
    model.setTurn(turn.get());
    EXPECT_TRUE(model.thinking());
    turn->appendItem(ChatItem::activity("t1", "find_files"));
    EXPECT_FALSE(model.thinking()); // a tool is at work
    turn->items().last().activityState()->setFinished(true);
    EXPECT_TRUE(model.thinking());

    QList<QUuid> ids;
    for (int i = 0; i < 3; ++i) {
        ids << QUuid::createUuid();
        turn->appendItem(ChatItem::make(std::make_shared<DoneState>(Card::Done{"Moved", "x", ids.last(), {}}, nullptr)));
    }
    turn->appendItem(ChatItem::make(std::make_shared<DoneState>(Card::Done{"No undo", "", std::nullopt, {}}, nullptr)));
    turn->appendItem(ChatItem::text("All done."));
    EXPECT_FALSE(model.undoAllShown()); // still running
    turn->setRunning(false);
    EXPECT_FALSE(model.thinking());
    EXPECT_TRUE(model.undoAllShown());
    EXPECT_EQ(model.undoAllLabel(), "Undo all 3 changes from this answer");
    EXPECT_TRUE(model.answerActionsShown());
    EXPECT_FALSE(model.selectionRowShown()); // no selection

    model.undoAll();
    ASSERT_TRUE(runUntil([&] { return undone.size() == 3; }));
    EXPECT_EQ(undone, (QList<QUuid>{ids[2], ids[1], ids[0]})); // newest first
    ASSERT_TRUE(runUntil([&] { return !model.undoAllShown(); }));

    model.copyAnswer();
    EXPECT_EQ(fx.copied, QStringList{"All done."});

    // A later, empty text item hides the actions even though an earlier one has text.
    turn->appendItem(ChatItem::text(""));
    EXPECT_FALSE(model.answerActionsShown());
}

TEST(TurnModel, TheSelectionRowSitsUnderTheLastFinishedTurnOnly)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    auto first = std::make_shared<Turn>("fix");
    first->appendItem(ChatItem::text("Fixed text"));
    first->setRunning(false);
    chat->setTurns({first});
    chat->setSelection(Chat::Selection{"teh text", "Text Editor", "org.gnome.TextEditor", 7});
    TurnModel model;
    model.setContext(&context);
    model.setTurn(first.get());
    EXPECT_TRUE(model.selectionRowShown());
    EXPECT_EQ(model.replaceLabel(), "Replace in Text Editor");
    auto second = std::make_shared<Turn>("again");
    chat->setTurns({first, second});
    EXPECT_FALSE(model.selectionRowShown());
}

TEST(PanelContext, NeedsWebAsksTheSameQuestionAgainWithWebOn)
{
    PanelFixture fx;
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{EngineEvent::text("Sunny."), EngineEvent::finished(std::nullopt)});
    auto chat = fx.chatFixture.chat(engine);
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    auto turn = std::make_shared<Turn>("Weather in Rome?");
    const ChatItem card = ChatItem::make(Card::NeedsWeb{"Today's weather is online."});
    turn->appendItem(card);
    turn->setRunning(false);
    chat->setTurns({turn});
    chat->setAllowWeb(false);

    EXPECT_FALSE(context.askAgainWithWeb(QUuid::createUuid().toString())); // no turn holds it
    EXPECT_FALSE(chat->allowWeb());
    EXPECT_TRUE(context.askAgainWithWeb(card.id.toString()));
    EXPECT_TRUE(chat->allowWeb());
    ASSERT_EQ(chat->turns().size(), 2);
    EXPECT_EQ(chat->turns().last()->prompt(), "Weather in Rome?");
    EXPECT_TRUE(engine->record->requests.last().allowWeb);
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));
}

// The card shows the rows Settings › General shows, in this desktop's words, with a button only
// where something can be asked for, until every row is granted.
TEST(PermissionsModel, ShowsTheSettingsRowsUntilEveryOneIsGranted)
{
    const struct {
        bool screenRow;
        bool canAskScreen;
        QStringList buttons; // the rows' buttons, in order, while nothing is granted
    } cases[] = {
        {false, false, {"Turn On"}},
        {true, false, {"Turn On", ""}}, // the screen can't be asked for: no button that does nothing
        {true, true, {"Turn On", "Allow\u2026"}},
    };
    for (const auto &c : cases) {
        PanelFixture fx;
        auto chat = fx.chatFixture.chat(nullptr);
        bool screen = false;
        int screenAsks = 0;
        PanelServices services = fx.services();
        services.screenCaptureAllowed = nullptr;
        if (c.screenRow)
            services.screenCaptureAllowed = [&screen] { return screen; };
        if (c.canAskScreen)
            services.requestScreenCapture = [&screenAsks] { ++screenAsks; };
        PanelState state;
        PanelContext context(*chat, state, services);
        PermissionsModel &card = *context.permissions();
        EXPECT_TRUE(card.shown());
        EXPECT_EQ(card.rows(), permissionRows({services.accessibility, services.screenCaptureAllowed,
                                               services.requestScreenCapture}));
        QStringList buttons;
        for (const QVariant &row : card.rows()) {
            const QVariantMap map = row.toMap();
            buttons << map.value("action").toString();
            const QString all = map.value("title").toString() + map.value("detail").toString()
                                + map.value("note").toString();
            for (const char *foreign : {"Screen Recording", "System Settings", "Privacy", "restart"})
                EXPECT_FALSE(all.contains(QLatin1String(foreign))) << qPrintable(all);
        }
        EXPECT_EQ(buttons, c.buttons);

        card.allow("accessibility");
        card.allow("screen");
        EXPECT_EQ(fx.accessibility.requests, 1);
        EXPECT_EQ(screenAsks, c.canAskScreen ? 1 : 0);

        // Granted on the desktop: noticed by the next poll, and the card goes.
        screen = true;
        fx.accessibility.isEnabled = true;
        if (c.screenRow) {
            QSignalSpy changed(&card, &PermissionsModel::changed);
            ASSERT_TRUE(changed.wait(5000));
        } else {
            card.refresh();
        }
        EXPECT_FALSE(card.shown());
    }
}

// The card closes for good with its close button; the rows stay in Settings › General.
TEST(PermissionsModel, ClosedItDoesntComeBack)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(nullptr);
    PanelServices services = fx.services();
    PanelState state;
    {
        PanelContext context(*chat, state, services);
        PermissionsModel &card = *context.permissions();
        ASSERT_TRUE(card.shown()) << "nothing granted: the card shows";
        QSignalSpy changed(&card, &PermissionsModel::changed);
        card.dismiss();
        EXPECT_FALSE(card.shown());
        EXPECT_EQ(changed.size(), 1);
    }
    PanelContext again(*chat, state, services);
    EXPECT_FALSE(again.permissions()->shown()) << "a new panel doesn't bring it back";
}

// Stop & Summarize keeps the user's attachments and waits for a running answer instead of
// being dropped.
TEST(MeetingBarModel, StopAndSummarizeKeepsAttachmentsAndWaitsForTheAnswer)
{
    PanelFixture fx;
    auto engine = std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{HangStep{}});
    auto chat = fx.chatFixture.chat(engine);
    FakeMeetingNotes notes;
    notes.heard << MeetingNotesSource::Line{QDateTime::currentDateTime(), "Ana", "Ship Friday"};
    PanelServices services = fx.services();
    services.meetingNotes = &notes;
    PanelState state;
    PanelContext context(*chat, state, services);
    MeetingBarModel &bar = *context.meetingBar();
    EXPECT_TRUE(bar.active());
    EXPECT_EQ(bar.title(), QStringLiteral("Taking notes \u00B7 Standup"));
    EXPECT_EQ(bar.statusLine(), "Ana: Ship Friday");
    EXPECT_EQ(bar.elapsed(bar.started().addSecs(75)), "1:15");
    EXPECT_EQ(MeetingBarModel::elapsedText(3723), "1:02:03");

    chat->send(QStringLiteral("a long answer"));
    ASSERT_TRUE(chat->isRunning());
    chat->setAttachments({"/home/tester/agenda.pdf"});
    bar.stopAndSummarize();
    ASSERT_TRUE(runUntil([&] { return notes.stops == 1; }));
    EXPECT_FALSE(bar.active());
    EXPECT_EQ(chat->attachments(), (QStringList{"/home/tester/agenda.pdf", "/data/meetings/standup.txt"}));
    QTest::qWait(300);
    EXPECT_EQ(chat->turns().size(), 1); // waiting, not dropped
    chat->cancelRun();
    ASSERT_TRUE(runUntil([&] { return chat->turns().size() == 2; }, std::chrono::seconds(5)));
    const QString prompt = engine->record->requests.last().prompt;
    EXPECT_TRUE(prompt.startsWith(MeetingSummary::request("Standup")));
    EXPECT_TRUE(prompt.contains("agenda.pdf"));
    EXPECT_TRUE(prompt.contains("standup.txt"));
    chat->cancelRun();
    ASSERT_TRUE(runUntil([&] { return !chat->isRunning(); }));

    // Without a start time the notes stop and nothing is asked.
    FakeMeetingNotes unstarted;
    unstarted.start.reset();
    (void)MeetingSummary::stopAndSummarize(&unstarted, chat.get());
    ASSERT_TRUE(runUntil([&] { return unstarted.stops == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(chat->turns().size(), 2);
}

// Notes stopped in any way leave a line that says where their file is kept and opens it.
TEST(MeetingBarModel, StoppedNotesSayWhereTheirFileIsAndOpenIt)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    QTemporaryDir folder;
    FakeMeetingNotes notes;
    notes.path = folder.filePath("2026-12-28 Standup.txt");
    PanelServices services = fx.services();
    services.meetingNotes = &notes;
    QStringList opened;
    services.openLink = [&opened](const QString &link) { opened << link; return true; };
    PanelState state;
    PanelContext context(*chat, state, services);
    MeetingBarModel &bar = *context.meetingBar();
    EXPECT_FALSE(bar.hasKept());
    {
        QFile file(notes.path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("You: hello\n");
    }
    // Stopped from elsewhere (the status menu, the tool).
    notes.isActive = false;
    Q_EMIT notes.changed();
    ASSERT_TRUE(bar.hasKept());
    EXPECT_EQ(bar.keptLine(), QStringLiteral("The notes of \u201CStandup\u201D are kept in ") + notes.path);
    bar.openKept();
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile(notes.path).toString()});
    bar.dismissKept();
    EXPECT_FALSE(bar.hasKept());

    // Notes that wrote no file say nothing.
    notes.path = folder.filePath("never written.txt");
    notes.isActive = true;
    Q_EMIT notes.changed();
    notes.isActive = false;
    Q_EMIT notes.changed();
    EXPECT_FALSE(bar.hasKept());
}

TEST(PanelController, FitsTheHeightEscapesAttachesAndFollowsTheFrontApp)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    bool speaking = true;
    int stops = 0;
    QStringList chosen{"/home/tester/a.txt", "/home/tester/b"};
    PanelServices services = fx.services();
    services.speaking = [&speaking] { return speaking; };
    services.stopSpeaking = [&] { ++stops; speaking = false; };
    services.chooseFiles = [&chosen](std::function<void(const QStringList &)> done) { done(chosen); };
    PanelController panel(*chat, services);
    panel.show();
    ASSERT_TRUE(panel.isVisible());
    QQuickWindow *window = panel.window();
    EXPECT_EQ(window->width(), 460);
    ASSERT_TRUE(runUntil([&] { return chat->front() == fx.front; }));

    // A new height keeps the top edge; half a point or less is ignored.
    const QRect before = window->geometry();
    panel.fitHeight(QSizeF(460, before.height() - 0.8)); // rounds up to the same height
    EXPECT_EQ(window->geometry(), before);
    panel.fitHeight(QSizeF(460, 302.4));
    EXPECT_EQ(window->geometry(), QRect(before.topLeft(), QSize(460, 303)));

    // Escape stops speech first, then hides; hidden, a new height only resizes.
    panel.handleEscape();
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(panel.isVisible());
    panel.handleEscape();
    EXPECT_FALSE(panel.isVisible());
    panel.fitHeight(QSizeF(460, 350));
    EXPECT_EQ(window->size(), QSize(460, 350));

    // Attaching twice adds each path once; the panel comes back to the front.
    panel.attach();
    panel.attach();
    EXPECT_EQ(chat->attachments(), chosen);
    EXPECT_TRUE(panel.isVisible());

    // The window's title changed inside the same app: the chat follows; the same window with
    // another file-manager selection does not replace the context.
    fx.front->windowTitle = QStringLiteral("todo.txt — Text Editor");
    panel.refreshFrontApp();
    ASSERT_TRUE(runUntil([&] { return chat->front() && chat->front()->windowTitle == fx.front->windowTitle; }));
    const std::optional<FrontApp> kept = chat->front();
    fx.front->fileManagerSelection = {"/somewhere"};
    panel.refreshFrontApp();
    QCoreApplication::processEvents();
    EXPECT_EQ(chat->front(), kept);
    // This app in front: the context stays on a refresh, and goes on the next opening.
    fx.front.reset();
    panel.refreshFrontApp();
    QCoreApplication::processEvents();
    EXPECT_EQ(chat->front(), kept);
    panel.show();
    ASSERT_TRUE(runUntil([&] { return !chat->front().has_value(); }));
}

TEST(PanelController, AnotherAppComingToTheFrontReachesTheChatOpenOrNot)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    FakeAppActivationWatch activations;
    PanelServices services = fx.services();
    services.activations = &activations;
    PanelController panel(*chat, services);
    ASSERT_FALSE(panel.isVisible());
    EXPECT_FALSE(chat->front().has_value());

    // Hidden: the panel's timer doesn't run, the switch is heard anyway.
    activations.activate();
    ASSERT_TRUE(runUntil([&] { return chat->front() == fx.front; }));

    fx.front = FrontApp{QStringLiteral("Files"), QStringLiteral("org.gnome.Nautilus"), 4343, QStringLiteral("Downloads"), {}, {}};
    activations.activate();
    ASSERT_TRUE(runUntil([&] { return chat->front() == fx.front; }));

    // Without a switch nothing is read while hidden.
    fx.front->windowTitle = QStringLiteral("notes.txt");
    QTest::qWait(2 * PanelController::kFrontRefreshMs);
    EXPECT_NE(chat->front()->windowTitle, fx.front->windowTitle);
}

TEST(PanelController, FliesAtMostTwelveIconsFromRowsThatWereDrawn)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelController panel(*chat, fx.services());
    QSignalSpy flights(&panel, &PanelController::flightStarted);
    QList<FileItem> files;
    for (int i = 0; i < 20; ++i) {
        const QString path = QStringLiteral("/home/tester/flight-%1.bin").arg(i);
        files << FileItem::fromPath(path, 100);
        if (i != 3)
            panel.rowFrames().record(path, QRectF(20, 100 + 10 * i, 28, 28));
    }
    chat->flight()(files); // hidden: no flight
    EXPECT_EQ(flights.count(), 0);
    panel.show();
    chat->flight()(files);
    // Of the first twelve files, the one whose row was never drawn flies no icon.
    ASSERT_EQ(flights.count(), 1);
    EXPECT_EQ(flights.first().first().toInt(), 11);
    chat->flight()(files.mid(4));
    ASSERT_EQ(flights.count(), 2);
    EXPECT_EQ(flights.last().first().toInt(), 12);
    chat->flight()({FileItem::fromPath("/never/drawn", 1)});
    EXPECT_EQ(flights.count(), 2);
}

namespace {

ChatItem doneItem(const QString &title, std::optional<QUuid> undoID)
{
    return ChatItem::make(std::make_shared<DoneState>(Card::Done{title, "x", undoID, {}}, nullptr));
}

} // namespace

TEST(ChangeUndoBar, OffersANewChangeAndUndoesItThroughTheChat)
{
    PanelFixture fx;
    const QList<QUuid> &undone = fx.chatFixture.undo.undone;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    // A change that was in the chat before the bar was made is not offered.
    auto earlier = std::make_shared<Turn>("earlier");
    earlier->appendItem(doneItem("Old change", QUuid::createUuid()));
    chat->setTurns({earlier});
    ChangeUndoBar bar(*chat);
    EXPECT_FALSE(bar.shown());

    auto turn = std::make_shared<Turn>("tidy up");
    chat->setTurns({earlier, turn});
    turn->appendItem(doneItem("Can't be undone", std::nullopt));
    EXPECT_FALSE(bar.shown());
    const QUuid id = QUuid::createUuid();
    turn->appendItem(doneItem("Moved 3 items to the Trash", id));
    ASSERT_TRUE(bar.shown());
    EXPECT_EQ(bar.title(), "Moved 3 items to the Trash");
    // Later items of the same turn don't offer the change again.
    turn->appendItem(ChatItem::text("Done."));
    EXPECT_EQ(bar.title(), "Moved 3 items to the Trash");

    bar.undo();
    ASSERT_TRUE(runUntil([&] { return !bar.shown(); }));
    EXPECT_EQ(undone, QList<QUuid>{id});
    EXPECT_TRUE(turn->items()[1].doneState()->undone());
    bar.undo(); // nothing shown: nothing happens
    EXPECT_EQ(undone.size(), 1);
}

TEST(ChangeUndoBar, EachChangeGetsItsOwnTimeAndANewChatHidesIt)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    ChangeUndoBar bar(*chat, nullptr, std::chrono::milliseconds(400));
    auto turn = std::make_shared<Turn>("go");
    chat->setTurns({turn});
    turn->appendItem(doneItem("First", QUuid::createUuid()));
    QTest::qWait(250);
    turn->appendItem(doneItem("Second", QUuid::createUuid()));
    EXPECT_EQ(bar.title(), "Second");
    QTest::qWait(250); // past the first change's time, not the second's
    EXPECT_TRUE(bar.shown());
    ASSERT_TRUE(runUntil([&] { return !bar.shown(); }));

    turn->appendItem(doneItem("Third", QUuid::createUuid()));
    ASSERT_TRUE(bar.shown());
    chat->setTurns({});
    EXPECT_FALSE(bar.shown());
}

TEST(ChangeUndoBar, AFailedUndoStaysWithItsReasonAndTheCardsUndoHidesIt)
{
    PanelFixture fx;
    bool fail = true;
    fx.chatFixture.undo.undoWith = [&fail](QUuid) -> QCoro::Task<std::expected<int, QString>> {
        return [](bool f) -> QCoro::Task<std::expected<int, QString>> {
            if (f)
                co_return std::unexpected(QStringLiteral("The file is no longer in the Trash."));
            co_return 1;
        }(fail);
    };
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    ChangeUndoBar bar(*chat);
    auto turn = std::make_shared<Turn>("go");
    chat->setTurns({turn});
    turn->appendItem(doneItem("Moved report.pdf to the Trash", QUuid::createUuid()));
    bar.undo();
    ASSERT_TRUE(runUntil([&] { return !bar.busy(); }));
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.error(), "The file is no longer in the Trash.");

    // The card's own Undo puts it back: the bar goes too.
    fail = false;
    chat->putBack(turn->items().last().doneState());
    ASSERT_TRUE(runUntil([&] { return !bar.shown(); }));
}

// A bar under the pointer stays, however long the pointer rests on it; its time starts afresh
// when the pointer leaves.
TEST(ChangeUndoBar, StaysWhileThePointerIsOnIt)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    ChangeUndoBar bar(*chat, nullptr, std::chrono::milliseconds(200));
    auto turn = std::make_shared<Turn>("go");
    chat->setTurns({turn});
    turn->appendItem(doneItem("Moved 1 item to the Trash", QUuid::createUuid()));
    ASSERT_TRUE(bar.shown());
    bar.setHeld(true);
    QTest::qWait(700); // well past its time: a held bar has no timer running
    EXPECT_TRUE(bar.shown());
    // A newer change under the pointer is held as well.
    turn->appendItem(doneItem("Moved 2 items to the Trash", QUuid::createUuid()));
    QTest::qWait(400);
    EXPECT_EQ(bar.title(), "Moved 2 items to the Trash");
    bar.setHeld(false);
    ASSERT_TRUE(runUntil([&] { return !bar.shown(); }));
}

// An installed app is offered among the "/" commands as "App", and its row starts it by its
// desktop id.
TEST(PanelContext, QuickCommandsOfferInstalledApps)
{
    PanelFixture fx;
    QTemporaryDir apps;
    {
        QFile entry(apps.filePath(QStringLiteral("org.example.TextEditor.desktop")));
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Text Editor\nExec=texteditor\n");
    }
    MentionCatalogue mentions{MentionCatalogue::Sources{[&apps] { return QStringList{apps.path()}; }, {}, {}, {}, {}}};
    mentions.refresh();
    ASSERT_TRUE(runUntil([&] { return mentions.hasApplications(); }));
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelServices services = fx.services();
    services.quickCommands = nullptr;
    services.mentions = &mentions;
    QStringList opened;
    services.openLink = [&opened](const QString &link) {
        opened << link;
        return true;
    };
    PanelContext context(*chat, state, services);
    chat->setDraft("/text");
    const QVariantList rows = context.quickCommandRows();
    const auto row = std::find_if(rows.begin(), rows.end(), [](const QVariant &r) {
        return r.toMap().value("title").toString() == QStringLiteral("Open Text Editor");
    });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->toMap().value("subtitle").toString(), QStringLiteral("App"));
    // Drawn with the app's own icon, not the icon of its desktop file.
    EXPECT_EQ(row->toMap().value("app").toString(), QStringLiteral("org.example.TextEditor"));
    EXPECT_TRUE(row->toMap().value("file").toString().isEmpty());
    chat->setDraft("/Text Editor");
    context.composer()->submit();
    EXPECT_EQ(opened, QStringList{QStringLiteral("org.example.TextEditor")});
}

// The panel's own "/" commands, when the build gives none: only what this build can do, each
// doing what it says.
TEST(PanelContext, OwnQuickCommandsDoWhatTheySay)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelServices services = fx.services();
    services.quickCommands = nullptr;
    std::optional<std::optional<QString>> settingsTab;
    services.openSettings = [&settingsTab](const std::optional<QString> &tab) { settingsTab = tab; };
    bool paused = false;
    services.memoryPaused = [&paused] { return paused; };
    services.toggleMemoryPause = [&paused] { paused = !paused; };
    PanelContext context(*chat, state, services);

    auto titles = [&context] {
        QStringList list;
        for (const QVariant &row : context.quickCommandRows())
            list << row.toMap().value("title").toString();
        return list;
    };
    chat->setDraft("/");
    EXPECT_EQ(context.middlePage(), "quickCommands");
    EXPECT_EQ(titles().mid(0, 3), (QStringList{"Empty clipboard", "Pause memory", "Settings"}));
    EXPECT_EQ(context.quickCommandsHeader(), QStringLiteral("Quick commands"));
    // Return runs nothing here, so the first row offers no "↩".
    EXPECT_FALSE(context.returnRunsFirstCommand());

    // "/" and Return runs nothing: the first command empties the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    for (const char *bare : {"/", "/ ", "/\t"}) {
        chat->setDraft(bare);
        context.composer()->submit();
        EXPECT_EQ(chat->draft(), bare);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(chat->turns().isEmpty());

    // A title that holds the words comes before a subtitle that does.
    chat->setDraft("/SETTING");
    EXPECT_EQ(titles(), (QStringList{"Settings", "Empty clipboard"}));
    EXPECT_TRUE(context.returnRunsFirstCommand());
    context.composer()->submit(); // Return runs the first
    EXPECT_EQ(chat->draft(), "");
    ASSERT_TRUE(settingsTab.has_value());
    EXPECT_EQ(*settingsTab, std::nullopt); // the tab shown last

    chat->setDraft("/pause");
    context.runQuickCommand(0);
    EXPECT_TRUE(paused);
    chat->setDraft("/pause");
    ASSERT_EQ(context.quickCommandRows().size(), 1);
    EXPECT_EQ(context.quickCommandRows().first().toMap().value("subtitle").toString(),
              QString::fromUtf8("Paused now \u2014 choose to resume"));

    chat->setTurns({std::make_shared<Turn>("old")});
    chat->setDraft("/new");
    context.composer()->submit();
    EXPECT_TRUE(chat->turns().isEmpty());

    // Nothing matches: Return sends the words to the assistant.
    chat->setDraft("/what is the weather");
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_EQ(context.middlePage(), "quickCommands");
}

TEST(QuickCommands, MatchingFollowsTheQueryAndOffersOnlyWhatExists)
{
    int ran = 0;
    QuickCommandActions all;
    all.emptyClipboard = [&ran] { ++ran; };
    all.openSettings = [&ran] { ++ran; };
    all.newChat = [&ran] { ++ran; };
    all.files = [](const QString &query) {
        QList<QuickCommand> files;
        for (int i = 0; i < 6; ++i)
            files << QuickCommand{QStringLiteral("Open notes %1.txt").arg(i), QStringLiteral("Documents"), "doc", [] {}};
        files.removeIf([&query](const QuickCommand &c) { return !c.title.toLower().contains(query); });
        return files;
    };
    QuickCommandActions none;
    // A dashboard of the life, trips, computer and home pages, with no health or today page.
    QuickCommandActions pages;
    pages.openDashboard = [&ran] { ++ran; };
    pages.dashboardPages = [] { return QStringList{"life", "trips", "mac", "home"}; };
    // Health and the saved workspaces, read afresh each time.
    QuickCommandActions more = all;
    more.files = {};
    more.openHealth = [&ran] { ++ran; };
    QStringList saved{"Research", "Taxes"};
    more.workspaceNames = [&saved] { return saved; };
    QStringList opened;
    more.openWorkspace = [&opened](const QString &name) { opened << name; };
    const struct {
        QString text;
        const QuickCommandActions *actions;
        std::optional<QStringList> titles;
    } cases[] = {
        {"settings", &all, std::nullopt},
        {" /settings", &all, std::nullopt},
        {"", &all, std::nullopt},
        // No words: the fixed commands alone, New chat left for its name.
        {"/", &all, QStringList{"Empty clipboard", "Settings"}},
        {"/ \t", &all, QStringList{"Empty clipboard", "Settings"}},
        {"/notes", &all, QStringList{"Open notes 0.txt", "Open notes 1.txt", "Open notes 2.txt", "Open notes 3.txt",
                                     "Open notes 4.txt", "Open notes 5.txt"}},
        {"/MIVEL", &all, QStringList{"Settings", "New chat"}},
        {"/ new ", &all, QStringList{"New chat"}},
        {"/notes 3", &all, QStringList{"Open notes 3.txt"}},
        {"/nothing like it", &all, QStringList{}},
        {"/", &none, QStringList{}},
        {"/", &more, QStringList{"Empty clipboard", "Settings", "Health"}},
        {"/blood", &more, QStringList{"Health"}},
        {"/workspace", &more, QStringList{"Open workspace Research", "Open workspace Taxes"}},
        // The dashboard is found by the pages it has, never by ones it hasn't.
        {"/trips", &pages, QStringList{"Dashboard"}},
        {"/computer", &pages, QStringList{"Dashboard"}},
        {"/health", &pages, QStringList{}},
        {"/today", &pages, QStringList{}},
        {"/work", &pages, QStringList{}},
    };
    for (const auto &c : cases) {
        const std::optional<QList<QuickCommand>> found = matchingQuickCommands(c.text, *c.actions);
        ASSERT_EQ(found.has_value(), c.titles.has_value()) << qPrintable(c.text);
        if (!found)
            continue;
        QStringList titles;
        for (const QuickCommand &command : *found)
            titles << command.title;
        EXPECT_EQ(titles, *c.titles) << qPrintable(c.text);
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(matchingQuickCommands("/dash", pages)->first().subtitle, QStringLiteral("Life, trips, computer and home"));

    // A workspace saved since shows at once, and its command opens that one.
    saved << "Travel";
    const std::optional<QList<QuickCommand>> travel = matchingQuickCommands("/travel", more);
    ASSERT_TRUE(travel && travel->size() == 1);
    travel->first().run();
    EXPECT_EQ(opened, QStringList{"Travel"});
}

// The list with its header: a bare "/" lists the fixed commands, "/lock" locks, a query that is
// a word of a subtitle lists the command it names first, and no match says what Return does.
TEST(QuickCommands, TheListAndItsHeaderFollowTheWords)
{
    QuickCommandActions actions;
    int locked = 0;
    int flipped = 0;
    actions.toggleDarkMode = [&flipped] { ++flipped; };
    actions.lockScreen = [&locked] { ++locked; };
    actions.emptyClipboard = [] {};
    actions.memoryPaused = [] { return false; };
    actions.toggleMemoryPause = [] {};
    actions.openSettings = [] {};
    actions.openDashboard = [] {};
    actions.dashboardPages = [] { return QStringList{"home", "mac", "trips", "today", "life", "work", "health"}; };
    actions.openHealth = [] {};
    actions.openToday = [] {};
    actions.newChat = [] {};
    actions.modes = [] { return QList<QuickMode>{{"Night", "moon.fill", {"Dark mode on"}, [] {}}}; };
    const struct {
        const char *text;
        QStringList titles;
        const char *header;
    } rows[] = {
        {"/", {"Dark mode on/off", "Lock screen", "Empty clipboard", "Pause memory", "Settings", "Dashboard", "Health",
               "Today"},
         "Quick commands"},
        {"/lock", {"Lock screen"}, "Quick commands"},
        {"/dark", {"Dark mode on/off", "Night mode"}, "Quick commands"},
        {"/SETTING", {"Settings", "Dark mode on/off", "Lock screen", "Empty clipboard"}, "Quick commands"},
        {"/zzqx", {}, "No quick command matches \u2014 press \u21A9 to ask Mivel instead"},
    };
    for (const auto &row : rows) {
        const std::optional<QList<QuickCommand>> found = matchingQuickCommands(QString::fromUtf8(row.text), actions);
        ASSERT_TRUE(found) << row.text;
        QStringList titles;
        for (const QuickCommand &command : *found)
            titles << command.title;
        EXPECT_EQ(titles, row.titles) << row.text;
        EXPECT_EQ(quickCommandsHeader(*found), QString::fromUtf8(row.header)) << row.text;
    }
    const QList<QuickCommand> lock = *matchingQuickCommands("/lock", actions);
    EXPECT_EQ(lock.first().subtitle, QStringLiteral("Setting"));
    EXPECT_EQ(lock.first().symbol, QStringLiteral("lock.fill"));
    lock.first().run();
    EXPECT_EQ(locked, 1);
    const QList<QuickCommand> dark = *matchingQuickCommands("/dark", actions);
    EXPECT_EQ(dark.first().subtitle, QStringLiteral("Setting"));
    EXPECT_EQ(dark.first().symbol, QStringLiteral("circle.lefthalf.filled"));
    dark.first().run();
    EXPECT_EQ(flipped, 1);
    EXPECT_EQ(locked, 1);
    // The dashboard's pages in its own order, whatever order the build lists them in.
    EXPECT_EQ(matchingQuickCommands("/dash", actions)->first().subtitle,
              QStringLiteral("Today, health, work, life, trips, computer and home"));
}

// "/run …" and Return: the run shows in the panel while it goes and how it ended after; the
// news of a run put away, or of an earlier one, changes nothing.
TEST(PanelContext, AnAutomationRunFromThePanelShowsAsItGoes)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelServices services = fx.services();
    services.quickCommands = nullptr;
    QList<QuickRunReport> reports;
    services.quickRoutines = [&reports] {
        return QList<QuickRoutine>{{"Tidy downloads", [&reports](const QuickRunReport &report) { reports << report; }}};
    };
    PanelContext context(*chat, state, services);
    chat->setDraft("/run tidy");
    context.composer()->submit();
    ASSERT_EQ(reports.size(), 1);
    ASSERT_TRUE(bool(reports[0]));
    EXPECT_TRUE(state.hasRun());
    EXPECT_EQ(state.runName(), "Tidy downloads");
    EXPECT_FALSE(state.runFinished());
    reports[0]({true, false, "Moved 3 installers to the Trash."});
    EXPECT_TRUE(state.runFinished());
    EXPECT_FALSE(state.runFailed());
    EXPECT_EQ(state.runText(), "Moved 3 installers to the Trash.");

    chat->setDraft("/run tidy");
    context.composer()->submit();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_FALSE(state.runFinished());
    reports[0]({true, true, "late news of the first run"});
    EXPECT_FALSE(state.runFinished());
    state.dismissRun();
    reports[1]({true, false, "done"});
    EXPECT_FALSE(state.hasRun());
}

TEST(QuickCommands, ModesAndAutomationsComeBetweenTheFixedOnesAndTheWorkspaces)
{
    QStringList ran;
    QuickCommandActions actions;
    actions.openSettings = [&ran] { ran << "settings"; };
    QList<QuickMode> modes{{"Night", "moon.fill", {"Dark mode on", "Volume 20%", "Pause music"}, [&ran] { ran << "night"; }},
                           {"Deep work", "brain", {}, [&ran] { ran << "deep"; }}};
    actions.modes = [&modes] { return modes; };
    actions.routines = [&ran] { return QList<QuickRoutine>{{"Tidy downloads", [&ran](const QuickRunReport &) { ran << "tidy"; }}}; };
    actions.workspaceNames = [] { return QStringList{"Research"}; };
    actions.openWorkspace = [&ran](const QString &) { ran << "workspace"; };

    // "o" is in each of their titles: the modes, then the automations, then the workspaces.
    const auto all = matchingQuickCommands("/o", actions);
    ASSERT_TRUE(all);
    QStringList titles, subtitles;
    for (const QuickCommand &c : *all) {
        titles << c.title;
        subtitles << c.subtitle;
    }
    EXPECT_EQ(titles, (QStringList{"Night mode", "Deep work mode", "Run Tidy downloads", "Open workspace Research"}));
    EXPECT_EQ(subtitles[0], QStringLiteral("Dark mode on \u00B7 Volume 20% \u00B7 Pause music"));
    EXPECT_EQ(all->at(0).symbol, QStringLiteral("moon.fill"));
    EXPECT_EQ(all->at(2).subtitle, QStringLiteral("Automation"));
    EXPECT_EQ(all->at(2).symbol, QStringLiteral("bolt.fill"));
    // The settings come first among the fixed commands, before the modes.
    EXPECT_EQ(matchingQuickCommands("/s", actions)->first().title, QStringLiteral("Settings"));

    // A step's words find the mode; "automation" finds every routine; the first one runs.
    const auto volume = matchingQuickCommands("/volume", actions);
    ASSERT_EQ(volume->size(), 1);
    volume->first().run();
    const auto automation = matchingQuickCommands("/automation", actions);
    ASSERT_EQ(automation->size(), 1);
    automation->first().run();
    EXPECT_EQ(ran, (QStringList{"night", "tidy"}));
    // A mode deleted since is no longer offered: the list is read afresh.
    modes.removeFirst();
    EXPECT_EQ(matchingQuickCommands("/night", actions)->size(), 0);
}

TEST(QuickCommands, WorkspaceNamesComeFromTheFileInItsOrder)
{
    const struct {
        QByteArray json;
        QStringList names;
    } cases[] = {
        {R"([{"name":"Research","windows":[]},{"name":" Taxes "}])", {"Research", "Taxes"}},
        {R"([{"name":""},{"windows":[]},"Research",{"name":7},{"name":"Last"}])", {"Last"}},
        {R"({"name":"not a list"})", {}},
        {"[{\"name\":", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quickWorkspaceNames(c.json), c.names) << c.json.toStdString();
}

// A failed answer offers another engine beside Retry, in Settings › AI; without a settings
// window in the build, only Retry.
TEST(TurnModel, AFailedAnswerOffersAnotherEngine)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    auto turn = std::make_shared<Turn>("hello");
    turn->appendItem(ChatItem::error("Claude Code isn't installed on this computer."));
    turn->setRunning(false);
    chat->setTurns({turn});
    PanelState state;

    PanelContext bare(*chat, state, fx.services());
    TurnModel plain;
    plain.setContext(&bare);
    plain.setTurn(turn.get());
    EXPECT_TRUE(plain.retryShown());
    EXPECT_FALSE(plain.engineChoiceShown());

    PanelServices services = fx.services();
    std::optional<QString> tab;
    services.openSettings = [&tab](const std::optional<QString> &t) { tab = t.value_or("none"); };
    PanelContext context(*chat, state, services);
    QSignalSpy hide(&context, &PanelContext::hideRequested);
    TurnModel model;
    model.setContext(&context);
    model.setTurn(turn.get());
    EXPECT_TRUE(model.retryShown());
    ASSERT_TRUE(model.engineChoiceShown());
    model.chooseEngine();
    EXPECT_EQ(tab, QStringLiteral("ai"));
    EXPECT_EQ(hide.count(), 1);

    // An answer that worked offers neither.
    auto fine = std::make_shared<Turn>("again");
    fine->appendItem(ChatItem::text("Hi."));
    chat->setTurns({turn, fine});
    model.setTurn(fine.get());
    EXPECT_FALSE(model.engineChoiceShown());

    // A saved mode whose step failed asked no engine: Retry, and no other engine to choose.
    auto mode = std::make_shared<Turn>("Focus mode");
    mode->appendItem(ChatItem::error("Couldn't: Volume 20% (no sound server)"));
    mode->setModeRun(ModeTurn{QUuid::createUuid(), QStringLiteral("Focus"), {1}});
    mode->setRunning(false);
    chat->setTurns({turn, fine, mode});
    model.setTurn(mode.get());
    EXPECT_TRUE(model.retryShown());
    EXPECT_FALSE(model.engineChoiceShown());
}

// A paste too long for the field goes with the request as a text file holding all of it; a
// short one is left to the field.
// A paste the disk can't take whole is not attached cut short: nothing is pasted, the user is
// told why, and no part-written file is left for a later paste to attach.
TEST(ComposerModel, ALongPasteTheDiskCantTakeIsNotAttached)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    ComposerModel &composer = *context.composer();
    const QString text(40 * ComposerRules::kLongPaste, u'p');
    {
        mivel::test::FileSizeLimit limit(4096);
        ASSERT_TRUE(composer.takeLongText(text));
    }
    EXPECT_TRUE(chat->attachments().isEmpty()) << "a paste cut short was attached";
    EXPECT_TRUE(composer.pasteProblem().startsWith("Couldn't keep the pasted text in ")) << composer.pasteProblem().toStdString();
    EXPECT_TRUE(composer.pasteProblem().endsWith(". Nothing was pasted.")) << composer.pasteProblem().toStdString();
    const QDir pasted(dataFolder() + QStringLiteral("/Pasted"));
    for (const QString &name : pasted.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(pasted.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.size(), 4096) << name.toStdString() << " is a paste cut short";
    }
}

TEST(ComposerModel, ALongPasteIsAttachedWhole)
{
    PanelFixture fx;
    auto chat = fx.chatFixture.chat(std::make_shared<ScriptedChatEngine>(QList<ScriptStep>{}));
    PanelState state;
    PanelContext context(*chat, state, fx.services());
    ComposerModel &composer = *context.composer();

    EXPECT_FALSE(composer.takeLongText(QString(ComposerRules::kLongPaste, u'a')));
    EXPECT_TRUE(chat->attachments().isEmpty());

    QString text;
    for (int i = 0; text.size() <= 3 * ComposerRules::kLongPaste; ++i)
        text += QStringLiteral("line %1 \u00e9\U0001F600\n").arg(i);
    ASSERT_TRUE(composer.takeLongText(text));
    ASSERT_EQ(chat->attachments().size(), 1);
    EXPECT_TRUE(chat->draft().isEmpty());
    QFile file(chat->attachments().first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), text);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith("Pasted text "));
    EXPECT_TRUE(composer.pasteProblem().isEmpty());

    // A second paste in the same second gets a name of its own.
    ASSERT_TRUE(composer.takeLongText(text + "more"));
    ASSERT_EQ(chat->attachments().size(), 2);
    EXPECT_NE(chat->attachments().at(0), chat->attachments().at(1));
}

namespace mivel {

// The attach dialog lists a folder's folders before its files, and its chosen row is drawn in
// colours that read (text on the highlight at a contrast of 4.5 or more).
TEST(AttachDialog, FoldersComeFirstAndTheChosenRowReads)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char *file : {"a.txt", "b.txt", "Zeta.txt"}) {
        QFile f(folder.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char *sub : {"m-folder", "y-folder"})
        ASSERT_TRUE(QDir(folder.path()).mkdir(QString::fromLatin1(sub)));
    std::unique_ptr<QFileDialog> dialog = AttachDialog::make();
    dialog->setDirectory(folder.path());
    dialog->show();
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    auto names = [list] {
        QStringList out;
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row)
            out << list->model()->index(row, 0, root).data().toString();
        return out;
    };
    const QStringList expected{"m-folder", "y-folder", "a.txt", "b.txt", "Zeta.txt"};
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == expected; }, 5000)) << names().join(", ").toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->isEnabled(); }, 5000));

    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QPalette palette = list->palette();
    const double a = luminance(palette.color(QPalette::Active, QPalette::Highlight));
    const double b = luminance(palette.color(QPalette::Active, QPalette::HighlightedText));
    EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 4.5);
    dialog->close();
}

} // namespace mivel
