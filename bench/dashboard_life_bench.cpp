// The dashboard window with the real life page over a ledger of 50,000 records (three years, a
// few currencies and accounts), 40 subscriptions and 200 bills, among stand-in pages for the
// other sections, under Qt Quick's software renderer (run it under Xvfb). The life page is made
// as the life area makes it: the life model, LifePageParts (the money bento over the ledger),
// the drops and the page's actions over the money stores.
//
// The application times every event it delivers (ProbedApplication::notify), so a figure here is
// what the main thread itself spent: a frame is the window's update request or exposure (polish,
// sync, render and flush); a pass's main-thread share is the delivery of its worker's results.
// These are the main thread's processor time, so other work on a busy machine doesn't count in
// them; the openings are wall time (main_cpu_ms beside them).
//
// - FirstOpen: a fresh life page and window shown on the life page until the first frame with
//   the bento's figures on screen. Target: under 400 ms (counters first_frame_ms, cold_ms for the
//   process's first opening, longest_event_ms, main_cpu_ms).
// - BringForward: show() on the open window and the work of the frame after it. Target: 50 ms.
// - Reopen: the window closed (and dropped), then shown again until its first frame, which must
//   already hold the bento (counter bento_in_first_frame = 1). Target: under 200 ms (counters
//   show_ms, the show() call; frame_ms, the first frame's work; main_cpu_ms).
// - LifeReload/0 (nothing new) and /1 (a payment added first): LifeModel.reload's main-thread
//   share, the model taking the pass's values and every view reading what changed. Target: under
//   16 ms (counters max_ms, frame_ms for the frame after it; bento_main_ms for the bento's own
//   pass that a new payment starts).
// - LifeNumbersBuild/<range>: the bento's figures over the ledger's snapshot, built on a worker
//   as the bento builds them. Target: under 50 ms each.
// - BentoRange/<range>: the range picked in the bento: the main thread's share of the switch and
//   of the pass it starts, and the frame that shows the new figures (counters).
// - PartSwitch: a click on the part bar (Money, Payments, Subscriptions, Bills, round and round)
//   with the work of the frame after it. Target: p95 under 16 ms, none over 33 ms (counters p95_ms,
//   max_ms; settle_p95_ms and settle_max_ms for every frame of the next 400 ms; to_<part>_ms and
//   to_<part>_click_ms, the mean switch to each part and the click's own share of it).
// - StepToStandIn: Ctrl+Right from the life page to the next (stand-in) page and Ctrl+Left back:
//   the key's work and the frame after it; the same targets (counters as above, glide_* for every
//   frame of the page's glide).
// - AuraTick: one drift step of the window's aura and the frame it makes. Target: under 8 ms
//   (counter tick_ms for the step alone); none while calm (counters calm_ticks, calm_frames over
//   one second once the window has calmed down).
// - TenReloads: ten reloads of the dashboard while the life page's pass runs, after a new
//   payment. Target: one more pass at most (counters life_passes = 2, bento_passes <= 2).
#include "app/settingsstore.h"
#include "auraitem.h"
#include "dashboard/dashboardwindow.h"
#include "life/cards/budgets.h"
#include "life/cards/lifebento.h"
#include "life/cards/lifenumbers.h"
#include "life/lifedrops.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/page/qml/lifepageparts.h"
#include "life/page/qml/lifepageqml.h"
#include "life/page/qml/lifepageviews.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"
#include "money/subscription.h"
#include "privatehome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

using namespace mivel;

namespace {

// --- what the main thread spends, event by event ---

// The calling thread's processor time so far, in nanoseconds.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Probe {
    bool on = false;
    QObject *lifeModel = nullptr;
    QObject *bento = nullptr;
    QQuickWindow *window = nullptr;
    std::vector<qint64> frames;  // ns per frame of `window`
    qint64 lifeNs = 0;           // the life model's passes handed back
    qint64 bentoNs = 0;          // the bento's passes handed back
    qint64 longestNs = 0;        // the longest single event of any kind
    int depth = 0;

