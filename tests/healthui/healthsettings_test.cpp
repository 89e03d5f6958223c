// Settings › Health: the sources rows computed from the store's values (one source named, a
// choice between several, what a chosen source lacks, "Mivel" as Apple Health), a choice written
// and taken back, the page itself loaded in a window with the wearables' forms, and the health
// export's import with its progress and outcome.

#include "healthui/healthsettings.h"
#include "healthui/healthuiviews.h"

#include "app/settingsstore.h"
#include "platform/signalwait.h"
#include "healthstore/healthsources.h"
#include "healthstore/healthstore.h"
#include "platform/memorysecretstore.h"
#include "signin/wearablesignins.h"
#include "wearables/fitbitauth.h"
#include "wearables/whoopauth.h"

#include "support/coro.h"
#include "support/finditem.h"
#include "support/testenv.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <functional>
#include <string_view>

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::health;

namespace {

DailyMetric metric(MetricKind kind, const QString &source, int daysAgo, double value = 50)
{
    return DailyMetric{startOfDay(QDateTime::currentDateTime().addDays(-daysAgo), QTimeZone::systemTimeZone()), kind, value,
                       source};
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString title(MetricKind kind)
{
    return QString::fromUtf8(info(kind).title).toLower();
}

} // namespace

TEST(HealthSettings, SourcesRowsSayWhoSpeaksForEachCategory)
{
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_TRUE(HealthSettingsSection::sourceRows({}, {}, {}, now).isEmpty()); // no data: no section

    // Only WHOOP has sleep: named, no choice, nothing lacking.
    QVariantList rows = HealthSettingsSection::sourceRows({metric(MetricKind::Sleep, "WHOOP", 1)}, {}, {}, now);
    ASSERT_EQ(rows.size(), 1);
    QVariantMap row = rows[0].toMap();
    EXPECT_EQ(row["title"].toString(), "Sleep");
    EXPECT_TRUE(row["single"].toBool());
    EXPECT_EQ(row["name"].toString(), "WHOOP");
    EXPECT_EQ(row["missing"].toString(), "");

    // Recovery from WHOOP and from the phone (its values and Mivel's own count as Apple Health);
    // only Apple Health has blood oxygen and wrist temperature.
    const QList<DailyMetric> recovery{metric(MetricKind::Recovery, "WHOOP", 1), metric(MetricKind::Recovery, "Mivel", 2),
                                      metric(MetricKind::Spo2, "Apple Health", 1),
                                      metric(MetricKind::WristTemp, "Apple Health", 3),
                                      metric(MetricKind::Recovery, "Fitbit", 70)}; // past the window
    rows = HealthSettingsSection::sourceRows(recovery, {}, {}, now);
    ASSERT_EQ(rows.size(), 1);
    row = rows[0].toMap();
    EXPECT_FALSE(row["single"].toBool());
    QStringList texts;
    for (const QVariant &item : row["items"].toList())
        texts << item.toMap()["text"].toString();
    EXPECT_EQ(texts, (QStringList{"Automatic — WHOOP", "WHOOP", "Apple Health"}));
    EXPECT_EQ(row["selected"].toString(), "");
    QStringList lacking{title(MetricKind::Spo2), title(MetricKind::WristTemp)};
    lacking.sort();
    EXPECT_EQ(row["missing"].toString(), "WHOOP doesn't measure " + QLocale().createSeparatedList(lacking)
                                             + " — that comes from Apple Health.");

    // Apple Health chosen: it lacks nothing; a kept choice whose source left the window is the
    // selection while WHOOP speaks.
    row = HealthSettingsSection::sourceRows(recovery, {}, {{"recovery", "Apple Health"}}, now)[0].toMap();
    EXPECT_EQ(row["selected"].toString(), "Apple Health");
    EXPECT_EQ(row["missing"].toString(), "");
    row = HealthSettingsSection::sourceRows(recovery, {}, {{"recovery", "Fitbit"}}, now)[0].toMap();
    EXPECT_EQ(row["selected"].toString(), "Fitbit");
    EXPECT_TRUE(row["missing"].toString().startsWith("WHOOP doesn't measure"));

    // Workouts from two sources: a choice, never a lacking line.
    const QDateTime start = now.addDays(-1);
    const QList<Workout> workouts{Workout{"Fitbit:1", "Run", start, start.addSecs(3600), "Fitbit", {}, {}, {}, {}, {}, {}},
                                  Workout{"w1", "Run", start, start.addSecs(3500), "WHOOP", {}, {}, {}, {}, {}, {}}};
    rows = HealthSettingsSection::sourceRows({}, workouts, {}, now);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap()["key"].toString(), "workouts");
    EXPECT_EQ(rows[0].toMap()["missing"].toString(), "");
}

