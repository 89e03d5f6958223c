// The dashboard window with the real health page, made by the health area itself (its model,
// drops, insights and body cards over the area's own stores), among stand-in pages for the other
// sections, under Qt Quick's software renderer (run it under Xvfb). The store holds 400 days of
// the 39 daily kinds from three sources, 2,000 workouts, 200 tests in each of 30 reports and five
// years of meals (healthpagedata.h).
//
// The application times every event it delivers (ProbedApplication::notify), so a frame here is
// the main thread's own processor time for the window's update request or exposure (polish,
// sync, render and flush); other work on a busy machine doesn't count in it. Openings and
// switches are wall time.
//
// - FirstOpen: a fresh window shown on the health page until the first frame with the stat row's
//   numbers (the process's first opening also reads the model for the first time). Target: under
//   400 ms each (counters cold_ms, worst_ms, main_cpu_ms).
// - SwitchFromFar: the window on the home page, the health page not built, then "Dashboard…" at
//   health (show(Health)): until the first frame that shows the stat row's numbers inside the
//   window. Target: under 150 ms (worst_ms; build_ms, the frame that builds the page).
// - StepToAndFrom: Ctrl+Left from the work page onto the health page and Ctrl+Right back: what
//   the key's press and its release each wait for (the work from the input's first event to the
//   end of the first frame after it; the longer of the two counts), and every other frame of the
//   glide. Target: p95 under 16 ms, none over 33 ms (p95_ms, max_ms; glide_p95_ms, glide_max_ms).
// - PartSwitch: a click on the page's tabs (Today, Sleep & heart, Body & habits, Food, Training,
//   Blood work, round and round): the longer wait of its press and its release, and every other
//   frame of the next 400 ms. Same targets.
//   Both measure each step once the parts the pages make between frames are made (the health
//   page's hidden parts after its first showing): a slice of that work run meanwhile would count
//   in the key's or the click's own.
// - ScrollBloodWork: the wheel turned notch by notch down the blood work (200 marker rows):
//   what each notch waits for, and every other frame of the scroll. Same targets.
// - Hover/<what>: the pointer moved across the recovery and strain chart, down the blood work's
//   marker rows, and over the vitals grid (the three story cards and every measure tile): each
//   move's work with its frame. Same targets.
// - InsightsRefresh: the insights' refresh over 120 days while the page shows them: the main
//   thread's share (every event but the window's frames, from the call until its results are
//   applied). Target: under 4 ms (main_ms; frame_max_ms for the frames meanwhile).
// - Import500MB: a 500 MB health export (export.xml, generated) imported through the page's
//   drops while the pointer moves over the chart every 30 ms: every frame and every event on the
//   main thread until the import's result shows and the page has read the store again. Target:
//   none over 33 ms (frame_max_ms, longest_event_ms; import_s, frames).
#include "benchmain.h"
#include "healthexportfile.h"
#include "healthpagedata.h"
#include "privatehome.h"

#include "app/settingsstore.h"
#include "dashboard/dashboardwindow.h"
#include "food/mealstore.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthstore.h"
#include "healthui/healthdrops.h"
#include "healthui/healthmodel.h"
#include "platform/memorysecretstore.h"
#include "shell/healtharea.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace mivel;

namespace {

constexpr double kOpenTargetMs = 400;
constexpr double kSwitchTargetMs = 150;
constexpr double kFrameP95TargetMs = 16;
constexpr double kFrameMaxTargetMs = 33;
constexpr double kRefreshShareTargetMs = 4;
constexpr qint64 kExportBytes = 500LL * 1000 * 1000;

// --- what the main thread spends, event by event ---

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

struct Probe {
    bool on = false;
    QQuickWindow *window = nullptr;
    std::vector<qint64> frames; // ns per frame of `window`
    qint64 otherNs = 0;         // every outermost event that isn't one of its frames
    qint64 longestNs = 0;       // the longest outermost event of any kind
    int depth = 0;
    // Every outermost event in order: its work, and whether a frame of `window` was drawn in it.
    struct Outer {
        qint64 ns;
        bool frame;
    };
    std::vector<Outer> outer;
    bool framed = false;