    void reset()
    {
        frames.clear();
        lifeNs = bentoNs = longestNs = 0;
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
        // A frame is often delivered inside another event (the update timer's), so frames and
        // passes are timed at any depth; the longest event only counts the outermost ones.
        const QEvent::Type type = event->type();
        const bool frame = receiver == g_probe.window && (type == QEvent::UpdateRequest || type == QEvent::Expose);
        QObject *parent = type == QEvent::FutureCallOut ? receiver->parent() : nullptr;
        const bool outermost = g_probe.depth == 0;
        ++g_probe.depth;
        const qint64 start = threadCpuNs();
        const bool done = QApplication::notify(receiver, event);
        const qint64 ns = threadCpuNs() - start;
        --g_probe.depth;
        if (outermost)
            g_probe.longestNs = std::max(g_probe.longestNs, ns);
        if (frame)
            g_probe.frames.push_back(ns);
        else if (parent && parent == g_probe.lifeModel)
            g_probe.lifeNs += ns;
        else if (parent && parent == g_probe.bento)
            g_probe.bentoNs += ns;
        return done;
    }
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

// p95 and max of a list of milliseconds.
void addSpread(benchmark::State &state, std::vector<double> values, const std::string &name)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    state.counters[name + "p95_ms"] = values[std::min(values.size() - 1, size_t(double(values.size()) * 0.95))];
    state.counters[name + "max_ms"] = values.back();
}

// --- the money stores, filled once through the ledger's own add ---

struct Stores {
    QString folder = bench::usePrivateHome("dashboard-life");
    SettingsStore settings{folder + "/config", QStringLiteral("mivel")};
    MoneyStore ledger{folder + "/data/money.json"};
    Bills bills{folder + "/data"};
    MoneyWatch::Stores watch{folder + "/data"};
    Subscriptions subscriptions{folder + "/data/subscriptions.json", &settings};
    LockedFiles locked{folder + "/data/locked-files.json", folder + "/data/unlocked", nullptr, {}};

