// Runs the chat's item view (the panel's, which the side chat draws with too) with the memory
// cards registered as the app registers them, in Qt Quick Test (tst_chatcards.qml). `fixtures`
// puts memory cards into a real chat the way a tool's card arrives, and records what the cards
// hand to the desktop.
#include "agent/chat/reopen.h"
#include "agent/qml/cardactions.h"
#include "agent/qml/cardviews.h"
#include "cardopenerdouble.h"
#include "memory/insights/memorychatcards.h"
#include "memory/insights/memorycardsqml.h"
#include "panelfixture.h"
#include "support/isolation.h"
#include "ui/uikit.h"

#include <QApplication>
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <memory>

namespace mivel::test {

void setProcessRoot(const QString &root);

// The memory's recorded sessions: session 7 was a page in a web browser.
class SessionsDouble final : public SessionSource
{
public:
    QFuture<std::optional<RecordedSession>> session(qint64 id) override
    {
        if (id != 7)
            return QtFuture::makeReadyFuture(std::optional<RecordedSession>());
        return QtFuture::makeReadyFuture(std::optional<RecordedSession>(
            RecordedSession{QStringLiteral("org.example.Browser"), std::nullopt, QStringLiteral("https://docs.example/7")}));
    }
};

class ChatCardFixtures : public QObject
{
    Q_OBJECT

public:
    ChatCardFixtures()
    {
        CardActions::setOpener(&m_opener);
        CardActions::setSessionSource(&m_sessions);
    }
    ~ChatCardFixtures() override
    {
        CardActions::setSessionSource(nullptr);
        CardActions::setOpener(nullptr);
    }

    // The panel's context over a chat on a scripted engine, made once.
    Q_INVOKABLE QObject *context()
    {
        if (!m_context) {
            m_panel = std::make_unique<PanelFixture>();
            m_chat = m_panel->chatFixture.chat(std::make_shared<ScriptedChatEngine>(
                QList<ScriptStep>{EngineEvent::text(QStringLiteral("Sure.")), EngineEvent::finished(std::nullopt)}));
            m_context = std::make_unique<PanelContext>(*m_chat, m_state, m_panel->services());
            QQmlEngine::setObjectOwnership(m_context.get(), QQmlEngine::CppOwnership);
        }
        return m_context.get();
    }

    // A memory-search card in a new turn of the chat; what the turn's items model gives the
    // item view: {kind, itemId, value}. hits: [{title, app, desktopId, snippet, kind, url,
    // document, sessionID}]
    Q_INVOKABLE QVariantMap memoryHits(const QString &query, const QVariantList &hits)
    {
        MemoryHitsCard card{query, {}};
        for (const QVariant &entry : hits) {
            const QVariantMap h = entry.toMap();
            MemoryHitsCard::Hit hit;
            hit.app = h.value(QStringLiteral("app")).toString();
            hit.title = h.value(QStringLiteral("title")).toString();
            hit.desktopId = h.value(QStringLiteral("bundleID")).toString();
            hit.kind = h.value(QStringLiteral("kind"), QStringLiteral("screen")).toString();
            hit.at = QDateTime::currentDateTime().addSecs(-600);
            hit.snippet = h.value(QStringLiteral("snippet")).toString();
            if (h.contains(QStringLiteral("url")))
                hit.url = h.value(QStringLiteral("url")).toString();
            if (h.contains(QStringLiteral("document"))) // "~/…" is in the test's home folder
                hit.document = h.value(QStringLiteral("document")).toString().replace(
                    QRegularExpression(QStringLiteral("^~")), QDir::homePath());
            if (h.contains(QStringLiteral("sessionID")))
                hit.sessionID = h.value(QStringLiteral("sessionID")).toLongLong();
            card.hits << hit;
        }
        return itemOfNewTurn(areaItem(memorycards::card(card)));
    }

    // A timeline card of one block per active time (seconds), each with its own address.
    Q_INVOKABLE QVariantMap timeline(const QString &title, const QVariantList &actives)
    {
        TimelineCard card{title, QStringLiteral("Today"), {}};
        const QDateTime start = QDateTime::currentDateTime().addSecs(-36000);
        int i = 0;
        for (const QVariant &active : actives) {
            TimelineCard::Block block;
            block.app = QStringLiteral("App %1").arg(i);
            block.desktopId = QStringLiteral("org.example.App%1").arg(i);
            block.url = QStringLiteral("https://example.org/%1").arg(i);
            block.start = start.addSecs(i * 900);
            block.active = active.toDouble();
            block.end = block.start.addSecs(qint64(block.active));
            card.blocks << block;
            ++i;
        }
        return itemOfNewTurn(areaItem(memorycards::card(card)));
    }

    // The memory cards as the composition root registers them, or none, or a broken view.
    Q_INVOKABLE void registerMemoryCards() { registerMemoryCardViews(); }
    Q_INVOKABLE void unregisterAll()
    {
        CardViews::unregisterView(QStringLiteral("memoryHits"));
        CardViews::unregisterView(QStringLiteral("timeline"));
    }
    Q_INVOKABLE void registerView(const QString &kind, const QString &url) { CardViews::registerView(kind, QUrl(url)); }
    // The memory's hits card with an engine setup that counts its runs.
    Q_INVOKABLE void registerCountingSetups()
    {
        m_setups = 0;
        CardViews::registerView(QStringLiteral("memoryHits"),
                                QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Memory/MemoryHitsCard.qml")),
                                [this](QQmlEngine &engine) {
                                    prepareMemoryCards(engine);
                                    ++m_setups;
                                });
    }
    Q_INVOKABLE int setupRuns() const { return m_setups; }

    // What the cards handed to the desktop: "url:…", "app:…".
    Q_INVOKABLE QStringList opened() const { return m_opener.all(); }
    Q_INVOKABLE void clearOpened() { m_opener = RecordingOpener(); }

private:
    // The card as the turn's context adds it: the memory's kind, payload and note.
    static ChatItem areaItem(const Card &card) { return ChatItem::make(std::get<Card::Area>(card.value)); }

    QVariantMap itemOfNewTurn(const ChatItem &item)
    {
        context();
        auto turn = std::make_shared<Turn>(QStringLiteral("What did I see?"));
        turn->appendItem(item);
        turn->setRunning(false);
        QList<TurnPtr> turns = m_chat->turns();
        turns << turn;
        m_chat->setTurns(turns);
        QAbstractItemModel *items = turn->itemModel();
        QVariantMap map;
        const QHash<int, QByteArray> roles = items->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it)
            map.insert(QString::fromLatin1(it.value()), items->data(items->index(0, 0), it.key()));
        return map;
    }

    RecordingOpener m_opener;
    SessionsDouble m_sessions;
    std::unique_ptr<PanelFixture> m_panel;
    std::unique_ptr<Chat> m_chat;
    PanelState m_state;
    std::unique_ptr<PanelContext> m_context;
    int m_setups = 0;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { m_fixtures = std::make_unique<ChatCardFixtures>(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // As the panel readies its engine; the memory cards' own setup comes with their
        // registration.
        prepareUiKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), m_fixtures.get());
    }
    void cleanupTestCase() { m_fixtures.reset(); }

private:
    std::unique_ptr<ChatCardFixtures> m_fixtures;
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    // Before Qt reads them: a private HOME and XDG folders, so no test touches the user's files.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-chatcards-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());
    mivel::test::setProcessRoot(root.path());

    QApplication app(argc, argv);
    mivel::test::Setup setup;
    return quick_test_main_with_setup(argc, argv, "chatcards", nullptr, &setup);
}

#include "chatcardsmain.moc"
