// The menu-bar panel drawn offscreen with Qt Quick's software renderer, as the app draws it:
//
// - StreamedAnswerFrame: a 20 KB Markdown answer (prose, lists, code blocks) streamed in
//   20-character pieces, twice, each time into a new turn; every piece is timed with the frame
//   that shows it (the piece applied to the answer's rows, then the window's next frame:
//   polished, laid out and repainted where it changed, as the render loop does). Target: every
//   frame under 16 ms. Counters over every frame of both runs (the first run also draws the
//   first code card of the process): the mean, longest, 95th and 99th percentile frame; and the
//   mean of the first and of the last tenth of the latest run (work that followed the answer's
//   length would show there).
// - TypingWithMentions: keystrokes in the composer while an "@" word is typed, with 500
//   applications among the mention candidates; each iteration types "@application" after
//   "Open ", every key timed with the frame that shows it (key 0 is the "@", key 1 the letter
//   that opens the picker). Target: under 5 ms a keystroke. ComposerKeystrokeModel is the same keystroke without
//   drawing (the draft, the mention search, the send button and quick-command state).
// - HugePaste: Ctrl+V of a 10 MB text into the composer, timed with the frame that shows it (the
//   text kept in a file and attached, the chip drawn). Target: under 200 ms, and the main thread
//   free again at once (the field never holds the text).
// - HugeRequestFrame: a turn whose request is 10 MB of text drawn in the thread. Target: under
//   200 ms (the bubble shows its start).
// MIVEL_BENCH_FRAMES=1 lists the slow frames and keys on standard error, with where their time
// went.
#include "benchmain.h"
#include "privatehome.h"
#include "agent/chat/mentionsmodel.h"
#include "agent/chat/turn.h"
#include "agent/panel/qml/composermodel.h"
#include "panelfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace mivel;
using namespace mivel::test;

namespace mivel::test {
void setProcessRoot(const QString &root);
}

namespace {

constexpr int kDelta = 20;
constexpr int kAnswerBytes = 20 * 1024;

QString markdownAnswer()
{
    QString text;
    int section = 0;
    while (text.size() < kAnswerBytes) {
        ++section;
        text += QStringLiteral("## Part %1\n\nThis part explains **what to do** with the files in `~/Downloads`, "
                               "step by step, and why it matters for [the disk](https://example.org/%1).\n\n")
                    .arg(section);
        for (int i = 0; i < 4; ++i)
            text += QStringLiteral("- Item %1: keep *the newest* copy and move the rest to the Trash.\n").arg(i);
        text += QStringLiteral("\n> Sizes are what the files take on disk.\n\n```bash\n# check first\n"
                               "$ du -sh <folder>  # each one's size\nls -la ~/Downloads\n```\n\n");
    }
    return text.left(kAnswerBytes);
}

// Lays out and draws the window's next frame now: what the render loop does when the frame is
// due (polish, layout, scene sync, the software renderer's repaint of what changed).
void drawFrame(QQuickWindow *window)
{
    window->update();
    QEvent due(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &due);
}

struct Panel {
    PanelFixture fx;
    std::unique_ptr<Chat> chat;
    std::unique_ptr<PanelController> controller;

    // `adjust` changes the fixture's services before the panel is made.
    explicit Panel(const std::function<void(PanelServices &)> &adjust = {})
        : chat(fx.chatFixture.chat(nullptr))
    {
        fx.accessibility.isEnabled = true;
        PanelServices services = fx.services();
        if (adjust)
            adjust(services);
        controller = std::make_unique<PanelController>(*chat, std::move(services));
        controller->show();
        QCoreApplication::processEvents();
        drawFrame(controller->window());
    }
};

// With MIVEL_BENCH_FRAMES, where a frame's time went: polishing (layouts), synchronising the
// scene graph, rendering. (A frame the window drew while a key was delivered counts as the
// key's: its phases read 0.)
struct FramePhases {
    const bool on = qEnvironmentVariableIsSet("MIVEL_BENCH_FRAMES");
    const QElapsedTimer *clock = nullptr;
    qint64 start = 0, synchronising = 0, synchronised = 0, rendered = 0;

    explicit FramePhases(QQuickWindow *window)
    {
        if (!on)
            return;
        auto at = [this](qint64 &when) { return [this, &when] { when = clock ? clock->nsecsElapsed() : 0; }; };
        QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, at(synchronising), Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, at(synchronised), Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterRendering, window, at(rendered), Qt::DirectConnection);
    }
    void mark(const QElapsedTimer &c)
    {
        clock = &c;
        start = c.nsecsElapsed();
        synchronising = synchronised = rendered = start;
    }
    [[nodiscard]] double polish() const { return double(synchronising - start) / 1e6; }
    [[nodiscard]] double sync() const { return double(synchronised - synchronising) / 1e6; }
    [[nodiscard]] double render() const { return double(rendered - synchronised) / 1e6; }
};