    Stores()
    {
        static const char *const words[] = {"CAFE", "BAR", "MARKET", "SHOP", "PHARMACY", "BAKERY", "TAXI", "CINEMA",
                                            "BOOKS", "GARAGE", "HOTEL", "DELI", "SUSHI", "PIZZA", "GYM", "FLORIST"};
        const QDateTime now = QDateTime::currentDateTime();
        QRandomGenerator random(42);
        QList<Expense> list;
        list.reserve(50'000);
        for (int i = 0; i < 50'000; ++i) {
            Expense e;
            e.date = now.addSecs(-qint64(random.bounded(3 * 365 * 86400))).toUTC();
            const quint32 m = random.bounded(6400u);
            e.merchant = QStringLiteral("POS %1 %2 %3")
                             .arg(QLatin1String(words[m % 16]), QLatin1String(words[(m / 16) % 16]))
                             .arg(m % 400);
            e.amount = random.bounded(30) == 0 ? double(random.bounded(1, 300000)) / 100.0
                                               : -double(random.bounded(1, 30000)) / 100.0;
            e.currency = random.bounded(20) == 0 ? QStringLiteral("$") : (i % 7 ? QStringLiteral("€") : QStringLiteral("EUR"));
            e.category = allCategories()[size_t(random.bounded(14))];
            switch (i % 3) {
            case 0:
                e.source = QStringLiteral("/home/me/Downloads/statement-%1.csv").arg(i % 36);
                break;
            case 1:
                e.source = QStringLiteral("Google Pay · Visa •••• 1234");
                break;
            default:
                break;
            }
            list << e;
        }
        const auto added = ledger.add(list);
        if (!added || *added < 49'000)
            qFatal("the ledger took %d of 50,000 records", added ? *added : -1);
        for (int i = 0; i < 40; ++i) {
            Subscription s;
            s.name = QStringLiteral("Service %1").arg(i);
            s.amount = 4.99 + i;
            s.currency = i % 5 ? QStringLiteral("EUR") : QStringLiteral("USD");
            s.next = now.addDays(i % 40);
            (void)subscriptions.upsert(s);
        }
        std::vector<Bill> kept;
        for (int i = 0; i < 200; ++i) {
            Bill b;
            b.id = QUuid::createUuid();
            b.payee = QStringLiteral("Payee %1").arg(i % 60);
            b.amount = 20 + i;
            b.currency = QStringLiteral("EUR");
            b.due = now.addDays(i % 90 - 45);
            b.status = i % 3 ? Bill::Status::Paid : Bill::Status::Due;
            kept.push_back(b);
        }
        bills.list().store().modify([&](FoundKept<Bill> &k) { k.list = kept; });
        (void)watch.setTypedBalance(2400, QStringLiteral("EUR"), now);
        LifeSettings(settings).setRegion(QStringLiteral("IT"));
    }

    // A payment made just now, as an import would add it.
    void pay(int n)
    {
        Expense e;
        e.date = QDateTime::currentDateTimeUtc();
        e.merchant = QStringLiteral("BENCH CAFE %1").arg(n);
        e.amount = -(2.5 + n % 40);
        e.currency = QStringLiteral("€");
        e.category = ExpenseCategory::EatingOut;
        e.source = QStringLiteral("/home/me/Downloads/statement-0.csv");
        (void)ledger.add({e});
    }
};

Stores &stores()
{
    static Stores s;
    return s;
}

// --- the life page, made as the life area makes it ---

QVariant object(QObject *o)
{
    QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return QVariant::fromValue<QObject *>(o);
}

LifeDropServices noTools()
{
    LifeDropServices services;
    services.runTool = [](QString, QJsonObject) -> QCoro::Task<QuietRun> { co_return QuietRun{{}, true}; };
    return services;
}

struct LifePage {
    Stores &s;
    LifeSettings life{s.settings};
    LifeModel model{LifeSources{s.ledger, s.bills, s.watch, s.subscriptions, s.locked, life, nullptr, {}, {}}};
    LifePageParts parts{s.settings, model, life, s.ledger, s.bills, s.watch};
    LifeDrops drops{model, s.ledger, noTools()};
    LifePageActions page{model, drops, life, s.ledger, nullptr};

    explicit LifePage(Stores &stores)
        : s(stores)
    {
        g_probe.lifeModel = &model;
        g_probe.bento = &parts.bento();
    }
    ~LifePage()
    {
        idle();
        g_probe.lifeModel = nullptr;
        g_probe.bento = nullptr;
    }

    // No pass of the model or the bento runs.
    bool idle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return !model.reloading() && !parts.bento().loading(); }, timeoutMs);
    }

    QList<AreaDashboardPage> pages()
    {
        QList<AreaDashboardPage> list;
        for (const char *section : {"today", "health", "work", "life", "trips", "mac", "home"}) {
            AreaDashboardPage entry;
            entry.section = QString::fromLatin1(section);
            if (entry.section == QLatin1String("life")) {
                entry.page = QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Life/LifePage.qml"));
                entry.properties = [this](QObject *) -> QVariantMap {
                    model.reload();
                    return {{QStringLiteral("life"), object(&model)},
                            {QStringLiteral("page"), object(&page)},
                            {QStringLiteral("bento"), object(&parts.bento())},
                            {QStringLiteral("watch"), object(parts.watchObject())}};
                };
                entry.prepareEngine = [](QQmlEngine &engine) { prepareLifePage(engine); };
                entry.reload = [this] { model.reload(); };
            } else {
                entry.page = QUrl::fromLocalFile(QStringLiteral(MIVEL_DASHBOARD_PAGES "/StandInPage.qml"));
                entry.properties = [name = entry.section](QObject *) { return QVariantMap{{QStringLiteral("name"), name}}; };
            }
            list.append(entry);
        }
        return list;
    }
};

