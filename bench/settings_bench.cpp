// The settings window's first opening: every page built with its state (500 saved chats
// counted, 200 remembered facts, the memory's figures, the engines' keys read), the window
// shown and its first frame drawn. Target: under 300 ms. Drawn offscreen with the app's
// software renderer, in a private home.
#include "benchmain.h"
#include "privatehome.h"
#include "agent/chat/savedchat.h"
#include "agent/engines/enginesettings.h"
#include "app/settingsstore.h"
#include "app/undojournal.h"
#include "mcp/aiconnections.h"
#include "mcp/facts.h"
#include "memory/memorysettings.h"
#include "platform/memorysecretstore.h"
#include "platform/trashdouble.h"
#include "settings/aiconnectionssection.h"
#include "settings/enginesection.h"
#include "settings/generalsettings.h"
#include "settings/loginitem.h"
#include "settings/memorytab.h"
#include "settings/settingswindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mivel;

namespace {

QCoro::Task<std::optional<MemoryStats>> figures()
{
    const MemoryStats stats{12'000, 1'000'000, 4'000, 9'000, 2'000'000'000, QDateTime::currentDateTime().addDays(-90)};
    co_return stats;
}

struct Home {
    QString folder = QDir::homePath();
    SettingsStore settings{folder + "/config", "bench"};
    ChatArchive archive{folder + "/data"};
    TrashDouble trash{folder + "/trash"};
    UndoJournal journal{folder + "/undo.json"};
    LoginItem login{folder + "/autostart", "mivel"};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    EngineSettings engines{settings, secrets};
    MemorySettings memory{settings};
    Facts facts{folder + "/facts.json"};
    AIConnections connections{settings};

    Home()
    {
        for (int i = 0; i < 500; ++i) {
            SavedChat c;
            c.id = QUuid::createUuid();
            c.title = QStringLiteral("Chat %1").arg(i);
            c.created = QDateTime::currentDateTimeUtc().addSecs(-3600 - i);
            c.updated = c.created.addSecs(30);
            c.turns = {SavedChat::SavedTurn{c.title, {SavedChat::SavedItem{SavedChat::SavedItem::Text{"an answer"}}},
                                            std::nullopt}};
            (void)archive.save(c);
        }
        QList<Fact> list;
        for (int i = 0; i < 200; ++i)
            list << Fact{QUuid::createUuid(), QStringLiteral("Fact number %1 about the user").arg(i),
                         QDateTime::currentDateTimeUtc()};
        facts.locked([&](Facts::Held &held) { (void)held.save(list); });
    }

    QVariantMap pages(QObject *owner)
    {
        QVariantMap models;
        models.insert("general", QVariant::fromValue<QObject *>(new GeneralSettings(
                                     {.settings = &settings, .loginItem = &login, .chats = &archive, .trash = &trash,
                                      .journal = &journal},
                                     owner)));
        models.insert("engines", QVariant::fromValue<QObject *>(new EngineSection(engines, owner)));
        models.insert("aiConnections",
                      QVariant::fromValue<QObject *>(new AIConnectionsSection(settings, connections, {}, owner)));
        MemoryTab::Services m;
        m.settings = &memory;
        m.facts = &facts;
        m.stats = [] { return figures(); };
        models.insert("memory", QVariant::fromValue<QObject *>(new MemoryTab(m, owner)));
        return models;
    }
};

void FirstOpening(benchmark::State &state)
{
    static Home home;
    for (auto _ : state) {
        SettingsWindow window([](QObject *owner) { return home.pages(owner); }, {});
        QElapsedTimer timer;
        timer.start();
        window.showSettingsWindow(SettingsTab::General);
        if (!window.window()) {
            state.SkipWithError(window.problem().toUtf8().constData());
            return;
        }
        QSignalSpy drawn(window.window(), &QQuickWindow::frameSwapped);
        if (drawn.isEmpty())
            drawn.wait(2000);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        window.window()->close();
    }
}
BENCHMARK(FirstOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A later opening: nothing is built again.
void LaterOpening(benchmark::State &state)
{
    static Home home;
    SettingsWindow window([](QObject *owner) { return home.pages(owner); }, {});
    window.showSettingsWindow();
    for (auto _ : state) {
        window.window()->close();
        window.showSettingsWindow(SettingsTab::Memory);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(LaterOpening)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    (void)mivel::bench::usePrivateHome("settings");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
