// Runs the side chat's Qt Quick tests (tests/agent/sidechat/qml/tst_*.qml) offscreen, isolated
// from the user's files, with `fixtures`: side chats on doubles, a scripted engine the tests
// release, saved chats, voice input, and turns built by hand for the turn view's rules.
#include "support/isolation.h"
#include "sidechatdoubles.h"

#include "agent/chat/turn.h"
#include "agent/sidechat/qml/sidechatdrawermodel.h"
#include "agent/sidechat/qml/sidechatkit.h"
#include "ui/fakeappearancesettings.h"
#include "ui/uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <vector>

namespace mivel::test {

class SideChatFixtures : public QObject
{
    Q_OBJECT

public:
    // A fresh side chat; each answer writes "Working on it", waits for release(), then ends
    // with "Done.".
    Q_INVOKABLE QObject *makeSide()
    {
        auto fixture = std::make_unique<SideChatFixture>();
        fixture->engine->script = {EngineEvent::text(QStringLiteral("Working on it")), GateStep{},
                                   EngineEvent::text(QStringLiteral(" Done.")), EngineEvent::finished(std::nullopt)};
        std::unique_ptr<SideChat> side = fixture->makeSide();
        QQmlEngine::setObjectOwnership(side.get(), QQmlEngine::CppOwnership);
        QObject *made = side.get();
        m_sides.push_back({std::move(fixture), std::move(side)});
        return made;
    }
    // Lets the running answer of that side chat finish.
    Q_INVOKABLE void release(QObject *side)
    {
        if (SideChatFixture *f = fixtureOf(side))
            ++f->engine->gates->opened;
    }
    // Saved chats for its next show(), newest first, updated a minute apart.
    Q_INVOKABLE void setSaved(QObject *side, const QStringList &titles)
    {
        if (SideChatFixture *f = fixtureOf(side)) {
            f->saved.clear();
            for (qsizetype i = 0; i < titles.size(); ++i)
                f->saved << savedChat(titles[i], f->now.addSecs(-60 * (i + 1)));
        }
    }
    Q_INVOKABLE void setVoice(QObject *side, bool on)
    {
        if (SideChatFixture *f = fixtureOf(side))
            f->voice.setOn(on);
    }
    Q_INVOKABLE int adopted(QObject *side)
    {
        SideChatFixture *f = fixtureOf(side);
        return f ? int(f->adopted.size()) : -1;
    }
    // What the engine was last asked: {"prompt", "system"}.
    Q_INVOKABLE QVariantMap lastRequest(QObject *side)
    {
        SideChatFixture *f = fixtureOf(side);
        if (!f || f->engine->requests->isEmpty())
            return {};
        const EngineRequest &r = f->engine->requests->last();
        return {{QStringLiteral("prompt"), r.prompt}, {QStringLiteral("system"), r.systemPrompt}};
    }

    // ---- turns made by hand ----
    Q_INVOKABLE QObject *turn(const QString &prompt, bool running)
    {
        auto turn = std::make_shared<Turn>(prompt);
        turn->setRunning(running);
        QQmlEngine::setObjectOwnership(turn.get(), QQmlEngine::CppOwnership);
        m_turns.push_back(turn);
        return turn.get();
    }
    Q_INVOKABLE QObject *addActivity(QObject *turn, const QString &tool)
    {
        auto *t = qobject_cast<Turn *>(turn);
        if (!t)
            return nullptr;
        const ChatItem item = ChatItem::activity(QStringLiteral("call-%1").arg(t->items().size()), tool);
        t->appendItem(item);
        // The turn owns it: QML must not collect it.
        QQmlEngine::setObjectOwnership(item.activityState(), QQmlEngine::CppOwnership);
        return item.activityState();
    }
    Q_INVOKABLE void addText(QObject *turn, const QString &text)
    {
        if (auto *t = qobject_cast<Turn *>(turn))
            t->appendItem(ChatItem::text(text));
    }
    Q_INVOKABLE void finish(QObject *activity)
    {
        if (auto *a = qobject_cast<Activity *>(activity))
            a->setFinished(true);
    }
    Q_INVOKABLE void setRunning(QObject *turn, bool running)
    {
        if (auto *t = qobject_cast<Turn *>(turn))
            t->setRunning(running);
    }
    // The panel context the answer views need, over a chat of its own.
    Q_INVOKABLE QObject *answerContext() { return m_answerDrawer.answerContext(); }

    void setUp()
    {
        QObject *side = makeSide();
        m_answerDrawer.setSide(side);
    }

private:
    struct Made {
        std::unique_ptr<SideChatFixture> fixture;
        std::unique_ptr<SideChat> side;
    };
    SideChatFixture *fixtureOf(QObject *side)
    {
        for (Made &made : m_sides)
            if (made.side.get() == side)
                return made.fixture.get();
        return nullptr;
    }

    std::vector<Made> m_sides;
    std::vector<std::shared_ptr<Turn>> m_turns;
    SideChatDrawerModel m_answerDrawer;
};

class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        prepareSideChat(*engine);
        m_fixtures.setUp();
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), &m_fixtures);
    }

private:
    SideChatFixtures m_fixtures;
};

} // namespace mivel::test

int main(int argc, char **argv)
{
    // Before Qt reads them: a private HOME and XDG folders, so no test touches the user's files.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/mivel-qmltest-XXXXXX"));
    if (!root.isValid())
        return 1;
    mivel::test::isolateFromUserFiles(root.path());

    QApplication app(argc, argv);
    mivel::FakeAppearanceSettings appearance;
    appearance.setColorScheme(mivel::AppearanceSettings::ColorScheme::PreferDark);
    mivel::UiServices::instance().setAppearance(&appearance);
    mivel::test::Setup setup;
    const int result = quick_test_main_with_setup(argc, argv, "sidechat", nullptr, &setup);
    mivel::UiServices::instance().setAppearance(nullptr);
    return result;
}

#include "sidechatviews_qmltest.moc"