TEST(HealthSettings, AChoiceIsWrittenAtOnceAndAutomaticTakesItBack)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingstest");
    HealthStore store(std::nullopt, &settings);
    ASSERT_TRUE(store.change([](HealthEdit &edit) {
        Merged merged;
        edit.addMetrics({metric(MetricKind::Recovery, "WHOOP", 1), metric(MetricKind::Recovery, "Apple Health", 1, 70)});
        return merged;
    }));
    int told = 0;
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.picksChanged = [&told] { ++told; };
    HealthSettingsSection section(services);
    ASSERT_EQ(section.sources().size(), 1);
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(store.series(MetricKind::Recovery, 3, now).value(0).source, "WHOOP");

    section.setPick("recovery", "Apple Health");
    EXPECT_EQ(sources::picks(settings), (SourcePicks{{"recovery", "Apple Health"}}));
    EXPECT_EQ(section.sources()[0].toMap()["selected"].toString(), "Apple Health");
    EXPECT_EQ(store.series(MetricKind::Recovery, 3, now).value(0).value, 70); // every view at once
    EXPECT_EQ(told, 1);
    section.setPick("recovery", "Apple Health"); // the same again writes nothing
    EXPECT_EQ(told, 1);
    section.setPick("recovery", "");
    EXPECT_TRUE(sources::picks(settings).empty());
    EXPECT_EQ(told, 2);
}

// The page loads with both wearables' forms and the sources section, and a typed Client ID and
// secret reach the settings and the keyring's record.
TEST(HealthSettings, ThePageShowsTheWearablesAndTheSources)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingspage");
    auto secrets = std::make_shared<MemorySecretStore>();
    signin::WearableSignIns signIns(secrets, folder.path(), folder.path());
    test::await(signIns.load({"whoop", "fitbit"}));
    QNetworkAccessManager network;
    signin::WearableAuth::Services parts;
    parts.network = &network;
    parts.settings = &settings;
    parts.signIns = &signIns;
    auto whoop = wearables::makeWhoopAuth(wearables::whoopHosts(settings, false), parts);
    auto fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(settings, false), parts);
    HealthStore store(std::nullopt, &settings);
    ASSERT_TRUE(store.change([](HealthEdit &edit) {
        edit.addMetrics({metric(MetricKind::Sleep, "Fitbit", 1)});
        return Merged{};
    }));
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.wearables = {whoop.get(), fitbit.get()};
    HealthSettingsSection section(services);

    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    EXPECT_NE(test::findIn(page.get(), "wearable_whoop"), nullptr);
    EXPECT_NE(test::findIn(page.get(), "wearable_fitbit"), nullptr);
    // Each field says whose it is; Fitbit's secret only for its server apps.
    for (const auto &[name, text] : {std::pair{"clientIDLabel_whoop", "WHOOP Client ID"},
                                     std::pair{"secretLabel_whoop", "WHOOP Client Secret"},
                                     std::pair{"clientIDLabel_fitbit", "Fitbit Client ID"},
                                     std::pair{"secretLabel_fitbit", "Fitbit Client Secret (Server apps only)"}}) {
        QObject *label = test::findIn(page.get(), QLatin1String(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->property("text").toString(), QLatin1String(text));
    }
    QObject *sources = test::findIn(page.get(), "healthSources");
    ASSERT_NE(sources, nullptr);
    EXPECT_TRUE(sources->property("visible").toBool());

    QObject *typedInto = test::findIn(page.get(), "secret_whoop");
    section.setClientID("whoop", " abc ");
    section.setSecret("whoop", "shh");
    // The forms are updated in place: the field the user is in stays (and keeps its focus).
    EXPECT_EQ(test::findIn(page.get(), "secret_whoop"), typedInto);
    EXPECT_EQ(settings.stringValue("whoop.clientID"), "abc");
    EXPECT_EQ(signIns.record("whoop").secret, "shh");
    const QVariantMap row = section.services()[0].toMap();
    EXPECT_EQ(row["key"].toString(), "whoop");
    EXPECT_TRUE(row["hasSecret"].toBool());
    EXPECT_FALSE(row["connected"].toBool());
    EXPECT_TRUE(row["steps"].toStringList().join(' ').contains("http://localhost:8789/whoop"));
    QObject *connect = test::findIn(page.get(), "connect_whoop");
    ASSERT_NE(connect, nullptr);
    EXPECT_TRUE(connect->property("enabled").toBool());
    EXPECT_FALSE(test::findIn(page.get(), "connect_fitbit")->property("enabled").toBool()); // no Client ID yet

    // The guide: its title, the address to paste, and "Copy" puts exactly it on the clipboard and
    // turns to "Copied", while the other guide's button still reads "Copy".
    EXPECT_EQ(test::findIn(page.get(), "guideTitle_whoop")->property("text").toString(), "Set up WHOOP once");
    // The paste step is numbered on from the two before it, with the field's name in bold.
    QObject *paste = test::findIn(page.get(), "redirectStep_whoop");
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->property("number").toInt(), 3);
    EXPECT_EQ(paste->property("text").toString(), "In Redirect URIs, paste exactly this address:");
    EXPECT_EQ(test::findIn(paste, "stepText")->property("text").toString(),
              "In <b>Redirect URIs</b>, paste exactly this address:");
    EXPECT_EQ(test::findIn(page.get(), "address_whoop")->property("text").toString(), "http://localhost:8789/whoop");
    EXPECT_TRUE(test::findIn(page.get(), "redirectWarning_whoop")->property("text").toString().startsWith(
        "Character for character: http (not https), localhost, port 8789, nothing after /whoop."));
    QGuiApplication::clipboard()->setText("something else");
    QObject *copy = test::findIn(page.get(), "copy_whoop");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->property("text").toString(), "Copy");
    QMetaObject::invokeMethod(copy, "clicked");
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "http://localhost:8789/whoop");
    EXPECT_EQ(test::findIn(page.get(), "copy_whoop")->property("text").toString(), "Copied");
    EXPECT_EQ(test::findIn(page.get(), "copy_fitbit")->property("text").toString(), "Copy");
}

