// The diagnosis's six situations in their order, its edges, and its suggestions.
#include "monitor/macdiagnosis.h"

#include <gtest/gtest.h>

using namespace mivel;

namespace {

AppUsage app(const QString &id, double cpu, std::uint64_t memory, bool desktop = true)
{
    AppUsage a;
    a.id = id;
    a.name = id;
    a.cpu = cpu;
    a.memory = memory;
    if (desktop)
        a.bundlePath = id;
    return a;
}

MacSnapshot calm()
{
    MacSnapshot s;
    s.cpu = 0.23;
    s.cores = {0.23, 0.23, 0.23, 0.23}; // an app's share of the processor is of these four
    s.memoryUsed = 10'522'669'875ULL; // 9.8 GB, memory counting 2^30 bytes to a GB
    s.memoryTotal = 17'179'869'184ULL;
    s.diskFree = 200'000'000'000LL;
    s.diskTotal = 500'000'000'000LL;
    s.gpu = 0.04;
    s.apps = {app(QStringLiteral("Editor"), 187.4, 3'328'599'654ULL), app(QStringLiteral("Browser"), 20, 4'509'715'660ULL)};
    return s;
}

} // namespace

TEST(Diagnosis, SituationsInTheirOrder)
{
    struct Case {
        const char *what;
        std::function<void(MacSnapshot &)> change;
        QString headline;
        MacDiagnosis::Tone tone;
        QString detail;
    };
    const QList<Case> cases{
        {"calm", [](MacSnapshot &) {}, QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good,
         QStringLiteral("23% CPU, 9.8 GB of 16.0 GB memory, GPU 4%. Nothing needs you.")},
        {"hot beats critical memory",
         [](MacSnapshot &s) {
             s.thermal = Thermal::Serious;
             s.pressure = MacSnapshot::Pressure::Critical;
         },
         QStringLiteral("Your computer is running hot"), MacDiagnosis::Tone::Bad,
         QStringLiteral("It's slowing itself down to cool off. Editor is the busiest, at 47% of the processor.")},
        {"critical memory beats a busy processor",
         [](MacSnapshot &s) {
             s.pressure = MacSnapshot::Pressure::Critical;
             s.swapUsed = 5'690'831'667ULL;
             s.cpu = 0.99;
         },
         QStringLiteral("Your computer is short of memory"), MacDiagnosis::Tone::Bad,
         QStringLiteral("9.8 GB of 16.0 GB in use, and 5.3 GB spilled to disk, which slows everything. Browser (4.2 GB) and "
                        "Editor (3.1 GB) hold the most.")},
        {"warning with exactly 4 GB of swap is fine",
         [](MacSnapshot &s) {
             s.pressure = MacSnapshot::Pressure::Warning;
             s.swapUsed = 4'000'000'000ULL;
         },
         QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good, {}},
        {"warning with more swap is watch",
         [](MacSnapshot &s) {
             s.pressure = MacSnapshot::Pressure::Warning;
             s.swapUsed = 4'000'000'001ULL;
         },
         QStringLiteral("Your computer is short of memory"), MacDiagnosis::Tone::Watch, {}},
        {"0.8 is working hard", [](MacSnapshot &s) { s.cpu = 0.8; }, QStringLiteral("Your computer is working hard"),
         MacDiagnosis::Tone::Watch, QStringLiteral("80% of the processor is busy; Editor uses the most (47%).")},
        {"0.7999 is not", [](MacSnapshot &s) { s.cpu = 0.7999; }, QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good, {}},
        {"15 GB free is fine", [](MacSnapshot &s) { s.diskFree = 15'000'000'000LL; }, QStringLiteral("Running smoothly"),
         MacDiagnosis::Tone::Good, {}},
        {"just under 15 GB", [](MacSnapshot &s) { s.diskFree = 14'999'999'999LL; }, QStringLiteral("Almost out of space"),
         MacDiagnosis::Tone::Bad, QStringLiteral("14 GB left. Below about 10 GB, the system slows down and updates can fail.")},
        {"an unread disk is never full",
         [](MacSnapshot &s) {
             s.diskFree = 0;
             s.diskTotal = 0;
         },
         QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good, {}},
        {"18 W on battery is not fast",
         [](MacSnapshot &s) { s.battery = BatteryState{50, false, false, {}, {}, {}, {}, 18.0}; },
         QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good, {}},
        {"18.1 W is",
         [](MacSnapshot &s) { s.battery = BatteryState{50, false, false, {}, {}, {}, {}, 24.2}; },
         QStringLiteral("The battery is draining fast"), MacDiagnosis::Tone::Watch,
         QStringLiteral("About 24 W going out — Editor is the busiest.")},
        {"plugged in never drains",
         [](MacSnapshot &s) { s.battery = BatteryState{50, false, true, {}, {}, {}, {}, 40.0}; },
         QStringLiteral("Running smoothly"), MacDiagnosis::Tone::Good, {}},
    };
    for (const Case &c : cases) {
        MacSnapshot s = calm();
        c.change(s);
        const MacDiagnosis d = MacDiagnosis::diagnose(s, {});
        EXPECT_EQ(d.headline, c.headline) << c.what;
        EXPECT_EQ(d.tone, c.tone) << c.what;
        if (!c.detail.isEmpty()) {
            EXPECT_EQ(d.detail, c.detail) << c.what;
        }
    }
}

TEST(Diagnosis, TheSystemAndTheAppItselfAreNeverTheBusiest)
{
    MacSnapshot s = calm();
    s.apps = {app(QStringLiteral("system"), 300, 1), app(QStringLiteral("kernel_task"), 200, 1), app(QStringLiteral("mivel"), 150, 1)};
    s.thermal = Thermal::Critical;
    EXPECT_EQ(MacDiagnosis::diagnose(s, {}).detail, QStringLiteral("It's slowing itself down to cool off."));
    s.thermal = Thermal::Nominal;
    s.cpu = 0.95;
    EXPECT_EQ(MacDiagnosis::diagnose(s, {}).headline, QStringLiteral("Running smoothly"));
}

TEST(Diagnosis, SuggestsQuittingTheTwoLargestIdleAppsButNeverTheFrontOne)
{
    MacSnapshot s = calm();
    s.apps = {app(QStringLiteral("A"), 0, 700'000'000), app(QStringLiteral("B"), 0, 900'000'000, false),
              app(QStringLiteral("C"), 0, 1'500'000'000), app(QStringLiteral("D"), 0, 2'000'000'000),
              app(QStringLiteral("E"), 0, 1'000'000'000), app(QStringLiteral("F"), 0, 3'000'000'000)};
    s.front = QStringLiteral("F");
    const QSet<QString> idle{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                             QStringLiteral("E"), QStringLiteral("F")};
    const MacDiagnosis d = MacDiagnosis::diagnose(s, idle);
    ASSERT_EQ(d.suggestions.size(), 2);
    EXPECT_EQ(d.suggestions[0].title, QStringLiteral("Quit D"));
    EXPECT_EQ(d.suggestions[0].detail, QStringLiteral("1.9 GB, idle in the background"));
    EXPECT_EQ(d.suggestions[0].action, MacDiagnosis::Suggestion::Action(MacDiagnosis::Suggestion::Quit{QStringLiteral("D")}));
    EXPECT_EQ(d.suggestions[1].title, QStringLiteral("Quit C"));
    EXPECT_TRUE(MacDiagnosis::diagnose(s, {}).suggestions.isEmpty());
}

TEST(Diagnosis, OffersToStopServersIdleForMoreThanTwoHours)
{
    const double now = 1'000'000;
    const auto server = [now](std::int32_t pid, std::optional<double> idleFor, bool service = false) {
        DevServer d;
        d.pid = pid;
        d.startTime = 4000 + std::uint64_t(pid);
        d.command = QStringLiteral("python3");
        d.project = QStringLiteral("shop");
        d.ports = {3000, 5173};
        d.service = service;
        if (idleFor)
            d.idleSince = now - *idleFor;
        return d;
    };
    MacSnapshot s = calm();
    // Exactly two hours, in use, kept by systemd: none offered; 2 h 05: offered with its start time.
    const QList<DevServer> servers{server(10, 7200), server(11, std::nullopt), server(12, 90'000, true), server(13, 7500)};
    const MacDiagnosis d = MacDiagnosis::diagnose(s, {}, servers, now);
    ASSERT_EQ(d.suggestions.size(), 1);
    EXPECT_EQ(d.suggestions[0].title, QStringLiteral("Stop python3 in shop"));
    EXPECT_EQ(d.suggestions[0].detail, QStringLiteral("Port 3000, 5173, idle for 2 h 05"));
    EXPECT_EQ(d.suggestions[0].action,
              MacDiagnosis::Suggestion::Action(MacDiagnosis::Suggestion::StopServer{13, 4013}));

    // Two large idle apps come first; the server no longer fits.
    s.apps = {app(QStringLiteral("A"), 0, 1'500'000'000), app(QStringLiteral("B"), 0, 2'000'000'000), app(QStringLiteral("C"), 0, 900'000'000)};
    const MacDiagnosis full = MacDiagnosis::diagnose(s, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, servers, now);
    ASSERT_EQ(full.suggestions.size(), 2);
    EXPECT_TRUE(std::holds_alternative<MacDiagnosis::Suggestion::Quit>(full.suggestions[1].action));
    // One idle app, then the server.
    const MacDiagnosis mixed = MacDiagnosis::diagnose(s, {QStringLiteral("C")}, servers, now);
    ASSERT_EQ(mixed.suggestions.size(), 2);
    EXPECT_TRUE(std::holds_alternative<MacDiagnosis::Suggestion::StopServer>(mixed.suggestions[1].action));
}