// --- the window ---

// The first item named `name` under `item` in the item tree.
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

QQuickItem *findItem(QQuickWindow *window, const char *name)
{
    return window ? findItem(window->contentItem(), QLatin1String(name)) : nullptr;
}

// The bento's cards are on screen with figures.
bool bentoShown(QQuickWindow *window)
{
    QQuickItem *grid = findItem(window, "grid");
    return grid && grid->isVisible();
}

// Waits for a frame of the window for which `when` holds as it is swapped (any frame: none).
// Returns false after the timeout.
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

// Lets the last step's animations end (the longest, a page's glide, takes 550 ms). The aura may
// go on drifting meanwhile.
void settle()
{
    QTest::qWait(600);
}

// An open dashboard on the life page with its figures shown and nothing running.
struct OpenDashboard {
    LifePage life{stores()};
    DashboardWindow dashboard{life.pages(), nullptr, stores().settings};
    QQuickWindow *window = nullptr;

    OpenDashboard()
    {
        dashboard.show(DashboardSection::Life, std::nullopt);
        window = dashboard.window();
        g_probe.window = window;
        g_probe.on = true;
        if (!window || !frameWhere(window, [this] { return bentoShown(window); }))
            qFatal("the dashboard showed no bento");
        life.idle();
        settle();
    }
    OpenDashboard(const OpenDashboard &) = delete;
    ~OpenDashboard()
    {
        life.idle();
        g_probe.on = false;
        g_probe.window = nullptr;
    }
};

// --- the benchmarks ---

void FirstOpen(benchmark::State &state)
{
    static bool cold = true;
    double firstFrameMs = 0;
    double longestMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        LifePage life(stores());
        DashboardWindow dashboard(life.pages(), nullptr, stores().settings);
        g_probe.reset();
        g_probe.on = true;
        g_probe.window = nullptr;
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = threadCpuNs();
        qint64 firstFrame = -1;
        dashboard.show(DashboardSection::Life, std::nullopt);
        QQuickWindow *window = dashboard.window();
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        g_probe.window = window;
        bool shown = false;
        const QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (firstFrame < 0)
                firstFrame = clock.nsecsElapsed();
            if (bentoShown(window))
                shown = true;
        }, Qt::DirectConnection);
        const bool ok = QTest::qWaitFor([&] { return shown; }, 10000);
        const qint64 elapsed = clock.nsecsElapsed();
        cpuMs += ms(threadCpuNs() - cpu);
        QObject::disconnect(c);
        if (!ok) {
            state.SkipWithError("no frame with the bento's figures");
            return;
        }
        state.SetIterationTime(double(elapsed) / 1e9);
        if (std::exchange(cold, false))
            state.counters["cold_ms"] = ms(elapsed);
        firstFrameMs += ms(firstFrame);
        longestMs = std::max(longestMs, ms(g_probe.longestNs));
        // MIVEL_BENCH_SHOT=<file.png> keeps a picture of the window to look at.
        if (const QByteArray shot = qgetenv("MIVEL_BENCH_SHOT"); !shot.isEmpty()) {
            life.idle();
            QTest::qWait(800);
            window->grabWindow().save(QString::fromLocal8Bit(shot));
        }
        life.idle();
        g_probe.on = false;
    }
    state.counters["first_frame_ms"] = firstFrameMs / double(state.iterations());
    state.counters["longest_event_ms"] = longestMs;
    state.counters["main_cpu_ms"] = cpuMs / double(state.iterations());
}

void BringForward(benchmark::State &state)
{
    OpenDashboard open;
    std::vector<double> times;
    for (auto _ : state) {
        g_probe.reset();
        const qint64 start = threadCpuNs();
        open.dashboard.show(std::nullopt, std::nullopt);
        QCoreApplication::processEvents();
        const qint64 call = threadCpuNs() - start;
        const qint64 frame = nextFrameWork(open.window);
        const double seconds = double(call + std::max<qint64>(frame, 0)) / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
        // show() reloads: its pass lands before the next step.
        open.life.idle();
        settle();
    }
    addSpread(state, times, "");
}