// A wearable still signed in shows one row, "Connected" in green with Disconnect, and no guide or
// form; one whose renewal the service turned down says its sign-in expired above the guide, its
// fields and its Connect. The Health section opens the health dashboard.
TEST(HealthSettings, AConnectedWearableShowsOneRowAndAnExpiredOneItsGuideAgain)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingsstates");
    auto secrets = std::make_shared<MemorySecretStore>();
    signin::WearableSignIns signIns(secrets, folder.path(), folder.path());
    test::await(signIns.load({"whoop", "fitbit"}));
    signIns.save("whoop", {R"({"access":"at-1","refresh":"rt-1","expires":8e8})", "shh", true, std::nullopt});
    signIns.save("fitbit", {R"({"access":"at-2","refresh":"rt-2","expires":8e8})", std::nullopt, true, "rt-2"});
    settings.setValue("fitbit.clientID", "fb-app");
    QNetworkAccessManager network;
    signin::WearableAuth::Services parts;
    parts.network = &network;
    parts.settings = &settings;
    parts.signIns = &signIns;
    auto whoop = wearables::makeWhoopAuth(wearables::whoopHosts(settings, false), parts);
    auto fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(settings, false), parts);
    HealthStore store(std::nullopt, &settings);
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.wearables = {whoop.get(), fitbit.get()};
    int opened = 0;
    services.openDashboard = [&opened] { ++opened; };
    HealthSettingsSection section(services);

    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();
    const auto shown = [&](const char *name) {
        QObject *item = test::findIn(page.get(), QLatin1String(name));
        EXPECT_NE(item, nullptr) << name;
        return item && item->property("visible").toBool();
    };
    const std::pair<const char *, bool> rows[] = {
        {"connectedRow_whoop", true},  {"expiredRow_whoop", false}, {"guideTitle_whoop", false},
        {"clientID_whoop", false},     {"connect_whoop", false},    {"connectedRow_fitbit", false},
        {"expiredRow_fitbit", true},   {"guideTitle_fitbit", true}, {"clientID_fitbit", true},
        {"connect_fitbit", true},
    };
    for (const auto &[name, visible] : rows)
        EXPECT_EQ(shown(name), visible) << name;
    EXPECT_EQ(test::findIn(page.get(), "connectedLabel_whoop")->property("text").toString(), "Connected");
    EXPECT_EQ(test::findIn(page.get(), "expiredLabel_fitbit")->property("text").toString(),
              "Fitbit sign-in expired \u2014 connect again");
    EXPECT_TRUE(test::findIn(page.get(), "connect_fitbit")->property("enabled").toBool());

    // The refused row's Disconnect leaves the guide and the fields with the Client ID kept.
    QMetaObject::invokeMethod(test::findIn(page.get(), "disconnectExpired_fitbit"), "clicked");
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown("expiredRow_fitbit"));
    EXPECT_TRUE(shown("guideTitle_fitbit"));
    EXPECT_EQ(settings.stringValue("fitbit.clientID"), "fb-app");

    QObject *health = test::findIn(page.get(), "healthSection");
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->property("header").toString(), "Health");
    EXPECT_TRUE(health->property("footer").toString().endsWith(
        "Health data stays on this computer and isn't shared with your other AI apps."));
    ASSERT_TRUE(shown("healthDashboardRow"));
    QMetaObject::invokeMethod(test::findIn(page.get(), "openHealthDashboard"), "clicked");
    EXPECT_EQ(opened, 1);
}

