// The health area's insights and nudges as the root and the scheduler reach them: the nudges'
// refresh tells a due recheck, a dinner idea and a break reminder through the area's queue once
// each, the insights' refresh builds the day table off the main thread, a change of the store
// schedules a refresh once its hook is set, Settings › Health carries the nudges' switches, and the shut-down leaves nothing waiting.
#include "shell/healtharea.h"

#include "../agent/tooltestsupport.h"
#include "agent/tools/toolcatalogue.h"
#include "app/calendarfolders.h"
#include "app/settingsstore.h"
#include "dashboard/palette/palettesearch.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"
#include "healthstore/healthinsights.h"
#include "healthstore/healthnudges.h"
#include "healthstore/healthstore.h"
#include "healthui/healthmodel.h"
#include "mail/understanding/featurehandlers.h"
#include "mail/understanding/mailreadings.h"
#include "platform/filepicker.h"
#include "platform/memorysecretstore.h"
#include "support/coro.h"
#include "support/wait.h"
#include "shelldoubles.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrl>
#include <QSet>
#include <QSignalSpy>
#include <QThreadPool>

#include <thread>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::test;

namespace {

const AreaRefresh *refreshNamed(const QList<AreaRefresh> &refreshes, const QString &name)
{
    for (const AreaRefresh &refresh : refreshes)
        if (refresh.name == name)
            return &refresh;
    return nullptr;
}

TEST(HealthArea, TheInsightsAndNudgesRunOnTheSchedulersRefreshes)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    QList<HealthNotice> posted;
    QSet<QString> told;
    area.useNotices([&](const HealthNotice &notice, const QDateTime &) {
        if (told.contains(notice.key))
            return false;
        posted.append(notice);
        told.insert(notice.key);
        return true;
    });
    area.useNoticeTold([&](const QString &key) { return told.contains(key); });

    const QDateTime now = QDateTime(QDate(2026, 7, 10), QTime(11, 0));
    health::LabMarker ldl;
    ldl.key = QStringLiteral("ldl");
    ldl.name = QStringLiteral("LDL cholesterol");
    ldl.value = 4.1;
    ldl.high = 3.0;
    ldl.unit = QStringLiteral("mmol/L");
    ldl.date = now.addMonths(-4);
    ASSERT_TRUE(area.store().importMarkers({ldl}));

    const QList<AreaRefresh> refreshes = area.refreshes();
    const AreaRefresh *nudges = refreshNamed(refreshes, QStringLiteral("health nudges"));
    const AreaRefresh *insights = refreshNamed(refreshes, QStringLiteral("health insights"));
    ASSERT_TRUE(nudges && insights);
    EXPECT_LE(nudges->every.count(), 60) << "every check of the scheduler";
    EXPECT_EQ(insights->every, std::chrono::hours(3));