void Reopen(benchmark::State &state)
{
    OpenDashboard open;
    int withBento = 0;
    double showMs = 0;
    double frameMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        open.window->close();
        if (!QTest::qWaitFor([&] { return open.dashboard.window() == nullptr; }, 5000)) {
            state.SkipWithError("the window stayed");
            return;
        }
        // The closed window goes first (a user reopens well after that).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(200);
        open.life.idle();
        g_probe.reset();
        QElapsedTimer clock;
        clock.start();
        const qint64 cpu = threadCpuNs();
        open.dashboard.show(std::nullopt, std::nullopt);
        const qint64 made = clock.nsecsElapsed();
        QQuickWindow *window = open.dashboard.window();
        if (!window) {
            state.SkipWithError("no window");
            return;
        }
        open.window = window;
        g_probe.window = window;
        bool bento = false;
        if (!frameWhere(window, [&] { bento = bentoShown(window); return true; })) {
            state.SkipWithError("no frame");
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        withBento += bento ? 1 : 0;
        cpuMs += ms(threadCpuNs() - cpu);
        showMs += ms(made);
        frameMs += g_probe.frames.empty() ? 0 : ms(g_probe.frames.front());
        open.life.idle();
        settle();
    }
    state.counters["bento_in_first_frame"] = double(withBento) / double(state.iterations());
    // The window and its pages made (show() itself), and the first frame's own work.
    state.counters["show_ms"] = showMs / double(state.iterations());
    state.counters["frame_ms"] = frameMs / double(state.iterations());
    state.counters["main_cpu_ms"] = cpuMs / double(state.iterations());
}

void LifeReload(benchmark::State &state)
{
    const bool changed = state.range(0) != 0;
    OpenDashboard open;
    std::vector<double> shares;
    std::vector<double> frames;
    double bentoMs = 0;
    int n = 0;
    for (auto _ : state) {
        if (changed)
            stores().pay(++n);
        g_probe.reset();
        open.life.model.reload();
        if (!QTest::qWaitFor([&] { return !open.life.model.reloading(); }, 10000)) {
            state.SkipWithError("the pass never ended");
            return;
        }
        const double share = ms(g_probe.lifeNs);
        // Every frame until what the reload started (the bento's pass too) is on screen.
        nextFrameWork(open.window);
        open.life.idle();
        nextFrameWork(open.window);
        for (qint64 frame : g_probe.frames)
            frames.push_back(ms(frame));
        bentoMs += ms(g_probe.bentoNs);
        settle();
        state.SetIterationTime(share / 1000);
        shares.push_back(share);
    }
    addSpread(state, shares, "");
    addSpread(state, frames, "frame_");
    state.counters["bento_main_ms"] = bentoMs / double(state.iterations());
    state.SetLabel(changed ? "a new payment" : "nothing new");
}

// The query the bento builds its figures with, as it makes it.
LifeQuery bentoQuery(LifeRange range)
{
    SettingsStore &settings = stores().settings;
    LifeQuery q;
    q.range = range;
    q.now = QDateTime::currentDateTime();
    q.firstDay = QLocale().firstDayOfWeek();
    const HomeRegion home = homeRegion(settings);
    q.region = home.region;
    q.homeCurrency = home.homeCurrency();
    q.own = Budgets::read(settings.object(QString::fromLatin1(Budgets::kKey)).value_or(QVariant()), q.homeCurrency);
    return q;
}

void LifeNumbersBuildOffMain(benchmark::State &state)
{
    const LifeRange range = allLifeRanges()[size_t(state.range(0))];
    const LifeQuery q = bentoQuery(range);
    for (auto _ : state) {
        const qint64 ns = QtConcurrent::run([&q] {
                              const QList<Expense> ledger = stores().ledger.stored();
                              QElapsedTimer clock;
                              clock.start();
                              benchmark::DoNotOptimize(LifeNumbersBuild::build(ledger, q));
                              return clock.nsecsElapsed();
                          }).result();
        state.SetIterationTime(double(ns) / 1e9);
    }
    state.SetLabel(lifeRangeRaw(range).toStdString());
}