namespace {

// An import the test ends: its share read so far, then the line or the error it ends with.
struct FakeImport {
    std::atomic<int> permille{-1};
    std::optional<std::expected<QString, QString>> outcome;
    QStringList paths;

    ExportRun start(const QString &path)
    {
        paths << path;
        return {finish(), [this]() -> std::optional<double> {
                    const int read = permille.load();
                    return read < 0 ? std::nullopt : std::optional<double>(read / 1000.0);
                }};
    }
    QCoro::Task<std::expected<QString, QString>> finish()
    {
        while (!outcome)
            co_await sleepFor(std::chrono::milliseconds(20));
        co_return *outcome;
    }
};

} // namespace

// "Import Health export…": the file chosen goes to the import once, its progress shows while it
// reads, and its outcome (a failed one in orange) stays on the page; a second choice meanwhile
// starts nothing.
TEST(HealthSettings, AHealthExportImportShowsItsProgressAndItsOutcome)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingsexport");
    HealthStore store(std::nullopt, &settings);
    FakeImport fake;
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.importExport = [&fake](QString path) { return fake.start(path); };
    HealthSettingsSection section(services);

    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(page);
    QObject *button = test::findIn(page.get(), "importHealthExport");
    QObject *bar = test::findIn(page.get(), "healthExportProgress");
    QObject *status = test::findIn(page.get(), "healthExportStatus");
    ASSERT_TRUE(button && bar && status);
    EXPECT_TRUE(test::findIn(page.get(), "healthExport")->property("visible").toBool());
    EXPECT_TRUE(button->property("enabled").toBool());

    section.importHealthExport(QUrl::fromLocalFile("/tmp/export.zip"));
    section.importHealthExport(QUrl::fromLocalFile("/tmp/other.zip")); // while one runs: nothing
    EXPECT_EQ(fake.paths, QStringList{"/tmp/export.zip"});
    EXPECT_FALSE(button->property("enabled").toBool());
    EXPECT_TRUE(status->property("text").toString().startsWith("Importing the health export"));
    fake.permille = 420;
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->property("visible").toBool(); }, 3000));
    EXPECT_NEAR(bar->property("value").toDouble(), 0.42, 1e-9);

    fake.outcome = std::unexpected(QStringLiteral("The export was read but couldn't be saved: disk full."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->property("enabled").toBool(); }, 3000));
    EXPECT_FALSE(bar->property("visible").toBool());
    EXPECT_EQ(status->property("text").toString(), "The export was read but couldn't be saved: disk full.");
    EXPECT_TRUE(section.healthExport()["failed"].toBool());

    // The next import, a good one, replaces the line.
    fake.outcome.reset();
    fake.permille = -1;
    section.importHealthExport(QUrl::fromLocalFile("/tmp/export.zip"));
    fake.outcome = QStringLiteral("Imported 3 days from Apple Health (Steps).");
    test::await(section.settled());
    EXPECT_EQ(status->property("text").toString(), "Imported 3 days from Apple Health (Steps).");
    EXPECT_FALSE(section.healthExport()["failed"].toBool());
}