    void reset()
    {
        frames.clear();
        outer.clear();
        otherNs = longestNs = 0;
    }
};

Probe g_probe;

class ProbedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!g_probe.on)
            return QApplication::notify(receiver, event);
        // A frame is often delivered inside another event (the update timer's), so frames are
        // timed at any depth; the other events and the longest one only count the outermost.
        const QEvent::Type type = event->type();
        const bool frame = receiver == g_probe.window && (type == QEvent::UpdateRequest || type == QEvent::Expose);
        const bool outermost = g_probe.depth == 0;
        if (outermost)
            g_probe.framed = false;
        ++g_probe.depth;
        const qint64 start = threadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        const qint64 ns = threadCpuNs() - start;
        --g_probe.depth;
        if (frame) {
            g_probe.frames.push_back(ns);
            g_probe.framed = true;
        }
        if (outermost) {
            g_probe.outer.push_back({ns, g_probe.framed});
            g_probe.longestNs = std::max(g_probe.longestNs, ns);
            if (!frame)
                g_probe.otherNs += ns;
        }
        return done;
    }
};

// What the user of a key or a click waits for, input by input: the main thread's work from the
// input's first event to the end of the first frame after it. `marks` are where each input's
// events begin among the probe's outermost events (a press, then its release); an input whose
// work drew no frame before the next one began is waited for with the next one's. `others` are
// the frames (with their events) that closed no input: a glide or a fade after it.
struct InputWaits {
    std::vector<double> waits; // ms, one per input that had its frame
    std::vector<double> others;
    bool complete = false; // the last input's frame came

    [[nodiscard]] double longest() const { return *std::max_element(waits.begin(), waits.end()); }
};

InputWaits inputWaits(const std::vector<size_t> &marks)
{
    InputWaits result;
    const std::vector<Probe::Outer> &outer = g_probe.outer;
    std::vector<bool> closes(outer.size(), false);
    qint64 carried = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        const size_t end = i + 1 < marks.size() ? std::min(marks[i + 1], outer.size()) : outer.size();
        qint64 sum = carried;
        bool framed = false;
        for (size_t j = marks[i]; j < end && !framed; ++j) {
            sum += outer[j].ns;
            if (outer[j].frame)
                framed = closes[j] = true;
        }
        if (framed) {
            result.waits.push_back(ms(sum));
            carried = 0;
        } else {
            carried = sum;
        }
        result.complete = framed;
    }
    for (size_t j = 0; j < outer.size(); ++j)
        if (outer[j].frame && !closes[j])
            result.others.push_back(ms(outer[j].ns));
    return result;
}

// p95 and max of a list of milliseconds, with their targets.
void addSpread(benchmark::State &state, std::vector<double> values, const std::string &name)
{
    if (values.empty()) {
        state.SkipWithError("nothing was measured");
        return;
    }
    std::sort(values.begin(), values.end());
    state.counters[name + "p95_ms"] = values[std::min(values.size() - 1, size_t(double(values.size()) * 0.95))];
    state.counters[name + "max_ms"] = values.back();
    bench::setTarget(state, name + "p95_ms", kFrameP95TargetMs);
    bench::setTarget(state, name + "max_ms", kFrameMaxTargetMs);
}

// --- the health area over a full store ---

struct World {
    QString home = bench::usePrivateHome("healthpage-window");
    SettingsStore settings{home + "/config", QStringLiteral("mivel")};
    QString folder = home + "/data/mivel";
    std::unique_ptr<HealthArea> area;