void StreamedAnswerFrame(benchmark::State &state)
{
    Panel panel;
    FramePhases phases(panel.controller->window());
    const QString answer = markdownAnswer();
    std::vector<double> frames; // of the latest run
    std::vector<double> all;    // of every run: the first run's first frames count too
    frames.reserve(answer.size() / kDelta + 1);
    size_t run = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        auto turn = std::make_shared<Turn>(QStringLiteral("Tidy my Downloads"));
        turn->appendItem(ChatItem::text(QString()));
        TextBlock *block = turn->items().last().textBlock();
        panel.chat->setTurns({turn});
        QCoreApplication::processEvents();
        drawFrame(panel.controller->window());
        frames.clear();
        state.ResumeTiming();
        for (qsizetype at = 0; at < answer.size(); at += kDelta) {
            clock.start();
            block->append(QStringView(answer).mid(at, kDelta));
            const qint64 applied = clock.nsecsElapsed();
            phases.mark(clock);
            drawFrame(panel.controller->window());
            frames.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (phases.on && frames.back() > 7)
                std::fprintf(stderr, "run %zu frame %zu: %.1f ms: %.1f applying the piece, %.1f polish, %.1f sync, "
                             "%.1f render\n", run, frames.size() - 1,
                             frames.back(), double(applied) / 1e6, phases.polish(), phases.sync(), phases.render());
        }
        all.insert(all.end(), frames.begin(), frames.end());
        ++run;
    }
    const size_t tenth = std::max<size_t>(1, frames.size() / 10);
    auto mean = [](auto from, auto to) { return std::accumulate(from, to, 0.0) / double(std::max<ptrdiff_t>(1, to - from)); };
    // The mean, the longest and the percentiles over every frame of every run; the tenths of
    // the latest run.
    state.counters["frame_ms_mean"] = mean(all.begin(), all.end());
    state.counters["frame_ms_max"] = *std::max_element(all.begin(), all.end());
    state.counters["first_tenth_ms"] = mean(frames.begin(), frames.begin() + tenth);
    state.counters["last_tenth_ms"] = mean(frames.end() - tenth, frames.end());
    state.counters["frames"] = double(all.size());
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    state.counters["frame_ms_p95"] = sorted[sorted.size() * 95 / 100];
    state.counters["frame_ms_p99"] = sorted[sorted.size() * 99 / 100];
    // Which frame of its run was the longest.
    state.counters["slowest_at"] = double(size_t(std::max_element(all.begin(), all.end()) - all.begin()) % frames.size());
}
BENCHMARK(StreamedAnswerFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

// 500 installed applications, as desktop files.
QString applicationsFolder(QTemporaryDir &dir)
{
    for (int i = 0; i < 500; ++i) {
        QFile file(dir.filePath(QStringLiteral("org.example.App%1.desktop").arg(i, 3, 10, QChar(u'0'))));
        if (!file.open(QIODevice::WriteOnly))
            break;
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Application %1 %2\nExec=true\n")
                       .arg(i, 3, 10, QChar(u'0'))
                       .arg(i % 2 ? QStringLiteral("Editor") : QStringLiteral("Player"))
                       .toUtf8());
    }
    return dir.path();
}

struct MentionPanel {
    QTemporaryDir apps;
    MentionCatalogue catalogue;
    std::unique_ptr<Panel> panel;