// Settings › Health opened again after an import shows that import's outcome, failed or not.
TEST(HealthSettings, TheLastImportsOutcomeShowsWhenTheSectionIsMadeAgain)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingslast");
    HealthStore store(std::nullopt, &settings);
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("Imported 400 days from Apple Health and 241 workouts."), false},
        {QStringLiteral("The export was read but couldn't be saved: disk full."), true},
    };
    for (const auto &[text, failed] : cases) {
        HealthSettingsSection::Services services;
        services.settings = &settings;
        services.store = [&store]() -> HealthStore & { return store; };
        FakeImport fake;
        services.importExport = [&fake](QString path) { return fake.start(path); };
        services.lastImport = [last = std::pair{text, failed}]() -> std::optional<std::pair<QString, bool>> { return last; };
        HealthSettingsSection section(services);
        EXPECT_EQ(section.healthExport()["message"].toString(), text);
        EXPECT_EQ(section.healthExport()["failed"].toBool(), failed);
        EXPECT_FALSE(section.healthExport()["busy"].toBool());
    }
}

// The Health section reads top to bottom: the dashboard, the wearables, then the phone's export
// ("Apple Watch & iPhone") with the footer that tells how to bring it over.
TEST(HealthSettings, ThePhonesExportComesAfterTheWearables)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingsorder");
    auto secrets = std::make_shared<MemorySecretStore>();
    signin::WearableSignIns signIns(secrets, folder.path(), folder.path());
    test::await(signIns.load({"whoop", "fitbit"}));
    QNetworkAccessManager network;
    signin::WearableAuth::Services parts;
    parts.network = &network;
    parts.settings = &settings;
    parts.signIns = &signIns;
    auto whoop = wearables::makeWhoopAuth(wearables::whoopHosts(settings, false), parts);
    auto fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(settings, false), parts);
    HealthStore store(std::nullopt, &settings);
    FakeImport fake;
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.wearables = {whoop.get(), fitbit.get()};
    services.openDashboard = [] {};
    services.importExport = [&fake](QString path) { return fake.start(path); };
    HealthSettingsSection section(services);

    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(page);
    // The page's own sections in the order drawn, each named by what it holds.
    const auto place = [&](const char *name) {
        QObject *item = test::findIn(page.get(), QLatin1String(name));
        const QList<QQuickItem *> sections = qobject_cast<QQuickItem *>(page.get())->childItems();
        for (int i = 0; i < sections.size(); ++i)
            for (QObject *at = item; at; at = at->parent())
                if (at == sections[i])
                    return i;
        ADD_FAILURE() << name << " is not on the page";
        return -1;
    };
    EXPECT_LT(place("healthDashboardRow"), place("wearable_whoop"));
    EXPECT_LT(place("wearable_whoop"), place("wearable_fitbit"));
    EXPECT_LT(place("wearable_fitbit"), place("importHealthExport"));
    EXPECT_TRUE(test::findIn(page.get(), "healthExport")->property("visible").toBool());
    EXPECT_TRUE(test::findIn(page.get(), "healthExportSection")->property("footer").toString().startsWith(
        "Apple Watch, Amazfit (Zepp), Oura, Garmin and most other watches can sync into the phone's Health app"));
    EXPECT_EQ(test::findIn(page.get(), "healthSection")->property("footer").toString(), "");
}