void BentoRange(benchmark::State &state)
{
    const QString range = lifeRangeRaw(allLifeRanges()[size_t(state.range(0))]);
    const QString other = range == QLatin1String("month") ? QStringLiteral("week") : QStringLiteral("month");
    OpenDashboard open;
    LifeBento &bento = open.life.parts.bento();
    double setMs = 0;
    double passMs = 0;
    double frameMs = 0;
    double wallMs = 0;
    for (auto _ : state) {
        bento.setRange(other);
        open.life.idle();
        settle();
        g_probe.reset();
        QElapsedTimer clock;
        clock.start();
        const qint64 start = threadCpuNs();
        bento.setRange(range);
        const qint64 set = threadCpuNs() - start;
        if (!QTest::qWaitFor([&] { return !bento.loading(); }, 10000)) {
            state.SkipWithError("the pass never ended");
            return;
        }
        const qint64 wall = clock.nsecsElapsed();
        const qint64 frame = nextFrameWork(open.window);
        state.SetIterationTime(double(set + g_probe.bentoNs) / 1e9);
        setMs += ms(set);
        passMs += ms(g_probe.bentoNs);
        frameMs += ms(frame);
        wallMs += ms(wall);
    }
    const double n = double(state.iterations());
    state.counters["set_ms"] = setMs / n;
    state.counters["pass_main_ms"] = passMs / n;
    state.counters["frame_ms"] = frameMs / n;
    state.counters["pass_wall_ms"] = wallMs / n;
    bento.setRange(QStringLiteral("month"));
    state.SetLabel(range.toStdString());
}

void PartSwitch(benchmark::State &state)
{
    OpenDashboard open;
    QQuickItem *bar = findItem(open.window, "partBar");
    if (!bar) {
        state.SkipWithError("no part bar");
        return;
    }
    std::vector<double> switches;
    std::vector<double> after;
    std::map<std::string, std::vector<double>> byPart;
    std::map<std::string, std::vector<double>> clickMs;
    int next = 1;
    for (auto _ : state) {
        const QByteArray name = "segment" + QByteArray::number(next);
        QQuickItem *segment = findItem(bar, QLatin1String(name));
        if (!segment) {
            state.SkipWithError("no segment");
            return;
        }
        const QPoint at = segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2)).toPoint();
        const QString before = open.life.model.part();
        g_probe.reset();
        const qint64 start = threadCpuNs();
        QTest::mouseClick(open.window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        const qint64 click = threadCpuNs() - start;
        const qint64 frame = nextFrameWork(open.window);
        if (open.life.model.part() == before) {
            state.SkipWithError("the click changed no part");
            return;
        }
        const double seconds = double(click + std::max<qint64>(frame, 0)) / 1e9;
        QTest::qWait(400);
        for (size_t i = 1; i < g_probe.frames.size(); ++i)
            after.push_back(ms(g_probe.frames[i]));
        settle();
        state.SetIterationTime(seconds);
        switches.push_back(seconds * 1000);
        byPart[open.life.model.part().toStdString()].push_back(seconds * 1000);
        clickMs[open.life.model.part().toStdString()].push_back(ms(click));
        next = (next + 1) % 4;
    }
    addSpread(state, switches, "");
    addSpread(state, after, "settle_");
    // The mean switch to each part, and its click's own share.
    for (const auto &[part, times] : byPart) {
        state.counters["to_" + part + "_ms"] = std::accumulate(times.begin(), times.end(), 0.0) / double(times.size());
        const std::vector<double> &clicks = clickMs[part];
        state.counters["to_" + part + "_click_ms"] = std::accumulate(clicks.begin(), clicks.end(), 0.0) / double(clicks.size());
    }
}