    await(nudges->run(now));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].key, QStringLiteral("health:retest:ldl|") + QString::number(ldl.date.toSecsSinceEpoch()));
    EXPECT_EQ(posted[0].title, QStringLiteral("Time to recheck LDL cholesterol?"));
    await(nudges->run(now.addSecs(60)));
    EXPECT_EQ(posted.size(), 1);

    // A day whose meals leave 30 g of the protein goal at 18:30: one dinner idea through the area.
    ASSERT_TRUE(food::NutritionGoals::save(settings, food::NutritionGoals{2000, 100, std::nullopt, std::nullopt}));
    food::Meal lunch;
    lunch.date = QDateTime(now.date(), QTime(12, 30));
    lunch.kind = food::Meal::Kind::Lunch;
    lunch.title = QStringLiteral("Lunch");
    lunch.items = {food::FoodItem{QStringLiteral("Pasta"), 300.0, std::nullopt, 900, 70, 120, 20, std::nullopt,
                                  std::nullopt, std::nullopt}};
    ASSERT_NE(area.meals(), nullptr);
    ASSERT_TRUE(area.meals()->add(lunch));
    const QDateTime evening(now.date(), QTime(18, 30));
    await(nudges->run(evening));
    await(nudges->run(evening.addSecs(60)));
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted[1].key, QStringLiteral("health:dinner:") + QString::number(evening.date().startOfDay().toSecsSinceEpoch()));
    EXPECT_TRUE(posted[1].title.startsWith(QStringLiteral("Dinner idea: "))) << posted[1].title.toStdString();

    // Two hours at the computer with pauses of a minute or two, as the screen memory hands them
    // over: one break reminder, never while the screen is locked.
    const QDateTime noon(now.date().addDays(1), QTime(12, 0));
    bool locked = true;
    QList<std::pair<QDateTime, QDateTime>> asked;
    area.useScreen(
        [&](QDateTime from, QDateTime to) -> QCoro::Task<std::optional<QList<std::pair<QDateTime, QDateTime>>>> {
            asked.append({from, to});
            co_return QList<std::pair<QDateTime, QDateTime>>{
                {QDateTime(noon.date(), QTime(10, 0)), QDateTime(noon.date(), QTime(10, 50))},
                {QDateTime(noon.date(), QTime(10, 52)), QDateTime(noon.date(), QTime(11, 40))},
                {QDateTime(noon.date(), QTime(11, 41)), QDateTime(noon.date(), QTime(11, 59, 30))}};
        },
        [&] { return locked; });
    await(nudges->run(noon));
    EXPECT_EQ(posted.size(), 2) << "the screen is locked";
    EXPECT_TRUE(asked.isEmpty()) << "nothing is read while it is";
    locked = false;
    await(nudges->run(noon));
    await(nudges->run(noon.addSecs(20)));
    ASSERT_EQ(posted.size(), 3);
    EXPECT_EQ(posted[2].key, QStringLiteral("health:break:") + QString::number(noon.date().startOfDay().toSecsSinceEpoch()));
    EXPECT_EQ(posted[2].title, health::HealthNudges::breakTitle(7200));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), (std::pair{noon.addSecs(-14400), noon}));

    health::HealthInsights *model = area.insights();
    ASSERT_NE(model, nullptr);
    QSignalSpy refreshed(model, &health::HealthInsights::refreshed);
    await(insights->run(now));
    ASSERT_TRUE(refreshed.wait(10000));
    EXPECT_EQ(model->days().size(), health::kInsightDays);
    EXPECT_FALSE(model->noForecast().isEmpty()) << "no history: no forecast, and why";

    // Once the launch step has hooked the store, its changes schedule a refresh.
    for (AreaStep &step : area.steps())
        if (step.name == QStringLiteral("health insights"))
            step.run();
    QThreadPool::globalInstance()->waitForDone();
    ASSERT_TRUE(area.store().addLog(health::HealthLog{QUuid::createUuid(), QStringLiteral("water"), 250, std::nullopt,
                                                      QDateTime::currentDateTime()}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->pendingDelaySeconds().has_value());

    QObject page;
    const QList<AreaSettingsTab> tabs = area.settingsTabs();
    ASSERT_EQ(tabs.size(), 2);
    // Settings › Food: the photo model's field writes its setting; with no engine handed in, it
    // says photos can't be read.
    EXPECT_EQ(tabs[1].id, QStringLiteral("food"));
    QObject *food = tabs[1].properties(&page).value(QStringLiteral("food")).value<QObject *>();
    ASSERT_NE(food, nullptr);
    QMetaObject::invokeMethod(food, "setPhotoModel", Q_ARG(QString, QStringLiteral(" llava:7b ")));
    EXPECT_EQ(settings.stringValue(QStringLiteral("food.photoModel")), QStringLiteral("llava:7b"));
    EXPECT_TRUE(food->property("place").toString().contains(QStringLiteral("can't be read")));
    QObject *switches = tabs[0].properties(&page).value(QStringLiteral("nudges")).value<QObject *>();
    ASSERT_NE(switches, nullptr);
    EXPECT_TRUE(switches->property("breaks").toBool());
    EXPECT_TRUE(switches->property("dinnersOffered").toBool());
    EXPECT_TRUE(switches->property("dinners").toBool());

    area.shutDown();
    EXPECT_FALSE(model->pendingDelaySeconds().has_value());
}

// A chooser that answers as told and keeps what it was asked.
class ToldPicker final : public FilePicker
{
public:
    QCoro::Task<FilePickAnswer> pick(FilePickRequest request, QString) override
    {
        asked.append(request);
        co_return answer;
    }
    FilePickAnswer answer;
    QList<FilePickRequest> asked;
};

