// Runs the card views' Qt Quick tests (tests/agent/qml/tst_*.qml) with the Mivel.Agent module
// and the UI kit linked in statically, and gives them `fixtures` to make the chat's state
// objects and to switch the desktop's appearance (a double of the settings portal).
#include "agent/chat/turn.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uikit.h"
#include "ui/uiservices.h"

#include <QDateTime>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Mivel_AgentPlugin)

namespace mivel::test {

// Makes the state objects a chat turn would hold; it keeps them alive for the test.
class CardFixtures : public QObject
{
    Q_OBJECT

public:
    // files: [{"path", "bytes"}]
    Q_INVOKABLE QObject *fileCard(const QString &title, const QString &subtitle, int totalCount,
                                  const QVariantList &files)
    {
        Card::FileList list{title, subtitle, {}, totalCount, 0};
        for (const QVariant &file : files) {
            const QVariantMap f = file.toMap();
            list.items << FileItem::fromPath(f.value(QStringLiteral("path")).toString(),
                                             f.value(QStringLiteral("bytes")).toLongLong(),
                                             QDateTime::currentDateTime().addDays(-1));
        }
        return keep(std::make_shared<FileCardState>(list));
    }
    // Takes the listed paths off a file card into its trashed list, as a trash action does.
    Q_INVOKABLE void trash(QObject *card, const QStringList &paths)
    {
        if (auto *state = qobject_cast<FileCardState *>(card))
            state->moveToTrashed(QSet<QString>(paths.begin(), paths.end()));
    }
    Q_INVOKABLE QObject *confirm(const QString &title, const QString &detail, const QStringList &items,
                                 const QString &label, bool destructive)
    {
        return keep(std::make_shared<ConfirmState>(ConfirmRequest{title, detail, items, label, destructive, false, std::nullopt}));
    }
    // A command's request, as run_command asks it.
    Q_INVOKABLE QObject *confirmCommand(const QString &command, const QStringList &touches)
    {
        ConfirmRequest request{QStringLiteral("Run a command?"), QStringLiteral("Runs in your shell as you"), {command},
                               QStringLiteral("Run"), false, true, std::nullopt};
        request.touches = touches;
        return keep(std::make_shared<ConfirmState>(request));
    }
    Q_INVOKABLE QObject *done(const QString &title, const QString &detail, bool undoable)
    {
        return keep(std::make_shared<DoneState>(
            Card::Done{title, detail, undoable ? std::optional<QUuid>(QUuid::createUuid()) : std::nullopt, {}}, nullptr));
    }
    Q_INVOKABLE void putBack(QObject *done, bool works, const QString &message)
    {
        if (auto *state = qobject_cast<DoneState *>(done)) {
            state->setUndoMessage(message);
            if (works)
                state->setUndone(true);
        }
    }
    Q_INVOKABLE QObject *activity(const QString &tool)
    {
        return keep(std::make_shared<Activity>(QStringLiteral("call-1"), tool));
    }
    Q_INVOKABLE void finish(QObject *activity, bool failed)
    {
        if (auto *state = qobject_cast<Activity *>(activity)) {
            state->setFailed(failed);
            state->setFinished(true);
        }
    }
    // The desktop says it prefers dark (or light).
    Q_INVOKABLE void setDark(bool dark)
    {
        m_appearance.setColorScheme(dark ? AppearanceSettings::ColorScheme::PreferDark
                                         : AppearanceSettings::ColorScheme::PreferLight);
    }
    [[nodiscard]] AppearanceSettings &appearance() { return m_appearance; }

private:
    QObject *keep(std::shared_ptr<QObject> object)
    {
        // Returned from an invokable, a parentless object would otherwise belong to QML's
        // collector, as the chat's state objects never do.
        QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
        m_kept.push_back(object);
        return object.get();
    }
    std::vector<std::shared_ptr<QObject>> m_kept;
    FakeAppearanceSettings m_appearance;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // Light unless a test says otherwise, whatever the machine's desktop prefers.
        m_fixtures.setDark(false);
        UiServices::instance().setAppearance(&m_fixtures.appearance());
        prepareUiKit(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), &m_fixtures);
    }
    void cleanupTestCase() { UiServices::instance().setAppearance(nullptr); }

private:
    CardFixtures m_fixtures;
};

} // namespace mivel::test

QUICK_TEST_MAIN_WITH_SETUP(cardviews, mivel::test::Setup)

#include "cardviews_qmltest.moc"
