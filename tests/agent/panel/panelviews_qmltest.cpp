// Runs the panel views' Qt Quick tests (tests/agent/panel/qml/tst_*.qml) with the panel, card
// and UI kit modules linked in, and gives them `fixtures`, which makes a panel context over a
// real chat (a scripted engine that answers at once) with doubles for the desktop.
#include "agent/chat/activitylog.h"
#include "agent/chat/donestate.h"
#include "agent/panel/meetingnotessource.h"
#include "agent/panel/qml/fronticonprovider.h"
#include "panelfixture.h"
#include "ui/uikit.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace mivel::test {

void setProcessRoot(const QString &root);

// The tests never touch the user's own files: HOME and the XDG folders point into a private
// folder before Qt or the app read them (this runs before main).
const struct PrivateFolders {
    PrivateFolders()
    {
        static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-panel-views-XXXXXX"));
        const QByteArray r = root.path().toLocal8Bit();
        for (const char *sub : {"/home", "/data", "/config", "/cache", "/runtime", "/tmp"})
            QDir().mkpath(root.path() + QLatin1String(sub));
        QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setProcessRoot(root.path());
        setenv("HOME", (r + "/home").constData(), 1);
        setenv("XDG_DATA_HOME", (r + "/data").constData(), 1);
        setenv("XDG_CONFIG_HOME", (r + "/config").constData(), 1);
        setenv("XDG_CACHE_HOME", (r + "/cache").constData(), 1);
        setenv("XDG_RUNTIME_DIR", (r + "/runtime").constData(), 1);
    }
} privateFolders;

class FakeNotes final : public MeetingNotesSource
{
public:
    bool active() const override { return on; }
    QString title() const override { return QStringLiteral("Standup"); }
    std::optional<QDateTime> started() const override { return QDateTime::currentDateTime().addSecs(-30); }
    QList<Line> lines() const override { return {}; }
    std::optional<QString> problem() const override { return std::nullopt; }
    std::optional<QString> transcriptPath() const override { return QStringLiteral("/tmp/standup.txt"); }
    QCoro::Task<void> stop() override
    {
        on = false;
        Q_EMIT changed();
        co_return;
    }
    void setOn(bool value)
    {
        on = value;
        Q_EMIT changed();
    }
    bool on = false;
};

// What the voice strip and the microphone button read of the voice area's dictation; the test
// sets its state and sees what the views asked of it.
class FakeDictation final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool listening MEMBER listening NOTIFY changed)
    Q_PROPERTY(QString problem MEMBER problem NOTIFY changed)
    Q_PROPERTY(bool canOpenSettings MEMBER canOpenSettings NOTIFY changed)
    Q_PROPERTY(float level MEMBER level NOTIFY changed)
    Q_PROPERTY(bool speaking MEMBER speaking NOTIFY changed)
    Q_PROPERTY(QString strip MEMBER strip NOTIFY changed)
    Q_PROPERTY(QString overVoice MEMBER overVoice NOTIFY changed)
    Q_PROPERTY(QVariantList barHeights MEMBER barHeights NOTIFY changed)
    Q_PROPERTY(bool voiceEnabled MEMBER voiceEnabled NOTIFY changed)
    Q_PROPERTY(QString micSymbol MEMBER micSymbol NOTIFY changed)
    Q_PROPERTY(QString micHelp MEMBER micHelp NOTIFY changed)
    Q_PROPERTY(int toggles MEMBER toggles NOTIFY changed)
    Q_PROPERTY(int dismissals MEMBER dismissals NOTIFY changed)
    Q_PROPERTY(int stops MEMBER stops NOTIFY changed)
    Q_PROPERTY(QObject *toggledChat MEMBER toggledChat NOTIFY changed)
public:
    Q_INVOKABLE void toggle(QObject *chat)
    {
        ++toggles;
        toggledChat = chat;
        Q_EMIT changed();
    }
    Q_INVOKABLE void dismissProblem()
    {
        ++dismissals;
        problem.clear();
        strip.clear();
        Q_EMIT changed();
    }
    Q_INVOKABLE void openSettings() {}
    Q_INVOKABLE void stopSpeaking()
    {
        ++stops;
        Q_EMIT changed();
    }
    bool listening = false;
    QString problem;
    bool canOpenSettings = false;
    float level = 0;
    bool speaking = false;
    QString strip;
    QString overVoice;
    QVariantList barHeights{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    bool voiceEnabled = true;
    QString micSymbol = QStringLiteral("mic");
    QString micHelp = QStringLiteral("Talk instead of typing");
    int toggles = 0;
    int dismissals = 0;
    int stops = 0;
    QObject *toggledChat = nullptr;
Q_SIGNALS:
    void changed();
};

// One panel's worth of doubles; the QML tests ask for a fresh one per test.
class ViewFixtures : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(QStringList ranCommands READ ranCommands CONSTANT)