// The Health section holds "Read new files on their own": it starts from the older
// "health.detect" while "files.auto" is unset, and the switch writes "files.auto". Each guide's
// developer site is the link in its title row and opens that site.
TEST(HealthSettings, TheHealthSectionReadsNewFilesAndEachGuideLinksItsSite)
{
    test::TempFolder folder;
    SettingsStore settings(folder.path(), "healthsettingsfiles");
    settings.setValue("health.detect", false);
    auto secrets = std::make_shared<MemorySecretStore>();
    signin::WearableSignIns signIns(secrets, folder.path(), folder.path());
    test::await(signIns.load({"whoop", "fitbit"}));
    QNetworkAccessManager network;
    signin::WearableAuth::Services parts;
    parts.network = &network;
    parts.settings = &settings;
    parts.signIns = &signIns;
    auto whoop = wearables::makeWhoopAuth(wearables::whoopHosts(settings, false), parts);
    auto fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(settings, false), parts);
    HealthStore store(std::nullopt, &settings);
    HealthSettingsSection::Services services;
    services.settings = &settings;
    services.store = [&store]() -> HealthStore & { return store; };
    services.wearables = {whoop.get(), fitbit.get()};
    QList<QUrl> opened;
    services.openSite = [&opened](const QUrl &site) { opened << site; };
    HealthSettingsSection section(services);

    QQmlEngine engine;
    prepareHealthAreaViews(engine);
    QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> page(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(&section)}}));
    ASSERT_TRUE(page) << component.errorString().toStdString();

    QObject *healthSection = test::findIn(page.get(), "healthSection");
    ASSERT_NE(healthSection, nullptr);
    QObject *files = test::findIn(healthSection, "filesAuto");
    ASSERT_NE(files, nullptr) << "the switch is in the Health section";
    EXPECT_EQ(files->property("title").toString(), "Read new files on their own");
    EXPECT_TRUE(files->property("detail").toString().startsWith("Downloads and email attachments: your AI reads each one"));
    EXPECT_FALSE(files->property("checked").toBool()) << "the older health.detect is followed";
    QObject *toggle = test::findIn(files, "switch");
    ASSERT_NE(toggle, nullptr);
    QMetaObject::invokeMethod(files, "toggled", Q_ARG(bool, true));
    EXPECT_EQ(settings.object("files.auto"), std::optional<QVariant>(true));
    EXPECT_TRUE(files->property("checked").toBool());
    EXPECT_TRUE(toggle->property("checked").toBool());
    QMetaObject::invokeMethod(files, "toggled", Q_ARG(bool, false));
    EXPECT_EQ(settings.object("files.auto"), std::optional<QVariant>(false));

    for (const char *key : {"whoop", "fitbit"}) {
        QObject *title = test::findIn(page.get(), QStringLiteral("guideTitle_%1").arg(QLatin1String(key)));
        QObject *site = test::findIn(page.get(), QStringLiteral("openSite_%1").arg(QLatin1String(key)));
        ASSERT_NE(title, nullptr) << key;
        ASSERT_NE(site, nullptr) << key;
        EXPECT_EQ(qobject_cast<QQuickItem *>(site)->parentItem(), qobject_cast<QQuickItem *>(title)->parentItem())
            << key << ": the link sits in the guide's title row";
        EXPECT_TRUE(site->property("text").toString().startsWith("Open ")) << key;
    }
    section.openGuide("whoop");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().host().contains("whoop")) << opened.first().toString().toStdString();
}

// Each wearable's Connect button ends where its fields end, at the form's trailing edge.
// The page in a window, over both wearables with nothing stored yet.
struct WearablesPage {
    // `before` fills the settings before the page is made.
    explicit WearablesPage(const char *name, const std::function<void(SettingsStore &)> &before = {})
        : settings(folder.path(), QString::fromLatin1(name))
    {
        if (before)
            before(settings);
        test::await(signIns.load({"whoop", "fitbit"}));
        parts.network = &network;
        parts.settings = &settings;
        parts.signIns = &signIns;
        // A sign-in waits for the browser's answer on a port of its own; the browser opens nothing.
        parts.port = freePort();
        parts.hooks.openBrowser = [](const QUrl &) { return true; };
        whoop = wearables::makeWhoopAuth(wearables::whoopHosts(settings, false), parts);
        fitbit = wearables::makeFitbitAuth(wearables::fitbitHosts(settings, false), parts);
        HealthSettingsSection::Services services;
        services.settings = &settings;
        services.store = [this]() -> HealthStore & { return store; };
        services.wearables = {whoop.get(), fitbit.get()};
        section = std::make_unique<HealthSettingsSection>(services);
        prepareHealthAreaViews(engine);
        QQmlComponent component(&engine, QUrl("qrc:/qt/qml/Mivel/HealthArea/HealthSettingsPage.qml"));
        made.reset(component.createWithInitialProperties({{"section", QVariant::fromValue<QObject *>(section.get())}}));
        error = component.errorString();
        page = qobject_cast<QQuickItem *>(made.get());
        if (!page)
            return;
        window.resize(900, 1400);
        page->setParentItem(window.contentItem());
        page->setWidth(900);
        window.show();
        exposed = QTest::qWaitForWindowExposed(&window);
    }
    QQuickItem *item(const QString &name) const { return qobject_cast<QQuickItem *>(test::findIn(page, name)); }