void StepToStandIn(benchmark::State &state)
{
    OpenDashboard open;
    std::vector<double> steps;
    std::vector<double> glide;
    bool right = true;
    for (auto _ : state) {
        const int from = open.dashboard.model().index();
        g_probe.reset();
        const qint64 start = threadCpuNs();
        QTest::keyClick(open.window, right ? Qt::Key_Right : Qt::Key_Left, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const qint64 key = threadCpuNs() - start;
        const qint64 frame = nextFrameWork(open.window);
        if (open.dashboard.model().index() == from) {
            state.SkipWithError("the key moved to no page");
            return;
        }
        const double seconds = double(key + std::max<qint64>(frame, 0)) / 1e9;
        // The page's glide runs on; every frame of it counts.
        QTest::qWait(600);
        for (size_t i = 1; i < g_probe.frames.size(); ++i)
            glide.push_back(ms(g_probe.frames[i]));
        settle();
        state.SetIterationTime(seconds);
        steps.push_back(seconds * 1000);
        right = !right;
    }
    addSpread(state, steps, "");
    addSpread(state, glide, "glide_");
}

void AuraTick(benchmark::State &state)
{
    OpenDashboard open;
    auto *aura = qobject_cast<AuraItem *>(findItem(open.window, "dashboardAura"));
    if (!aura) {
        state.SkipWithError("no aura");
        return;
    }
    double tickMs = 0;
    for (auto _ : state) {
        g_probe.reset();
        const qint64 start = threadCpuNs();
        aura->tick();
        const qint64 tick = threadCpuNs() - start;
        const qint64 frame = nextFrameWork(open.window);
        state.SetIterationTime(double(tick + std::max<qint64>(frame, 0)) / 1e9);
        tickMs += ms(tick);
    }
    state.counters["tick_ms"] = tickMs / double(state.iterations());
    state.counters["running"] = aura->running() ? 1 : 0;
    // Calm: the window left alone until it is no longer lively, then a second watched.
    open.dashboard.model().setDelays(1200, 300);
    open.dashboard.model().wake();
    if (!QTest::qWaitFor([&] { return !open.dashboard.model().lively(); }, 5000)) {
        state.SkipWithError("the window never calmed down");
        return;
    }
    settle();
    const int ticks = aura->ticks();
    g_probe.reset();
    QTest::qWait(1000);
    state.counters["calm_ticks"] = aura->ticks() - ticks;
    state.counters["calm_frames"] = double(g_probe.frames.size());
}

void TenReloads(benchmark::State &state)
{
    int lifePasses = 0;
    OpenDashboard open;
    const QMetaObject::Connection counting =
        QObject::connect(&open.life.model, &LifeModel::reloaded, [&] { ++lifePasses; });
    LifeBento &bento = open.life.parts.bento();
    int bentoPasses = 0;
    int mostLifePasses = 0;
    int n = 0;
    for (auto _ : state) {
        stores().pay(++n);
        lifePasses = 0;
        const int before = bento.passes();
        for (int i = 0; i < 10; ++i)
            open.dashboard.model().reload();
        open.life.idle();
        // The most any of the rounds made.
        bentoPasses = std::max(bentoPasses, bento.passes() - before);
        mostLifePasses = std::max(mostLifePasses, lifePasses);
    }
    QObject::disconnect(counting);
    state.counters["life_passes"] = mostLifePasses;
    state.counters["bento_passes"] = bentoPasses;
}

} // namespace

BENCHMARK(FirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BringForward)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Reopen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(LifeReload)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(LifeNumbersBuildOffMain)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BentoRange)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PartSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(StepToStandIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(AuraTick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(TenReloads)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    bench::usePrivateHome("dashboard-life");
    // As the app draws: Qt Quick's software renderer.
    qputenv("QT_QUICK_BACKEND", "software");
    ProbedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    stores();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}