public:
    // A new panel context; `answer` is what the engine says to any request. Its quick commands
    // are a "Settings" double, or with `quickCommands` false none that ever matches, or with
    // `ownCommands` the panel's own. With `everyPlace` every footer button shows, the menu
    // button of a panel that is the app's window among them. `engineLabel` names the engine and its
    // first model as the footer shows them ("Ollama · qwen2.5:7b"); empty keeps "Scripted".
    Q_INVOKABLE QObject *context(const QString &answer = QStringLiteral("Sure."), bool quickCommands = true,
                                 bool ownCommands = false, bool voice = false, bool everyPlace = false,
                                 const QString &engineLabel = {})
    {
        // The previous panel stays alive: views of the last test may still look at it.
        if (m_context)
            m_retired.push_back({std::move(m_fixture), std::move(m_notes), std::move(m_state), std::move(m_chat),
                                 std::move(m_context)});
        m_fixture = std::make_unique<PanelFixture>();
        m_fixture->front.reset();
        auto engine = std::make_shared<ScriptedChatEngine>(
            QList<ScriptStep>{EngineEvent::text(answer), EngineEvent::finished(std::nullopt)});
        if (!engineLabel.isEmpty()) {
            const QStringList parts = engineLabel.split(QStringLiteral(" \u00B7 "));
            engine->shownName = parts.value(0);
            if (parts.size() > 1)
                engine->shownModels = {EngineModel{parts[1], parts[1]}};
        }
        m_chat = m_fixture->chatFixture.chat(engine);
        m_state = std::make_unique<PanelState>();
        m_notes = std::make_unique<FakeNotes>();
        PanelServices services = m_fixture->services();
        services.copyText = [this](const QString &text) {
            m_copied << text;
            Q_EMIT copiedChanged();
        };
        services.meetingNotes = m_notes.get();
        m_dictations.push_back(std::make_unique<FakeDictation>());
        // Handed to the views by dictation(): the test keeps it, not the views' garbage collector.
        QQmlEngine::setObjectOwnership(m_dictations.back().get(), QQmlEngine::CppOwnership);
        if (voice)
            services.dictation = m_dictations.back().get();
        services.activityLog = std::make_shared<ActivityLog>(m_folder.file(QStringLiteral("activity.json")));
        if (everyPlace) {
            services.automationsPage = QUrl(QStringLiteral("qrc:/automations.qml"));
            services.openToday = [] {};
            services.openDashboard = [] {};
            services.openSettings = [](const std::optional<QString> &) {};
            services.showAppMenu = [] {};
            m_state->setStandalone(true);
        }
        if (quickCommands)
            services.quickCommands = [this](const QString &draft) -> std::optional<QList<QuickCommand>> {
            if (!draft.startsWith(u'/'))
                return std::nullopt;
            // A file whose name is longer than the panel is wide.
            if (draft == QLatin1String("/quarterly"))
                return QList<QuickCommand>{{QStringLiteral("Open quarterly-report-for-the-board-with-every-appendix-and-"
                                                           "the-final-numbers-as-agreed.pdf"),
                                            QStringLiteral("~/Documents/Work/Reports/2026"), QStringLiteral("doc"),
                                            [this] { m_ran << QStringLiteral("report"); }}};
            if (!QStringLiteral("settings").contains(draft.mid(1).trimmed().toLower()))
                return QList<QuickCommand>{};
            return QList<QuickCommand>{{QStringLiteral("Settings"), QStringLiteral("Open Mivel's settings"),
                                        QStringLiteral("gearshape"), [this] { m_ran << QStringLiteral("settings"); }}};
        };
        else if (!ownCommands)
            services.quickCommands = [](const QString &draft) -> std::optional<QList<QuickCommand>> {
                return draft.startsWith(u'/') ? std::optional(QList<QuickCommand>{}) : std::nullopt;
            };
        m_context = std::make_unique<PanelContext>(*m_chat, *m_state, services);
        QQmlEngine::setObjectOwnership(m_context.get(), QQmlEngine::CppOwnership);
        m_copied.clear();
        m_ran.clear();
        return m_context.get();
    }

    Q_INVOKABLE void setFront(const QString &name, const QString &document, const QString &title)
    {
        FrontApp app{name, QStringLiteral("org.example.App"), 99,
                     title.isEmpty() ? std::nullopt : std::optional<QString>(title),
                     document.isEmpty() ? std::nullopt : std::optional<QString>(document), {}};
        m_chat->setFront(app);
    }
    Q_INVOKABLE void clearFront() { m_chat->setFront(std::nullopt); }
    // How the automation run the panel shows ended, in its own words.
    Q_INVOKABLE void endRun(const QString &text) { m_state->setRunNews(m_state->runTicket(), true, false, text); }
    Q_INVOKABLE void setSelection(const QString &text, const QString &app)
    {
        m_chat->setSelection(Chat::Selection{text, app, QStringLiteral("org.example.App"), 7});
    }
    // A turn that has finished (or still runs) with one text item.
    Q_INVOKABLE void addTurn(const QString &prompt, const QString &answer, bool running)
    {
        auto turn = std::make_shared<Turn>(prompt);
        turn->appendItem(ChatItem::text(answer));
        turn->setRunning(running);
        QList<TurnPtr> turns = m_chat->turns();
        turns << turn;
        m_chat->setTurns(turns);
    }
    // A finished turn whose answer ends in a confirmation that waits for the user; the state of
    // the confirmation, for the test to look at.
    Q_INVOKABLE QObject *addConfirmTurn(const QString &prompt, const QString &title, const QString &detail,
                                        const QStringList &items, const QString &confirmLabel)
    {
        auto turn = std::make_shared<Turn>(prompt);
        turn->appendItem(ChatItem::text(QStringLiteral("Before I do that:")));
        ConfirmRequest request;
        request.title = title;
        request.detail = detail;
        request.items = items;
        request.confirmLabel = confirmLabel;
        turn->appendItem(ChatItem::confirm(request));
        turn->setRunning(true);
        QList<TurnPtr> turns = m_chat->turns();
        turns << turn;
        m_chat->setTurns(turns);
        QObject *state = turn->items().last().stateObject();
        QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
        return state;
    }
    // A finished turn that failed with `message` (as an engine's failure reads).
    Q_INVOKABLE void addFailedTurn(const QString &prompt, const QString &message)
    {
        auto turn = std::make_shared<Turn>(prompt);
        turn->appendItem(ChatItem::error(message));
        turn->setRunning(false);
        QList<TurnPtr> turns = m_chat->turns();
        turns << turn;
        m_chat->setTurns(turns);
    }
    // A finished turn whose answer made a change that can be undone (the undo bar offers it).
    Q_INVOKABLE void addChangeTurn(const QString &prompt, const QString &title)
    {
        auto turn = std::make_shared<Turn>(prompt);
        turn->setRunning(false);
        QList<TurnPtr> turns = m_chat->turns();
        turns << turn;
        m_chat->setTurns(turns);
        turn->appendItem(ChatItem::make(
            std::make_shared<DoneState>(Card::Done{title, QStringLiteral("moved to Trash"), QUuid::createUuid(), {}}, nullptr)));
    }
    Q_INVOKABLE void setClipboard(const QString &text) { QGuiApplication::clipboard()->setText(text); }
    // A text of `length` UTF-16 units, in lines.
    Q_INVOKABLE QString longText(int length) const
    {
        QString text;
        while (text.size() < length)
            text += QStringLiteral("A line of a long paste.\n");
        return text.left(length);
    }
    // A turn of the chat for a view; the chat keeps owning it.
    Q_INVOKABLE QObject *turnAt(int index)
    {
        Turn *turn = m_chat->turns().value(index).get();
        QQmlEngine::setObjectOwnership(turn, QQmlEngine::CppOwnership);
        return turn;
    }
    Q_INVOKABLE void setHealth(bool ready, const QString &summary, const QString &fix)
    {
        m_state->setHealth(EngineHealth{ready, summary, fix.isEmpty() ? std::nullopt : std::optional<QString>(fix)});
    }
    Q_INVOKABLE void setMeeting(bool on) { m_notes->setOn(on); }
    // The dictation of the newest context made with `voice`.
    Q_INVOKABLE QObject *dictation() const { return m_dictations.empty() ? nullptr : m_dictations.back().get(); }
    Q_INVOKABLE void grantPermissions(bool granted)
    {
        m_fixture->accessibility.isEnabled = granted;
        m_context->permissions()->refresh();
    }

    [[nodiscard]] QStringList copied() const { return m_copied; }
    [[nodiscard]] QStringList ranCommands() const { return m_ran; }

Q_SIGNALS:
    void copiedChanged();

private:
    // Destroyed in reverse: the context first, the doubles last.
    struct Retired {
        std::unique_ptr<PanelFixture> fixture;
        std::unique_ptr<FakeNotes> notes;
        std::unique_ptr<PanelState> state;
        std::unique_ptr<Chat> chat;
        std::unique_ptr<PanelContext> context;
    };

    TempFolder m_folder;
    // Made before and so gone after every panel, retired or not, that reads one.
    std::vector<std::unique_ptr<FakeDictation>> m_dictations; // kept: views of earlier tests may read them
    std::vector<Retired> m_retired;
    std::unique_ptr<PanelFixture> m_fixture;
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<PanelState> m_state;
    std::unique_ptr<FakeNotes> m_notes;
    std::unique_ptr<PanelContext> m_context;
    QStringList m_copied;
    QStringList m_ran;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareUiKit(*engine);
        engine->addImageProvider(QLatin1String(FrontIconProvider::kName), new FrontIconProvider);
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), &m_fixtures);
    }

private:
    ViewFixtures m_fixtures;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(panelviews, mivel::test::Setup)

#include "panelviews_qmltest.moc"