    World()
    {
        QDir().mkpath(folder);
        const QDateTime now = QDateTime::currentDateTime();
        const QTimeZone zone = QTimeZone::systemTimeZone();
        // The meal log written whole, as the store writes it (an add per meal would write it 5,475 times).
        const QByteArray log = *json::encode(food::MealLog{bench::fiveYearsOfMeals(now, zone), {}});
        QFile meals(QDir(folder).filePath(QString::fromLatin1(food::MealStore::kFileName)));
        if (!meals.open(QIODevice::WriteOnly) || meals.write(log) != log.size())
            qFatal("the meal log wasn't written");
        meals.close();
        meals.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        HealthArea::Parts parts{.settings = settings,
                                .secrets = std::make_shared<MemorySecretStore>(),
                                .folder = folder,
                                .testRun = true,
                                .openBrowser = {},
                                .browserPage = {},
                                .signInPort = 0,
                                .clockHours = {}};
        area = std::make_unique<HealthArea>(std::move(parts));
        bench::fillHealthStore(area->store(), now, zone);
        for (const AreaStep &step : area->steps())
            if (step.when != AreaStep::When::Launch)
                step.run();
        // The insights' first refresh, so the one of the launch finds them fresh.
        health::HealthInsights *insights = area->insights();
        if (!insights)
            qFatal("the area made no insights");
        bool refreshed = false;
        QObject::connect(insights, &health::HealthInsights::refreshed, [&] { refreshed = true; });
        insights->refreshIfStale(now, 0);
        if (!QTest::qWaitFor([&] { return refreshed; }, 120000))
            qFatal("the insights never refreshed");
        QObject::disconnect(insights, &health::HealthInsights::refreshed, nullptr, nullptr);
    }
    ~World() { area->shutDown(); }

    health::HealthModel &model() { return area->model(); }

    QList<AreaDashboardPage> pages()
    {
        QList<AreaDashboardPage> list;
        for (const char *section : {"today", "health", "work", "life", "trips", "mac", "home"}) {
            if (QLatin1String(section) == QLatin1String("health")) {
                list << area->dashboardPages();
                continue;
            }
            AreaDashboardPage entry;
            entry.section = QString::fromLatin1(section);
            entry.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_PAGES "/StandInPage.qml"));
            entry.properties = [name = entry.section](QObject *) { return QVariantMap{{QStringLiteral("name"), name}}; };
            list << entry;
        }
        return list;
    }

    // No reading of the model runs.
    bool idle(int timeoutMs = 20000)
    {
        return QTest::qWaitFor([&] { return !model().reloading(); }, timeoutMs);
    }
};

std::unique_ptr<World> g_world;

World &world()
{
    if (!g_world)
        g_world = std::make_unique<World>();
    return *g_world;
}

// --- the window ---

QQuickItem *findItem(QQuickItem *item, QLatin1String name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

QQuickItem *findItem(QQuickItem *item, const char *name)
{
    return findItem(item, QLatin1String(name));
}

QQuickItem *healthPage(QQuickWindow *window)
{
    QQuickItem *slot = window ? findItem(window->contentItem(), "dashboardPage_health") : nullptr;
    return slot ? findItem(slot, "healthPage") : nullptr;
}

// Whether `item` is visible and at least partly inside the window.
bool onScreen(QQuickItem *item, QQuickWindow *window)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return at.intersects(QRectF(0, 0, window->width(), window->height()));
}

// The stat row's numbers are on screen.
bool numbersShown(QQuickWindow *window)
{
    QQuickItem *page = healthPage(window);
    QQuickItem *row = findItem(page, "statRow");
    QQuickItem *number = findItem(row, "readinessNumber");
    return world().model().loaded() && onScreen(row, window) && number && !number->property("text").toString().isEmpty();
}

// Waits for a frame of the window for which `when` holds as it is swapped (any frame: none).
bool frameWhere(QQuickWindow *window, const std::function<bool()> &when = {}, int timeoutMs = 10000)
{
    bool seen = false;
    const QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!when || when())
            seen = true;
    }, Qt::DirectConnection);
    window->requestUpdate();
    const bool ok = QTest::qWaitFor([&] { return seen; }, timeoutMs);
    QObject::disconnect(c);
    return ok;
}

// The work of the window's next frame (ns); -1 when none came.
qint64 nextFrameWork(QQuickWindow *window)
{
    const size_t before = g_probe.frames.size();
    window->update();
    if (!QTest::qWaitFor([&] { return g_probe.frames.size() > before; }, 5000))
        return -1;
    return g_probe.frames[before];
}