    test::TempFolder folder;
    SettingsStore settings;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    signin::WearableSignIns signIns{secrets, folder.path(), folder.path()};
    QNetworkAccessManager network;
    signin::WearableAuth::Services parts;
    std::unique_ptr<signin::WearableAuth> whoop;
    std::unique_ptr<signin::WearableAuth> fitbit;
    HealthStore store{std::nullopt, &settings};
    std::unique_ptr<HealthSettingsSection> section;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *page = nullptr;
    QString error;
    bool exposed = false;
};

// What is typed is written as it is typed: Connect is ready while the user is still in the secret
// field, and emptying the secret field removes the secret.
TEST(HealthSettings, TypedFieldsAreWrittenAtOnceAndAnEmptiedSecretIsRemoved)
{
    WearablesPage rig("healthsettingstyping");
    ASSERT_NE(rig.page, nullptr) << rig.error.toStdString();
    ASSERT_TRUE(rig.exposed);
    QQuickItem *id = rig.item(QStringLiteral("clientID_whoop"));
    QQuickItem *secret = rig.item(QStringLiteral("secret_whoop"));
    QQuickItem *connect = rig.item(QStringLiteral("connect_whoop"));
    ASSERT_TRUE(id && secret && connect);
    EXPECT_FALSE(connect->isEnabled());
    id->forceActiveFocus();
    for (const char c : std::string_view("client-42"))
        QTest::keyClick(&rig.window, c);
    secret->forceActiveFocus();
    for (const char c : std::string_view("shh"))
        QTest::keyClick(&rig.window, c);
    ASSERT_TRUE(secret->hasActiveFocus()) << "still in the field";
    EXPECT_EQ(rig.settings.stringValue("whoop.clientID"), "client-42");
    EXPECT_EQ(rig.signIns.record("whoop").secret, "shh");
    EXPECT_TRUE(connect->isEnabled());
    // Emptied, the secret goes from the keyring and Connect waits for one again.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&rig.window, Qt::Key_Backspace);
    EXPECT_FALSE(rig.signIns.record("whoop").secret.has_value());
    EXPECT_FALSE(connect->isEnabled());
}

// The field shows the Client ID stored; one typed with spaces around it and inside it is stored
// trimmed, while the field keeps showing what was typed.
TEST(HealthSettings, ATypedClientIDIsStoredTrimmedAndShownAsTyped)
{
    WearablesPage rig("healthsettingstrimmed",
                      [](SettingsStore &settings) { settings.setValue(QStringLiteral("whoop.clientID"), QStringLiteral("kept-id")); });
    ASSERT_NE(rig.page, nullptr) << rig.error.toStdString();
    ASSERT_TRUE(rig.exposed);
    EXPECT_EQ(rig.item(QStringLiteral("clientID_whoop"))->property("text").toString(), "kept-id");
    for (const char *key : {"whoop", "fitbit"}) {
        SCOPED_TRACE(key);
        QQuickItem *id = rig.item(QStringLiteral("clientID_%1").arg(QLatin1String(key)));
        ASSERT_NE(id, nullptr);
        id->forceActiveFocus();
        QMetaObject::invokeMethod(id, "selectAll");
        for (const char c : std::string_view(" my id "))
            QTest::keyClick(&rig.window, c);
        EXPECT_EQ(id->property("text").toString(), " my id ");
        EXPECT_EQ(rig.settings.stringValue(QStringLiteral("%1.clientID").arg(QLatin1String(key))), "my id");
    }
}

