// The chats window at the largest library the archive keeps: 300 ordinary and 50 automation
// ("⚡") chats, plus 500 that are pinned or filed (never pruned), each of four turns.
//
// - OpenWindow: from nothing to the first frame drawn: the archive read from disk, the library
//   file read, the window's chat, models and views made and the window drawn (offscreen, with
//   the app's software renderer). Target: under 200 ms.
// - SearchKeystroke: one key typed into the search field, as the sidebar rebuilds its rows
//   from the library's sections (filter, sort, group) over all 850 chats. Target: under 10 ms.
//   The search text of every chat is folded once, in small batches while the window is idle
//   after it opens; the counter "first_ms" is the first keystroke after that.
#include "benchmain.h"
#include "privatehome.h"
#include "agent/chat/chatlibrary.h"
#include "agent/chats/chatsmodel.h"
#include "agent/chats/chatssidebarmodel.h"
#include "agent/chats/chatswindow.h"
#include "panelfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

using namespace mivel;
using namespace mivel::test;

namespace mivel::test {
void setProcessRoot(const QString &root);
}

namespace {

constexpr int kOrdinary = 300;
constexpr int kLightning = 50;
constexpr int kKept = 500;

const QStringList kWords = {"budget", "review", "garden", "flight", "Café", "invoice", "kernel", "poem", "deadline",
                            "mortgage", "holiday", "sprint", "recipe", "backup", "printer", "lecture"};

QString words(int seed, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << kWords.at((seed * 7 + i * 13) % kWords.size());
    return out.join(u' ');
}

// A data folder with the library at its largest; made once.
QString libraryFolder()
{
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/mivel-chats-bench-data");
        QDir(path).removeRecursively();
        ChatArchive archive(path);
        ChatLibraryData library;
        for (int f = 0; f < 10; ++f)
            library.folders << ChatFolder{QUuid::createUuid(), QStringLiteral("Folder %1").arg(f),
                                          ChatLibraryFile::folderColor(f), QDateTime::currentDateTimeUtc()};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int total = kOrdinary + kLightning + kKept;
        for (int i = 0; i < total; ++i) {
            SavedChat chat;
            chat.id = QUuid::createUuid();
            chat.title = (i >= kOrdinary && i < kOrdinary + kLightning ? QString::fromUtf8("\u26a1 ") : QString())
                         + QStringLiteral("Chat %1 about ").arg(i) + words(i, 4);
            chat.created = now.addSecs(-i * 5400 - 600);
            chat.updated = now.addSecs(-i * 5400);
            for (int t = 0; t < 4; ++t) {
                SavedChat::SavedTurn turn;
                turn.prompt = QStringLiteral("Question %1: ").arg(t) + words(i + t, 12);
                turn.items << SavedChat::SavedItem{SavedChat::SavedItem::Text{
                    QStringLiteral("## Answer\n\n") + words(i * 3 + t, 120) + QStringLiteral("\n\n```\ncode\n```\n")}};
                turn.items << SavedChat::SavedItem{SavedChat::SavedItem::Note{
                    QStringLiteral("checkmark.circle"), QStringLiteral("Saved"), words(t, 3)}};
                chat.turns << turn;
            }
            const QByteArray bytes = *SavedChat::encode(chat);
            QFile file(archive.fileFor(chat.id));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            if (i >= kOrdinary + kLightning) {
                if (i % 2)
                    library.pinned << chat.id;
                else
                    library.placement[chat.id.toString(QUuid::WithoutBraces).toUpper()] =
                        library.folders.at(i % 10).id;
            }
        }
        (void)ChatLibraryFile::save(archive.libraryPath(), library);
        return path;
    }();
    return folder;
}

struct Window {
    PanelFixture fixture;
    ChatArchive archive{libraryFolder()};
    ChatLibrary library{archive};
    ChatsWindow window;

    static ChatsWindowServices services(PanelFixture &fixture)
    {
        ChatsWindowServices s{fixture.chatFixture.ports()};
        s.journal = &fixture.chatFixture.journal;
        s.panel = fixture.services();
        return s;
    }
    Window()
        : window(library, services(fixture))
    {
    }
};

void waitForFrame(QQuickWindow *window)
{
    bool drawn = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { drawn = true; });
    QElapsedTimer limit;
    limit.start();
    while (!drawn && limit.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void OpenWindow(benchmark::State &state)
{
    libraryFolder();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto w = std::make_unique<Window>();
        w->window.show();
        if (!w->window.window()) {
            state.SkipWithError("the window wasn't made");
            return;
        }
        waitForFrame(w->window.window());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["chats"] = double(w->library.chats().size());
        state.counters["rows"] = double(w->window.sidebar().rowCount());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same with the archive already read, as in the app once a chat has been saved (every save
// lists the archive to prune it) or the panel's history has been opened; "library_ms" is the
// library file and the archive's list, "window_ms" the window to its first frame.
void OpenWindowArchiveRead(benchmark::State &state)
{
    libraryFolder();
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<PanelFixture>();
        auto archive = std::make_unique<ChatArchive>(libraryFolder());
        (void)archive->loadAll();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto library = std::make_unique<ChatLibrary>(*archive);
        const double libraryMs = double(timer.nsecsElapsed()) / 1e6;
        auto window = std::make_unique<ChatsWindow>(*library, Window::services(*fixture));
        const double madeMs = double(timer.nsecsElapsed()) / 1e6 - libraryMs;
        window->show();
        waitForFrame(window->window());
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["library_ms"] = libraryMs;
        state.counters["controller_ms"] = madeMs;
        state.counters["window_ms"] = double(timer.nsecsElapsed()) / 1e6 - libraryMs;
        state.PauseTiming();
        window.reset();
        library.reset();
        archive.reset();
        fixture.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenWindowArchiveRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SearchKeystroke(benchmark::State &state)
{
    Window w;
    const QString typed = QStringLiteral("budget revi");
    ChatsModel &model = *w.window.model();
    // The window has been open a moment: the idle batches have made the search texts.
    w.library.prepareSearch();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QElapsedTimer first;
    first.start();
    model.setQuery(typed.left(1));
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    int key = 1;
    for (auto _ : state) {
        // Type the phrase, then clear it, over and over.
        key = key % typed.size() + 1;
        model.setQuery(typed.left(key));
    }
    state.counters["rows"] = double(w.window.sidebar().rowCount());
}
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const QString home = mivel::bench::usePrivateHome("chats");
    mivel::test::setProcessRoot(home);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    const int result = mivel::bench::runBenchmarks(argc, argv);
    QDir(libraryFolder()).removeRecursively();
    return result;
}