// No part of the window's pages is still being made between frames (the engine's incubation has
// nothing left), as a step is measured once the model's reading has ended.
bool partsMade(QQuickWindow *window, int timeoutMs = 20000)
{
    QQmlEngine *engine = window ? qmlEngine(window) : nullptr;
    QQmlIncubationController *incubation = engine ? engine->incubationController() : nullptr;
    return !incubation || QTest::qWaitFor([&] { return incubation->incubatingObjectCount() == 0; }, timeoutMs);
}

// Lets the last step's animations end (the longest, a page's glide, takes 550 ms; the page's
// entrance a little over a second).
void settle(int msecs = 700)
{
    QTest::qWait(msecs);
}

// The page's scroll view: its column's Flickable.
QQuickItem *scroller(QQuickItem *page)
{
    if (!page)
        return nullptr;
    for (QQuickItem *child : page->childItems())
        if (child->property("contentItem").isValid() && child->property("contentY").isValid())
            return child;
    return nullptr;
}

// Scrolls the page so `item`'s top is `margin` below the page's top.
void scrollTo(QQuickItem *page, QQuickItem *item, double margin = 40)
{
    QQuickItem *flick = scroller(page);
    auto *content = flick ? flick->property("contentItem").value<QQuickItem *>() : nullptr;
    if (!content || !item)
        return;
    const double y = item->mapToItem(content, QPointF(0, 0)).y() - margin;
    const double most = std::max(0.0, flick->property("contentHeight").toDouble() - flick->height());
    flick->setProperty("contentY", std::clamp(y, 0.0, most));
}

// The part a benchmark before picked is kept on the model: each window starts on Today.
void startOnToday()
{
    world().model().setProperty("part", QStringLiteral("today"));
    world().model().setProperty("expanded", QString());
    world().model().setProperty("reveal", QString());
}

// An open dashboard on the health page with its numbers shown and nothing running.
struct OpenDashboard {
    DashboardWindow dashboard{world().pages(), nullptr, world().settings};
    QQuickWindow *window = nullptr;

    explicit OpenDashboard(DashboardSection section = DashboardSection::Health)
    {
        startOnToday();
        dashboard.show(section, std::nullopt);
        window = dashboard.window();
        g_probe.window = window;
        g_probe.on = true;
        if (!window || !frameWhere(window, [&] { return section != DashboardSection::Health || numbersShown(window); }))
            qFatal("the dashboard showed no health numbers");
        world().idle();
        settle(1500);
    }
    OpenDashboard(const OpenDashboard &) = delete;
    ~OpenDashboard()
    {
        world().idle();
        g_probe.on = false;
        g_probe.window = nullptr;
    }

    QQuickItem *page() const { return healthPage(window); }

    // The page's part, through its tabs' own click; `marks` gets where the press's and the
    // release's events begin among the probe's outermost events.
    bool pickPart(const QString &part, std::vector<size_t> *marks = nullptr)
    {
        QQuickItem *tabs = findItem(page(), "healthTabs");
        QQuickItem *tab = nullptr;
        std::function<void(QQuickItem *)> look = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->property("modelData").toMap().value(QStringLiteral("value")).toString() == part)
                    tab = child;
                else
                    look(child);
            }
        };
        if (tabs)
            look(tabs);
        if (!tab)
            return false;
        const QPoint at = tab->mapToScene(QPointF(tab->width() / 2, tab->height() / 2)).toPoint();
        if (marks)
            marks->push_back(g_probe.outer.size());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        if (marks)
            marks->push_back(g_probe.outer.size());
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        return world().model().property("part").toString() == part;
    }

    // Moves the pointer to `at` (window coordinates): the move's own work and that of the frame
    // after it, in ms; -1 when no frame came.
    double moveTo(QPointF at)
    {
        const size_t before = g_probe.frames.size();
        const qint64 start = threadCpuNs();
        QTest::mouseMove(window, at.toPoint());
        QCoreApplication::processEvents();
        const qint64 move = threadCpuNs() - start;
        // A frame drawn while the move was processed is inside `move`; else the next one counts.
        if (g_probe.frames.size() > before)
            return ms(move);
        const qint64 frame = nextFrameWork(window);
        return frame < 0 ? -1 : ms(move + frame);
    }
};