// "For my doctor" asks the desktop's chooser where the PDF goes: Cancel writes nothing and says
// nothing; a chosen file gets the summary and is opened.
TEST(HealthArea, TheDoctorsSummaryGoesWhereTheChooserSays)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    QStringList opened;
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    parts.openFile = [&](const QString &path) {
        opened.append(path);
        return true;
    };
    HealthArea area(std::move(parts));
    auto picker = std::make_shared<ToldPicker>();
    area.useFilePicker(picker);
    health::HealthModel &model = area.model();
    const auto summarize = [&] {
        model.makeDoctorSummary();
        QElapsedTimer waited;
        waited.start();
        while (model.summarizing() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(model.summarizing());
    };

    const QString chosen = QDir(folder.path()).filePath(QStringLiteral("papers/for the doctor"));
    picker->answer = FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}};
    summarize();
    ASSERT_EQ(picker->asked.size(), 1);
    const FilePickRequest &asked = picker->asked.first();
    const QString proposed = asked.currentName;
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.currentName.startsWith(QStringLiteral("Health summary for my doctor \u2013 ")))
        << asked.currentName.toStdString();
    EXPECT_TRUE(asked.currentName.endsWith(QStringLiteral(".pdf")));
    EXPECT_FALSE(asked.currentName.contains(u'/'));
    // a home without Documents: the chooser opens on the home itself
    ASSERT_FALSE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    EXPECT_EQ(asked.currentFolder, QDir::homePath());
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_EQ(asked.filters.first().patterns, QStringList{QStringLiteral("*.pdf")});
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("papers")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(model.message().isEmpty()) << model.message().toStdString();

    picker->answer = FilePickAnswer{FilePickAnswer::Kind::Chosen, {chosen}};
    summarize();
    QFile pdf(chosen + QStringLiteral(".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << model.message().toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_EQ(opened, QStringList{chosen + QStringLiteral(".pdf")});
    EXPECT_TRUE(model.message().contains(chosen)) << model.message().toStdString();

    // A chooser that doesn't answer hands the page's own save dialog the name and Documents; the
    // file chosen there gets the summary; nothing is written before, and nothing goes wrong.
    QStringList unavailable;
    QObject::connect(&model, &health::HealthModel::doctorPickerUnavailable, [&](const QString &name, const QUrl &folder) {
        unavailable << name << folder.toLocalFile();
    });
    picker->answer = FilePickAnswer{FilePickAnswer::Kind::Unavailable, {}};
    ASSERT_TRUE(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    summarize();
    ASSERT_EQ(unavailable.size(), 2);
    EXPECT_EQ(unavailable[0], proposed);
    EXPECT_EQ(unavailable[1], QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(model.alert().isEmpty()) << model.alert().toStdString();
    EXPECT_EQ(opened.size(), 1);
    const QString there = QDir(folder.path()).filePath(QStringLiteral("dialog.pdf"));
    model.saveDoctorSummaryTo(QUrl::fromLocalFile(there));
    QElapsedTimer waited;
    waited.start();
    while (model.summarizing() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QFile fromDialog(there);
    ASSERT_TRUE(fromDialog.open(QIODevice::ReadOnly)) << model.alert().toStdString();
    EXPECT_TRUE(fromDialog.read(5) == "%PDF-");
    EXPECT_EQ(opened.last(), there);
    EXPECT_EQ(picker->asked.size(), 3) << "the dialog's file isn't asked for again";
    area.shutDown();
}

// What the health tools write into the calendar reaches the alarms and the insights' meetings.
TEST(HealthArea, TheHealthToolsCalendarWritesMakeTheAlarmsAndInsightsLookAgain)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    int written = 0;
    HealthArea::TrainingCalendar calendar;
    calendar.written = [&] { ++written; };
    area.useTrainingCalendar(std::move(calendar));
    ASSERT_NE(area.insights(), nullptr);
    EXPECT_FALSE(area.insights()->pendingDelaySeconds().has_value());
    std::thread([&] { area.calendarWritten(); }).join(); // as a tool off the main thread
    QCoreApplication::processEvents();
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(area.insights()->pendingDelaySeconds().has_value());
    area.shutDown();
}

// The week's training and a walk put in the calendar through the area's own tools each tell the
// alarms and have the insights read the meetings again.
TEST(HealthArea, ScheduledTrainingThroughTheAreasToolsTellsTheCalendarsReaders)
{
    const QString tomorrow = QDateTime::currentDateTime().addDays(1).date().toString(Qt::ISODate);
    const struct {
        const char *tool;
        QJsonObject arguments;
    } cases[] = {
        {"schedule_training", {}},
        {"schedule_activity", {{"activity", "walk"}, {"start", tomorrow + QStringLiteral("T10:00:00")}, {"minutes", 30}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tool);
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        const QString calendars = folder.file(QStringLiteral("cal"));
        ASSERT_TRUE(QDir().mkpath(calendars + QStringLiteral("/personal")));
        settings.setValue(QLatin1String(calendarfolders::kFoldersKey), QStringList{calendars});
        settings.setValue(QLatin1String(calendarfolders::kCalendarAccessKey), true);
        HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
        parts.signInPort = 0;
        HealthArea area(std::move(parts));
        int written = 0;
        HealthArea::TrainingCalendar calendar;
        calendar.written = [&] { ++written; };
        area.useTrainingCalendar(std::move(calendar));
        ASSERT_FALSE(area.insights()->pendingDelaySeconds().has_value());
        ToolCatalogue catalogue;
        area.addTools(catalogue);
        catalogue.setMustAskRule(&ToolCatalogue::mustAskReason);
        UndoJournal journal{std::nullopt};
        auto context = std::make_shared<FakeToolContext>(&journal);
        context->approve = true;
        const ToolReply reply = await(catalogue.build().run(QString::fromLatin1(c.tool), c.arguments, context));
        ASSERT_FALSE(reply.isError) << reply.text.toStdString();
        const qsizetype files = QDir(calendars + QStringLiteral("/personal")).entryList({QStringLiteral("*.ics")}).size();
        ASSERT_GT(files, 0) << reply.text.toStdString();
        if (QLatin1String(c.tool) == QLatin1String("schedule_training"))
            EXPECT_EQ(files, QJsonDocument::fromJson(reply.text.toUtf8()).object().value(QStringLiteral("added")).toInt());
        QCoreApplication::processEvents();
        EXPECT_EQ(written, 1);
        EXPECT_TRUE(area.insights()->pendingDelaySeconds().has_value());
        area.shutDown();
    }
}

// The mail reader as far as the health area meets it: it keeps the handlers registered.
class KeptHandlers final : public MailReadings
{
public:
    std::map<ReadingFeature, std::shared_ptr<FeatureHandler>> handlers;
    void registerHandler(ReadingFeature feature, std::shared_ptr<FeatureHandler> handler) override
    {
        handlers[feature] = std::move(handler);
    }
    void setFileRoute(FileRouteKind, std::shared_ptr<FileRoute>) override {}
    void offerOpenBills(OpenBills) override {}
    void offerKnownPayments(KnownPayments) override {}
    [[nodiscard]] bool readingAllowed() const override { return true; }
    [[nodiscard]] ReadAlone readAlone() override { return {}; }
    [[nodiscard]] std::optional<QString> unreadMail() const override { return std::nullopt; }
    [[nodiscard]] TextSense &textSense() override { std::terminate(); } // the health area never asks
};

// An appointment read from a mail reaches the follow-ups card the open health page shows,
// without a reload of the page.
TEST(HealthArea, AnAppointmentFromMailShowsOnTheOpenFollowUpsCard)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    KeptHandlers mail;
    area.useMailReadings(mail);
    ASSERT_TRUE(mail.handlers.contains(ReadingFeature::FollowUps));
    const QList<AreaDashboardPage> pages = area.dashboardPages();
    ASSERT_FALSE(pages.isEmpty());
    QObject page;
    QObject *card = pages.first().properties(&page).value(QStringLiteral("followUps")).value<QObject *>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->property("appointments").toList().isEmpty());

    const QDateTime now = QDateTime::currentDateTime();
    StoredReading stored;
    stored.id = QStringLiteral("m1");
    stored.reading.kind = QStringLiteral("appointment");
    stored.reading.summary = QStringLiteral("Check-up booked");
    stored.reading.when = now.addDays(5).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00");
    stored.reading.appointment = QStringLiteral("dentist");
    stored.reading.from = QStringLiteral("dent.it");
    stored.reading.verifiedFrom = QStringLiteral("dent.it");
    stored.reading.at = now;
    const HandOffResult taken = await(mail.handlers.at(ReadingFeature::FollowUps)->applyRecent({stored}, now, true));
    ASSERT_TRUE(taken.has_value()) << taken.error().toStdString();
    EXPECT_TRUE(*taken);
    QElapsedTimer waited;
    waited.start();
    while (card->property("appointments").toList().isEmpty() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThreadPool::globalInstance()->waitForDone(10);
    }
    ASSERT_EQ(card->property("appointments").toList().size(), 1);
    area.shutDown();
}

} // namespace

// The jump palette over the health page the area registers: every part of the page is a place,
// Training too, opening its part.
TEST(HealthArea, ThePalettesHealthPlacesAreThePagesParts)
{
    TempFolder folder;
    SettingsStore settings(folder.path(), "test");
    HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
    parts.signInPort = 0;
    HealthArea area(std::move(parts));
    const QList<PalettePlace> places = palettePlaces(dashboardPagesOf(area.dashboardPages()));
    const PaletteRows rows = paletteRows(u"train", {}, places);
    QList<PalettePlace> found;
    for (const PaletteRow &row : rows.rows)
        if (row.kind == PaletteRow::Kind::Place)
            found << places.at(row.index);
    // The health page itself (its detail names training), then its Training part.
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found.at(0).title, QStringLiteral("Health"));
    EXPECT_EQ(found.at(1).title, QStringLiteral("Training"));
    EXPECT_EQ(found.at(1).section, DashboardSection::Health);
    EXPECT_EQ(found.at(1).focus, std::optional<QString>(QStringLiteral("training")));
    for (const char *part : {"Recovery", "Sleep and heart", "Body and habits", "Food", "Blood work"})
        EXPECT_TRUE(std::any_of(places.begin(), places.end(), [&](const PalettePlace &p) { return p.title == QLatin1String(part); }))
            << part;
    area.shutDown();
}