    MentionPanel()
        : catalogue(MentionCatalogue::Sources{[this] { return QStringList{applicationsFolder(apps)}; }, {}, {}, {}, {}})
    {
        catalogue.refresh();
        QElapsedTimer wait;
        wait.start();
        while (!catalogue.hasApplications() && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        panel = std::make_unique<Panel>([this](PanelServices &services) { services.mentions = &catalogue; });
    }
};

const char *const kTyping = "@application";

void TypingWithMentions(benchmark::State &state)
{
    MentionPanel setup;
    if (setup.catalogue.index().size() < 500) {
        state.SkipWithError("the 500 applications weren't read");
        return;
    }
    QQuickWindow *window = setup.panel->controller->window();
    auto *field = window->property("root").value<QQuickItem *>()->findChild<QQuickItem *>(QStringLiteral("field"));
    if (!field) {
        state.SkipWithError("no composer field");
        return;
    }
    FramePhases phases(window);
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window, 2000);
    field->forceActiveFocus();
    std::vector<double> keys;
    QElapsedTimer clock;
    for (auto _ : state) {
        state.PauseTiming();
        setup.panel->chat->setDraft(QStringLiteral("Open "));
        drawFrame(window);
        state.ResumeTiming();
        for (const char *c = kTyping; *c; ++c) {
            clock.start();
            QTest::keyClick(window, *c);
            const qint64 typed = clock.nsecsElapsed();
            phases.mark(clock);
            drawFrame(window);
            keys.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (phases.on && keys.back() > 2)
                std::fprintf(stderr, "key %zu (\"%c\" of round %zu): %.1f ms: %.1f the key, %.1f polish, %.1f sync, %.1f render\n",
                             keys.size() - 1, *c, (keys.size() - 1) / std::strlen(kTyping), keys.back(),
                             double(typed) / 1e6, phases.polish(), phases.sync(), phases.render());
        }
        state.PauseTiming();
        if (setup.panel->chat->draft() != QStringLiteral("Open ") + QLatin1String(kTyping)) {
            state.SkipWithError(qPrintable(QStringLiteral("the keys didn't reach the composer: ") + setup.panel->chat->draft()));
            return;
        }
        state.ResumeTiming();
    }
    state.counters["key_ms_mean"] = std::accumulate(keys.begin(), keys.end(), 0.0) / double(keys.size());
    state.counters["key_ms_max"] = *std::max_element(keys.begin(), keys.end());
    std::vector<double> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    state.counters["key_ms_p95"] = sorted[sorted.size() * 95 / 100];
    // Which key of the word was slowest (0 is the "@" that opens the picker).
    state.counters["slowest_key"] = double((std::max_element(keys.begin(), keys.end()) - keys.begin())
                                           % qsizetype(std::strlen(kTyping)));
    state.counters["candidates"] = double(setup.catalogue.index().size());
    state.counters["shown"] = double(setup.panel->controller->context().composer()->mentions()->count());
}
BENCHMARK(TypingWithMentions)->Unit(benchmark::kMillisecond)->Iterations(20);

void ComposerKeystrokeModel(benchmark::State &state)
{
    MentionPanel setup;
    Chat &chat = *setup.panel->chat;
    const QString typed = QString::fromLatin1(kTyping);
    qsizetype at = 0;
    for (auto _ : state) {
        if (at == typed.size()) {
            state.PauseTiming();
            chat.setDraft(QStringLiteral("Open "));
            at = 0;
            state.ResumeTiming();
        }
        chat.setDraft(chat.draft() + typed[at++]);
        benchmark::DoNotOptimize(setup.panel->controller->context().composer()->mentions()->count());
    }
}
BENCHMARK(ComposerKeystrokeModel)->Unit(benchmark::kMicrosecond);

void HugePaste(benchmark::State &state)
{
    Panel setup;
    QQuickWindow *window = setup.controller->window();
    auto *field = window->property("root").value<QQuickItem *>()->findChild<QQuickItem *>(QStringLiteral("field"));
    if (!field) {
        state.SkipWithError("no composer field");
        return;
    }
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window, 2000);
    field->forceActiveFocus();
    const QString huge(10 * 1024 * 1024, u'x');
    QGuiApplication::clipboard()->setText(huge);
    for (auto _ : state) {
        state.PauseTiming();
        setup.chat->setAttachments({});
        setup.chat->setDraft(QString());
        drawFrame(window);
        state.ResumeTiming();
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        drawFrame(window);
        state.PauseTiming();
        if (setup.chat->attachments().size() != 1 || !setup.chat->draft().isEmpty()) {
            state.SkipWithError("the paste wasn't attached");
            return;
        }
        for (const QString &path : setup.chat->attachments())
            QFile::remove(path);
        state.ResumeTiming();
    }
    state.counters["pasted_mb"] = double(huge.size()) / (1024 * 1024);
}
BENCHMARK(HugePaste)->Unit(benchmark::kMillisecond)->Iterations(5);

void HugeRequestFrame(benchmark::State &state)
{
    Panel setup;
    QQuickWindow *window = setup.controller->window();
    const QString huge(10 * 1024 * 1024, u'x');
    for (auto _ : state) {
        state.PauseTiming();
        setup.chat->setTurns({});
        drawFrame(window);
        auto turn = std::make_shared<Turn>(huge);
        turn->appendItem(ChatItem::text(QStringLiteral("Done.")));
        state.ResumeTiming();
        setup.chat->setTurns({turn});
        drawFrame(window);
    }
}
BENCHMARK(HugeRequestFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    // Drawn offscreen, with the app's renderer, in a private home: nothing of the user's is read.
    const QString home = mivel::bench::usePrivateHome("panel");
    mivel::test::setProcessRoot(home);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    return mivel::bench::runBenchmarks(argc, argv);
}
