// Runs the mention picker's and the history's Qt Quick tests (tests/agent/toolviews/tst_*.qml)
// with Mivel.Agent and the UI kit linked in statically. `fixtures` gives them a chat, a mention
// picker over desktop files and documents in a private folder, and history models over saved
// chats and actions the tests describe. HOME and the XDG folders point into a private folder
// before Qt starts, so nothing the views do reaches the user's own files.
#include "support/isolation.h"
#include "agent/chat/activitylog.h"
#include "agent/chat/chat.h"
#include "agent/chat/historymodel.h"
#include "agent/chat/mentionscatalogue.h"
#include "agent/chat/mentionsmodel.h"
#include "agent/chat/runregistry.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "ui/uikit.h"
#include "chatdoubles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(Mivel_AgentPlugin)

namespace mivel::test {
namespace {

QCoro::Task<std::optional<QList<MentionSession>>> recentSessions(QList<MentionSession> sessions, QDateTime, QDateTime)
{
    co_return sessions;
}

QCoro::Task<std::expected<int, QString>> undoEntry(UndoJournal *journal, int *count, QUuid id)
{
    ++*count;
    journal->markUndone(id);
    co_return 1;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

class ToolViewFixtures : public QObject
{
    Q_OBJECT

public:
    ToolViewFixtures()
    {
        m_doubles.environment.testRun = true;
        m_doubles.undo.undoWith = [this](QUuid id) { return undoEntry(&m_journal, &m_undos, id); };
        m_chat = std::make_unique<Chat>(nullptr, m_journal, QStringLiteral("/run/mcp.sock"), m_doubles.ports());

        const QString apps = m_folder.filePath(QStringLiteral("apps"));
        for (const auto &[id, name] : {std::pair{"code", "Visual Studio Code"}, std::pair{"vim", "Vim"},
                                       std::pair{"calculator", "Calculator"}})
            writeFile(apps + QStringLiteral("/%1.desktop").arg(QLatin1String(id)),
                      QByteArray("[Desktop Entry]\nType=Application\nExec=true\nName=") + name + "\n");
        m_document = m_folder.filePath(QStringLiteral("Work/Reports/vim-review.txt"));
        writeFile(m_document, "notes");
        const QDateTime now = QDateTime::currentDateTime();
        const QList<MentionSession> sessions{{m_document, now.addSecs(-900), now.addSecs(-600)}};
        m_catalogue = std::make_unique<MentionCatalogue>(MentionCatalogue::Sources{
            [apps] { return QStringList{apps}; },
            [sessions](QDateTime from, QDateTime to) { return recentSessions(sessions, from, to); },
            {},
            {},
            QStringLiteral("en_US")});
        m_mentions = std::make_unique<MentionPickerModel>(m_chat.get(), m_catalogue.get());
    }

    Q_INVOKABLE QObject *chat() { return kept(m_chat.get()); }
    Q_INVOKABLE QObject *mentions() { return kept(m_mentions.get()); }
    Q_INVOKABLE QString document() const { return m_document; }
    // The candidates have been read (the applications, and the documents since the last "@").
    Q_INVOKABLE bool mentionsReady() const
    {
        return m_catalogue->hasApplications() && !m_catalogue->isReadingDocuments();
    }
    Q_INVOKABLE void resetChat() { m_chat->reset(false); }
    Q_INVOKABLE int panelTurns() const { return m_chat->turnCount(); }
    Q_INVOKABLE QString panelChatId() const { return m_chat->chatID().toString(QUuid::WithoutBraces); }
    Q_INVOKABLE int undos() const { return m_undos; }

    // chats: [{"title", "answer", "turns"}] newest first; actions: [{"title", "tool", "undoable", "ok"}] oldest first.
    Q_INVOKABLE QObject *history(const QVariantList &chats, const QVariantList &actions)
    {
        m_stored.clear();
        for (const QVariant &value : chats) {
            const QVariantMap c = value.toMap();
            SavedChat saved;
            saved.id = QUuid::createUuid();
            saved.title = c.value(QStringLiteral("title")).toString();
            saved.created = QDateTime::currentDateTime().addSecs(-7200);
            saved.updated = saved.created.addSecs(60);
            for (int i = 0; i < c.value(QStringLiteral("turns"), 1).toInt(); ++i)
                saved.turns << SavedChat::SavedTurn{
                    QStringLiteral("question %1").arg(i),
                    {SavedChat::SavedItem{SavedChat::SavedItem::Text{c.value(QStringLiteral("answer")).toString()}}},
                    std::nullopt};
            m_stored << saved;
        }
        auto log = std::make_shared<ActivityLog>(std::nullopt);
        for (const QVariant &value : actions) {
            const QVariantMap a = value.toMap();
            QList<QUuid> undoIDs;
            if (a.value(QStringLiteral("undoable")).toBool())
                undoIDs << m_journal.recordMoves(QStringLiteral("Moved 1 item to the Trash"),
                                                 {UndoJournal::Move{QStringLiteral("/a"), QStringLiteral("/b"), std::nullopt}});
            log->add(ActivityEntry{QUuid::createUuid(), QDateTime::currentDateTime(),
                                   a.value(QStringLiteral("tool"), QStringLiteral("write_file")).toString(),
                                   a.value(QStringLiteral("title")).toString(), QStringLiteral("what it did"),
                                   QStringLiteral("Chat"), a.value(QStringLiteral("ok"), true).toBool(), undoIDs});
        }
        HistoryServices historyServices;
        historyServices.loadChats = [this] { return m_stored; };
        historyServices.deleteChat = [this](const SavedChat &saved, UndoJournal &journal) -> std::expected<QUuid, QString> {
            m_stored.removeIf([&saved](const SavedChat &chat) { return chat.id == saved.id; });
            return journal.recordMoves(QStringLiteral("Deleted chat"),
                                       {UndoJournal::Move{QStringLiteral("/c"), QStringLiteral("/t"), std::nullopt}});
        };
        m_history = std::make_unique<HistoryModel>(m_chat.get(), log, historyServices);
        return kept(m_history.get());
    }

private:
    // Returned from an invokable, a parentless object would otherwise belong to QML's collector.
    static QObject *kept(QObject *object)
    {
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        return object;
    }

    QTemporaryDir m_folder;
    test::ChatDoubles m_doubles;
    UndoJournal m_journal{std::nullopt};
    std::unique_ptr<Chat> m_chat;
    QString m_document;
    std::unique_ptr<MentionCatalogue> m_catalogue;
    std::unique_ptr<MentionPickerModel> m_mentions;
    QList<SavedChat> m_stored;
    std::unique_ptr<HistoryModel> m_history;
    int m_undos = 0;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareUiKit(*engine);
        m_fixtures = std::make_unique<ToolViewFixtures>();
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), m_fixtures.get());
    }
    // While the application still runs.
    void cleanupTestCase() { m_fixtures.reset(); }

private:
    std::unique_ptr<ToolViewFixtures> m_fixtures;
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    // Before Qt reads any of these: a private root for HOME and the XDG folders.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-toolviews-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());
    mivel::test::Setup setup;
    return quick_test_main_with_setup(argc, argv, "toolviews", nullptr, &setup);
}

#include "toolviews_qmltest.moc"