// Settings › Health's "Import Health export…" opens the health page, whose busy line says the
// import runs until it ends; then the page says how many days came in, none too.
TEST(HealthArea, AnExportImportedFromSettingsShowsOnTheHealthPage)
{
    const struct {
        const char *what;
        int daysAgo;
        const char *message;
    } cases[] = {
        {"a day of steps", 2, "Imported 1 day from Apple Health."},
        {"nothing of the last 400 days", 500, "Imported 0 days from Apple Health."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        SettingsStore settings(folder.path(), "test");
        HealthArea::Parts parts{settings, std::make_shared<MemorySecretStore>(), folder.path(), true, {}, {}};
        parts.signInPort = 0;
        HealthArea area(std::move(parts));
        FakeAreaShell shell;
        area.attach(shell);
        const QByteArray day = QDateTime::currentDateTime().addDays(-c.daysAgo).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HealthData locale=\"en_US\">\n"
                               " <Record type=\"HKQuantityTypeIdentifierStepCount\" sourceName=\"iPhone\" unit=\"count\""
                               " value=\"5200\" startDate=\"" + day + " 09:00:00 +0100\" endDate=\"" + day
                               + " 09:30:00 +0100\"/>\n</HealthData>\n";
        QFile file(QDir(folder.path()).filePath(QStringLiteral("export.xml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();

        QObject page;
        const QList<AreaSettingsTab> tabs = area.settingsTabs();
        ASSERT_FALSE(tabs.isEmpty());
        QObject *section = tabs[0].properties(&page).value(QStringLiteral("section")).value<QObject *>();
        ASSERT_NE(section, nullptr);
        const QString importing = QString::fromUtf8("Importing Apple Health \u2014 big exports take a minute\u2026");
        QStringList busyLines;
        QObject::connect(&area.model(), &health::HealthModel::syncChanged, &page,
                         [&] { busyLines << area.model().busy(); });
        // The insights refreshed just before: an import still reaches their day table at once.
        health::HealthInsights *insights = area.insights();
        ASSERT_NE(insights, nullptr);
        insights->refreshIfStale(QDateTime::currentDateTime(), 0);
        ASSERT_TRUE(test::waitUntil([&] { return insights->updated().isValid() && !insights->working(); },
                                    std::chrono::seconds(10)));
        const QDateTime refreshedBefore = insights->updated();
        const QList<LifeDay> daysBefore = insights->days();
        ASSERT_TRUE(QMetaObject::invokeMethod(section, "importHealthExport", Q_ARG(QUrl, QUrl::fromLocalFile(file.fileName()))));
        EXPECT_TRUE(shell.calls.contains(QStringLiteral("open mivel://health"))) << shell.calls.join(u'|').toStdString();
        EXPECT_TRUE(busyLines.contains(importing)) << busyLines.join(u'|').toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return area.model().busy().isEmpty(); }, std::chrono::seconds(30)));
        EXPECT_EQ(area.model().message(), QString::fromUtf8(c.message));
        if (c.daysAgo < 400) {
            EXPECT_TRUE(test::waitUntil([&] { return insights->updated() > refreshedBefore && !insights->working(); },
                                        std::chrono::seconds(5)))
                << "the import waits for the insights' usual ten minutes";
            EXPECT_NE(insights->days(), daysBefore) << "the imported steps are in the day table";
        }
        area.shutDown();
    }
}