// --- the benchmarks ---

void FirstOpen(benchmark::State &state)
{
    static bool cold = true;
    double worst = 0;
    double totalMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        DashboardWindow dashboard(world().pages(), nullptr, world().settings);
        startOnToday();
        g_probe.reset();
        g_probe.on = true;
        g_probe.window = nullptr;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = threadCpuNs();
        dashboard.show(DashboardSection::Health, std::nullopt);
        QQuickWindow *window = dashboard.window();
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        g_probe.window = window;
        if (!frameWhere(window, [&] { return numbersShown(window); })) {
            state.SkipWithError("no frame with the health numbers");
            return;
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        cpuMs += ms(threadCpuNs() - cpu);
        state.SetIterationTime(elapsed / 1e3);
        if (std::exchange(cold, false))
            state.counters["cold_ms"] = elapsed;
        worst = std::max(worst, elapsed);
        totalMs += elapsed;
        // MIVEL_BENCH_SHOT=<file.png> keeps a picture of the window to look at.
        if (const QByteArray shot = qgetenv("MIVEL_BENCH_SHOT"); !shot.isEmpty()) {
            world().idle();
            settle(1500);
            window->grabWindow().save(QString::fromLocal8Bit(shot));
        }
        world().idle();
        settle();
        g_probe.on = false;
        g_probe.window = nullptr;
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = totalMs / double(state.iterations());
    state.counters["main_cpu_ms"] = cpuMs / double(state.iterations());
    bench::setTarget(state, "worst_ms", kOpenTargetMs);
    if (state.counters.count("cold_ms"))
        bench::setTarget(state, "cold_ms", kOpenTargetMs);
}

void SwitchFromFar(benchmark::State &state)
{
    OpenDashboard open(DashboardSection::Home);
    DashboardModel &model = open.dashboard.model();
    model.setDelays(200, 300);
    const int health = 1;
    double worst = 0;
    double total = 0;
    double buildMs = 0;
    double inViewMs = 0;
    for (auto _ : state) {
        open.dashboard.show(DashboardSection::Home, std::nullopt);
        // Only the home page and its neighbour stay built.
        if (!QTest::qWaitFor([&] { return !model.isBuilt(health) && !healthPage(open.window); }, 5000)) {
            state.SkipWithError("the health page stayed built");
            return;
        }
        world().idle();
        settle();
        g_probe.reset();
        QElapsedTimer clock;
        clock.start();
        qint64 readyNs = -1;
        // Ready: the page made with its numbers, drawn in the frame, wherever the glide has it.
        const QMetaObject::Connection c = QObject::connect(open.window, &QQuickWindow::frameSwapped, open.window, [&] {
            if (readyNs >= 0)
                return;
            QQuickItem *number = findItem(findItem(healthPage(open.window), "statRow"), "readinessNumber");
            if (number && number->isVisible() && !number->property("text").toString().isEmpty() && world().model().loaded())
                readyNs = clock.nsecsElapsed();
        }, Qt::DirectConnection);
        open.dashboard.show(DashboardSection::Health, std::nullopt);
        const bool inView = frameWhere(open.window, [&] { return numbersShown(open.window); });
        QObject::disconnect(c);
        if (!inView || readyNs < 0) {
            state.SkipWithError("no frame with the health numbers");
            return;
        }
        const double elapsed = double(readyNs) / 1e6;
        state.SetIterationTime(elapsed / 1e3);
        worst = std::max(worst, elapsed);
        total += elapsed;
        inViewMs = std::max(inViewMs, double(clock.nsecsElapsed()) / 1e6);
        world().idle();
        settle(1200);
        for (qint64 f : g_probe.frames)
            buildMs = std::max(buildMs, ms(f));
    }
    state.counters["worst_ms"] = worst;
    state.counters["mean_ms"] = total / double(state.iterations());
    state.counters["in_view_ms"] = inViewMs;
    state.counters["frame_max_ms"] = buildMs;
    bench::setTarget(state, "worst_ms", kSwitchTargetMs);
    bench::setTarget(state, "frame_max_ms", kFrameMaxTargetMs);
}

void StepToAndFrom(benchmark::State &state)
{
    OpenDashboard open(DashboardSection::Work);
    std::vector<double> steps;
    std::vector<double> glide;
    bool left = true; // onto the health page
    for (auto _ : state) {
        const int from = open.dashboard.model().index();
        if (!partsMade(open.window)) {
            state.SkipWithError("the pages' parts were never made");
            return;
        }
        g_probe.reset();
        const Qt::Key key = left ? Qt::Key_Left : Qt::Key_Right;
        std::vector<size_t> marks{g_probe.outer.size()};
        QTest::keyPress(open.window, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        marks.push_back(g_probe.outer.size());
        QTest::keyRelease(open.window, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
        nextFrameWork(open.window);
        if (open.dashboard.model().index() == from) {
            state.SkipWithError("the key moved to no page");
            return;
        }
        QTest::qWait(700);
        const InputWaits waits = inputWaits(marks);
        if (!waits.complete) {
            state.SkipWithError("no frame came after the key");
            return;
        }
        glide.insert(glide.end(), waits.others.begin(), waits.others.end());
        const double longest = waits.longest();
        world().idle();
        settle(300);
        state.SetIterationTime(longest / 1e3);
        steps.push_back(longest);
        left = !left;
    }
    addSpread(state, steps, "");
    addSpread(state, glide, "glide_");
}

void PartSwitch(benchmark::State &state)
{
    OpenDashboard open;
    const QStringList parts{QStringLiteral("sleep"), QStringLiteral("body"), QStringLiteral("food"),
                            QStringLiteral("training"), QStringLiteral("blood"), QStringLiteral("today")};
    std::vector<double> switches;
    std::vector<double> after;
    std::map<std::string, double> worstTo;
    std::map<std::string, double> clickTo;
    int next = 0;
    for (auto _ : state) {
        const QString part = parts[next];
        if (!partsMade(open.window)) {
            state.SkipWithError("the page's parts were never made");
            return;
        }
        g_probe.reset();
        std::vector<size_t> marks;
        if (!open.pickPart(part, &marks)) {
            state.SkipWithError(("no tab took the page to " + part.toStdString()).c_str());
            return;
        }
        nextFrameWork(open.window);
        QTest::qWait(400);
        const InputWaits waits = inputWaits(marks);
        if (!waits.complete) {
            state.SkipWithError("no frame came after the click");
            return;
        }
        after.insert(after.end(), waits.others.begin(), waits.others.end());
        const double spent = waits.longest();
        const double click = waits.waits.back();
        world().idle();
        settle(300);
        state.SetIterationTime(spent / 1e3);
        switches.push_back(spent);
        worstTo[part.toStdString()] = std::max(worstTo[part.toStdString()], spent);
        clickTo[part.toStdString()] = std::max(clickTo[part.toStdString()], click);
        next = (next + 1) % int(parts.size());
    }
    addSpread(state, switches, "");
    addSpread(state, after, "settle_");
    // The longest switch to each part, and the wait after its release alone.
    for (const auto &[part, worst] : worstTo) {
        state.counters["to_" + part + "_ms"] = worst;
        state.counters["to_" + part + "_click_ms"] = clickTo[part];
    }
}

void ScrollBloodWork(benchmark::State &state)
{
    OpenDashboard open;
    if (!partsMade(open.window) || !open.pickPart(QStringLiteral("blood")) || !partsMade(open.window)) {
        state.SkipWithError("the blood work never showed");
        return;
    }
    settle(1500);
    QQuickItem *flick = scroller(open.page());
    if (!flick) {
        state.SkipWithError("no scroll view");
        return;
    }
    const QPointF at(open.window->width() / 2.0, open.window->height() * 0.6);
    std::vector<double> notches;
    std::vector<double> frames;
    for (auto _ : state) {
        g_probe.reset();
        QWheelEvent wheel(at, open.window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(open.window, &wheel);
        QCoreApplication::processEvents();
        nextFrameWork(open.window);
        QTest::qWait(30);
        const InputWaits waits = inputWaits({0});
        if (!waits.complete) {
            state.SkipWithError("no frame came after the wheel");
            return;
        }
        state.SetIterationTime(waits.waits.back() / 1e3);
        notches.push_back(waits.waits.back());
        frames.insert(frames.end(), waits.others.begin(), waits.others.end());
    }
    state.counters["scrolled_px"] = flick->property("contentY").toDouble();
    addSpread(state, notches, "");
    addSpread(state, frames, "glide_");
}

// The pointer's path over what the window shows of `item`: a raster of `across` by `down`
// points, row by row, each row back the other way (window coordinates).
std::vector<QPointF> sweep(QQuickItem *item, QQuickWindow *window, int across, int down)
{
    std::vector<QPointF> points;
    if (!item)
        return points;
    const QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                             .intersected(QRectF(0, 0, window->width(), window->height()));
    if (shown.isEmpty())
        return points;
    for (int r = 0; r < down; ++r)
        for (int c = 0; c < across; ++c) {
            const int col = r % 2 ? across - 1 - c : c;
            points.emplace_back(shown.left() + (col + 0.5) * shown.width() / across, shown.top() + (r + 0.5) * shown.height() / down);
        }
    return points;
}

void Hover(benchmark::State &state)
{
    const int what = int(state.range(0));
    OpenDashboard open;
    QQuickItem *page = open.page();
    QQuickItem *target = nullptr;
    const char *label = "";
    int across = 40;
    int down = 1;
    if (what == 0) {
        label = "the recovery and strain chart";
        target = findItem(findItem(page, "bentoSection"), "recoveryStrainChart");
        scrollTo(page, target, 200);
    } else if (what == 1) {
        label = "the blood work's rows";
        if (!open.pickPart(QStringLiteral("blood"))) {
            state.SkipWithError("no blood work");
            return;
        }
        settle(1500);
        // The first panel's rows, from its first row down as far as the window shows. A row away
        // from the view is out of the window; its holder keeps its place.
        target = findItem(page, "holder-test0");
        scrollTo(page, target);
        settle(300);
        target = target ? target->parentItem() : nullptr;
        across = 3;
        down = 30;
    } else {
        label = "the vitals grid";
        if (!open.pickPart(QStringLiteral("sleep"))) {
            state.SkipWithError("no vitals");
            return;
        }
        page->setProperty("allMeasures", true);
        settle(1500);
        QQuickItem *grid = findItem(page, "vitalsSection");
        scrollTo(page, grid, 0);
        target = grid;
        across = 24;
        down = 12;
    }
    if (!target || !onScreen(target, open.window)) {
        state.SkipWithError((std::string("not on screen: ") + label).c_str());
        return;
    }
    world().idle();
    settle();
    const std::vector<QPointF> path = sweep(target, open.window, across, down);
    if (path.empty()) {
        state.SkipWithError((std::string("nothing to point at: ") + label).c_str());
        return;
    }
    std::vector<double> moves;
    size_t at = 0;
    for (auto _ : state) {
        const double spent = open.moveTo(path[at % path.size()]);
        if (spent < 0) {
            state.SkipWithError("no frame after a move");
            return;
        }
        state.SetIterationTime(spent / 1e3);
        moves.push_back(spent);
        ++at;
    }
    QTest::mouseMove(open.window, QPoint(2, 2));
    addSpread(state, moves, "");
    state.counters["tiles"] = what == 2 ? double(world().model().vitals().value(QStringLiteral("measures")).toList().size()) : 0;
    state.SetLabel(label);
}

void InsightsRefresh(benchmark::State &state)
{
    OpenDashboard open;
    health::HealthInsights *insights = world().area->insights();
    // The window left alone until it is no longer lively: only the refresh runs.
    open.dashboard.model().setDelays(1200, 300);
    open.dashboard.model().wake();
    if (!QTest::qWaitFor([&] { return !open.dashboard.model().lively(); }, 5000)) {
        state.SkipWithError("the window stayed lively");
        return;
    }
    settle();
    double worst = 0;
    double frameMax = 0;
    for (auto _ : state) {
        bool refreshed = false;
        const QMetaObject::Connection c =
            QObject::connect(insights, &health::HealthInsights::refreshed, [&] { refreshed = true; });
        g_probe.reset();
        const qint64 start = threadCpuNs();
        insights->refreshIfStale(QDateTime::currentDateTime(), 0);
        const qint64 call = threadCpuNs() - start;
        if (!QTest::qWaitFor([&] { return refreshed; }, 60000)) {
            state.SkipWithError("the refresh never ended");
            return;
        }
        QObject::disconnect(c);
        const double share = ms(call + g_probe.otherNs);
        nextFrameWork(open.window);
        for (qint64 f : g_probe.frames)
            frameMax = std::max(frameMax, ms(f));
        worst = std::max(worst, share);
        state.SetIterationTime(share / 1e3);
        settle(300);
    }
    state.counters["main_ms"] = worst;
    state.counters["frame_max_ms"] = frameMax;
    bench::setTarget(state, "main_ms", kRefreshShareTargetMs);
}

void Import500MB(benchmark::State &state)
{
    OpenDashboard open;
    const QString path = world().home + QStringLiteral("/home/Downloads/export.xml");
    QDir().mkpath(QFileInfo(path).path());
    // A fixed offset: the generator writes each time with it, quickly.
    const QDateTime first = QDateTime::currentDateTime().addDays(-365).toOffsetFromUtc(3600);
    QElapsedTimer writing;
    writing.start();
    bench::writeHealthExport(path, kExportBytes, first);
    state.counters["write_s"] = double(writing.elapsed()) / 1e3;
    QQuickItem *chart = findItem(findItem(open.page(), "bentoSection"), "recoveryStrainChart");
    scrollTo(open.page(), chart, 200);
    settle();
    const std::vector<QPointF> path_ = sweep(chart, open.window, 40, 1);
    health::HealthModel &model = world().model();
    for (auto _ : state) {
        const QString before = model.message();
        g_probe.reset();
        QElapsedTimer clock;
        clock.start();
        world().area->drops().importExport(path);
        size_t at = 0;
        // Until the result shows and the page has read the store again.
        while (clock.elapsed() < 180000
               && (model.busy().isEmpty() ? model.message() == before || model.reloading() : true)) {
            if (!path_.empty())
                QTest::mouseMove(open.window, path_[at++ % path_.size()].toPoint());
            QTest::qWait(30);
        }
        const double took = double(clock.elapsed()) / 1e3;
        // The store's own change reloads the page once more after it settles.
        settle(1000);
        world().idle();
        settle(300);
        if (model.message() == before) {
            state.SkipWithError("the import said nothing");
            return;
        }
        state.SetIterationTime(took);
        state.counters["import_s"] = took;
        state.counters["frames"] = double(g_probe.frames.size());
        double most = 0;
        for (qint64 f : g_probe.frames)
            most = std::max(most, ms(f));
        state.counters["frame_max_ms"] = most;
        state.counters["longest_event_ms"] = ms(g_probe.longestNs);
        state.SetLabel(model.message().left(90).toStdString());
    }
    bench::setTarget(state, "frame_max_ms", kFrameMaxTargetMs);
    bench::setTarget(state, "longest_event_ms", kFrameMaxTargetMs);
    QFile::remove(path);
}

} // namespace

BENCHMARK(FirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SwitchFromFar)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(StepToAndFrom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(PartSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);
BENCHMARK(ScrollBloodWork)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(Hover)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(InsightsRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Import500MB)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char **argv)
{
    bench::usePrivateHome("healthpage-window");
    // As the app draws: Qt Quick's software renderer.
    qputenv("QT_QUICK_BACKEND", "software");
    ProbedApplication app(argc, argv);
    const int status = bench::runBenchmarks(argc, argv);
    g_world.reset();
    QThreadPool::globalInstance()->waitForDone();
    return status;
}