TEST(HealthSettings, EachConnectButtonSitsAtTheTrailingEdgeOfItsForm)
{
    WearablesPage rig("healthsettingsconnectedge");
    ASSERT_NE(rig.page, nullptr) << rig.error.toStdString();
    ASSERT_TRUE(rig.exposed);
    QQuickItem *page = rig.page;
    for (const char *key : {"whoop", "fitbit"}) {
        auto *button = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("connect_%1").arg(QLatin1String(key))));
        auto *field = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("secret_%1").arg(QLatin1String(key))));
        ASSERT_NE(button, nullptr) << key;
        ASSERT_NE(field, nullptr) << key;
        const qreal buttonEnd = button->mapToItem(page, QPointF(button->width(), 0)).x();
        const qreal fieldEnd = field->mapToItem(page, QPointF(field->width(), 0)).x();
        EXPECT_GT(button->width(), 0) << key;
        EXPECT_NEAR(buttonEnd, fieldEnd, 1.0) << key;
    }
}

// One sign-in at a time: while WHOOP waits for the browser, both forms say so and neither Connect
// can start another; when it ends, both are ready again.
TEST(HealthSettings, OneSignInHoldsBothConnectButtons)
{
    WearablesPage rig("healthsettingsonesignin");
    ASSERT_NE(rig.page, nullptr) << rig.error.toStdString();
    ASSERT_TRUE(rig.exposed);
    rig.section->setClientID("whoop", "whoop-id");
    rig.section->setSecret("whoop", "shh");
    rig.section->setClientID("fitbit", "fitbit-id");
    QQuickItem *whoopConnect = rig.item(QStringLiteral("connect_whoop"));
    QQuickItem *fitbitConnect = rig.item(QStringLiteral("connect_fitbit"));
    ASSERT_TRUE(whoopConnect && fitbitConnect);
    ASSERT_TRUE(whoopConnect->isEnabled());
    ASSERT_TRUE(fitbitConnect->isEnabled());

    rig.section->connectService("whoop");
    ASSERT_TRUE(rig.whoop->connecting());
    for (const char *key : {"whoop", "fitbit"}) {
        EXPECT_FALSE(rig.item(QStringLiteral("connect_%1").arg(QLatin1String(key)))->isEnabled()) << key;
        EXPECT_TRUE(rig.item(QStringLiteral("connectBusy_%1").arg(QLatin1String(key)))->isVisible()) << key;
    }
    rig.section->connectService("fitbit");
    EXPECT_FALSE(rig.fitbit->connecting()) << "no second sign-in starts";

    rig.whoop->cancelConnect();
    test::await(rig.section->settled());
    EXPECT_TRUE(whoopConnect->isEnabled());
    EXPECT_TRUE(fitbitConnect->isEnabled());
    EXPECT_FALSE(rig.item(QStringLiteral("connectBusy_fitbit"))->isVisible());
}

// The last sign-in's outcome: a failure with the orange warning, otherwise the check mark; its
// words can be selected and copied.
TEST(HealthSettings, TheLastOutcomeSaysWhetherItFailedAndCanBeCopied)
{
    WearablesPage rig("healthsettingsoutcome");
    ASSERT_NE(rig.page, nullptr) << rig.error.toStdString();
    ASSERT_TRUE(rig.exposed);
    rig.section->setClientID("whoop", "whoop-id");
    rig.section->setSecret("whoop", "shh");
    QQuickItem *status = rig.item(QStringLiteral("status_whoop"));
    QQuickItem *symbol = rig.item(QStringLiteral("statusSymbol_whoop"));
    ASSERT_TRUE(status && symbol);
    EXPECT_FALSE(status->isVisible()) << "nothing to say yet";
    rig.section->connectService("whoop");
    rig.whoop->cancelConnect();
    test::await(rig.section->settled());
    ASSERT_TRUE(status->isVisible());
    EXPECT_FALSE(status->property("text").toString().isEmpty());
    EXPECT_EQ(symbol->property("name").toString(), "exclamationmark.triangle.fill");
    EXPECT_TRUE(status->property("selectByMouse").toBool());
    QMetaObject::invokeMethod(status, "selectAll");
    EXPECT_EQ(status->property("selectedText").toString(), status->property("text").toString());
    // Disconnecting says so without a warning.
    rig.section->disconnectService("whoop");
    EXPECT_TRUE(status->property("text").toString().contains("disconnected"));
    EXPECT_EQ(symbol->property("name").toString(), "checkmark.circle.fill");
}
