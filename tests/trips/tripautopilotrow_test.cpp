#include "trips/qml/tripautopilotrowmodel.h"
#include "trips/tripviews.h"
#include "trips/tripprep.h"
#include "trips/tripstestsupport.h"

#include "support/filesizelimit.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

using namespace mivel;
using mivel::test::utc;

namespace {

Trip flightTo(const char *number, const char *from, const char *to, const QDateTime &departs)
{
    Trip t;
    t.number = QString::fromLatin1(number);
    t.from.code = QString::fromLatin1(from);
    t.to = {QString::fromLatin1(to), QString()};
    t.departs = departs;
    t.arrives = departs.addSecs(9 * 3600);
    t.confidence = Confidence::High;
    return t;
}

class TripRow : public ::testing::Test
{
protected:
    test::TempFolder folder;
    TripAutopilot::PackingStore packing{folder.file(QStringLiteral("packing.json")), {}};
    TripPreparation prep;
    QDateTime clock = utc("2026-05-01T09:00:00Z");
    QList<Trip> upcoming;
    QList<TravelDocument> documents;
    QList<QUrl> opened;

    void SetUp() override
    {
        prep.upcoming = [this](QDateTime) -> QCoro::Task<QList<Trip>> { co_return upcoming; };
        prep.packing = &packing;
        prep.visas = std::make_shared<VisaCheck::Stores>(folder.path());
        prep.documents = [this] { return documents; };
        prep.open = [this](const QUrl &url) { opened << url; };
        prep.now = [this] { return clock; };
        TripAutopilotRowModel::setServices(&prep);
    }
    void TearDown() override { TripAutopilotRowModel::setServices(nullptr); }

    void storeAnswer(const QString &key, VisaCheck::Need need, std::optional<QString> source)
    {
        VisaCheck::Answer a;
        a.need = need;
        a.source = std::move(source);
        a.checked = clock;
        prep.visas->answers.modify([&](auto &answers) { answers[key] = a; });
    }

    void loadRow(TripAutopilotRowModel &row, const Trip &trip)
    {
        QSignalSpy done(&row, &TripAutopilotRowModel::loaded);
        row.setTripValue(trip);
        ASSERT_TRUE(test::waitUntil([&] { return done.count() > 0 && !row.loading(); }));
    }
};

TEST_F(TripRow, AFlightTenDaysOutLoadsPassportVisaAndPacking)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(10));
    upcoming = {t};
    storeAnswer(QStringLiteral("DE>US>visit"), VisaCheck::Need::Authorisation, QStringLiteral("https://esta.cbp.dhs.gov/"));
    documents = {TravelDocument{true, clock.addDays(30), QStringLiteral("DE")}};
    TripAutopilotRowModel row;
    loadRow(row, t);
    EXPECT_EQ(row.passportText(), QStringLiteral("Passport runs out soon"));
    EXPECT_TRUE(row.visaShown());
    EXPECT_EQ(row.visaSymbol(), QStringLiteral("doc.badge.clock.fill"));
    EXPECT_EQ(row.checkInState(), QStringLiteral("soon"));
    EXPECT_TRUE(row.checkInPhrase().startsWith(QStringLiteral("Check-in opens ")));
    ASSERT_TRUE(row.packingShown());
    EXPECT_EQ(row.packingLabel(), QStringLiteral("Packing 0/%1").arg(row.packingValue()->items.size()));
    EXPECT_EQ(packing.value().count(t.id()), 1u);

    // A tick is saved at once and shows in the count.
    row.toggle(QStringLiteral("p1"));
    EXPECT_EQ(row.packingLabel().left(10), QStringLiteral("Packing 1/"));
    TripAutopilot::PackingStore reread(folder.file(QStringLiteral("packing.json")), {});
    EXPECT_EQ(reread.value().at(t.id()).items.at(1).checked, true);

    row.openVisaPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().host(), QStringLiteral("esta.cbp.dhs.gov"));
}

TEST_F(TripRow, TheJetLagPillShowsInTheWeekBeforeAFlightAcrossTheClock)
{
    // Frankfurt (UTC+2 in May) to Tokyo (UTC+9).
    const Trip t = flightTo("LH 716", "FRA", "HND", clock.addDays(8));
    upcoming = {t};
    TripAutopilotRowModel row;
    loadRow(row, t);
    EXPECT_TRUE(row.jetLag().isEmpty()) << "eight days out: a plan, but no pill yet";

    clock = t.departs.addSecs(-(6 * 86400 + 23 * 3600));
    row.refreshClock();
    QVariantMap plan = row.jetLag();
    EXPECT_EQ(plan.value(QStringLiteral("text")).toString(), QStringLiteral("Jet lag \u00B7 Clock +7 h"));
    EXPECT_EQ(plan.value(QStringLiteral("title")).toString(), QStringLiteral("Going east: sleep a little earlier each night"));
    EXPECT_EQ(plan.value(QStringLiteral("nights")).toList().size(), 3);
    EXPECT_TRUE(plan.value(QStringLiteral("nights")).toList().first().toMap().value(QStringLiteral("times")).toString()
                    .startsWith(QStringLiteral("Bed ")));
    EXPECT_EQ(plan.value(QStringLiteral("footnote")).toString(),
              QStringLiteral("From an 11 pm bedtime. General guidance on the body clock."));

    // With the user's own week of bedtimes the plan says so.
    prep.usualSleep = [] { return JetLag::UsualSleep{22.5, 7.0}; };
    plan = row.jetLag();
    EXPECT_EQ(plan.value(QStringLiteral("footnote")).toString(),
              QStringLiteral("From your usual bedtime. General guidance on the body clock."));

    // A train never has one.
    Trip train = t;
    train.kind = Trip::Kind::Train;
    row.setTripValue(train);
    EXPECT_TRUE(row.jetLag().isEmpty());
}

TEST_F(TripRow, TwentyDaysOutBuildsNoPackingListAndCheckInOpensLater)
{
    const Trip t = flightTo("ZZ 12", "FRA", "JFK", clock.addDays(20));
    upcoming = {t};
    TripAutopilotRowModel row;
    loadRow(row, t);
    EXPECT_FALSE(row.packingShown());
    EXPECT_TRUE(packing.value().empty());
    EXPECT_EQ(row.passportText(), QStringLiteral("No passport date kept"));
    EXPECT_TRUE(row.checkInPhrase().startsWith(QStringLiteral("Check-in usually opens ")));
    clock = t.departs.addSecs(-3600 * 10);
    EXPECT_EQ(row.checkInState(), QStringLiteral("open"));
    EXPECT_FALSE(row.checkInEnabled());
    row.checkIn();
    EXPECT_TRUE(opened.isEmpty());
}

// An edited "visas.json" can hold any address; only an https page with a host is opened.
TEST_F(TripRow, AVisaSourceThatIsNoHttpsPageIsNeverOpened)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(30));
    upcoming = {t};
    prep.settings = nullptr;
    documents = {TravelDocument{true, clock.addYears(5), QStringLiteral("DE")}};
    for (const char *source : {"file:///etc/passwd", "http://gov.example/", "mivel://settings"}) {
        storeAnswer(QStringLiteral("DE>US>visit"), VisaCheck::Need::Visa, QString::fromLatin1(source));
        TripAutopilotRowModel row;
        loadRow(row, t);
        ASSERT_TRUE(row.visaShown()) << source;
        row.openVisaPage();
        EXPECT_TRUE(opened.isEmpty()) << source;
    }
}

TEST_F(TripRow, ADepartedTripLoadsNothing)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addSecs(-60));
    upcoming = {t};
    storeAnswer(QStringLiteral("DE>US>visit"), VisaCheck::Need::Visa, std::nullopt);
    TripAutopilotRowModel row;
    loadRow(row, t);
    EXPECT_FALSE(row.visaShown());
    EXPECT_EQ(row.passportText(), QString());
    EXPECT_EQ(row.checkInState(), QStringLiteral("none"));
}

TEST_F(TripRow, TheWhichPassportPillOnlyAbroadWithSeveralPassports)
{
    documents = {TravelDocument{true, clock.addYears(5), QStringLiteral("DE")},
                 TravelDocument{true, clock.addYears(5), QStringLiteral("IT")}};
    const Trip abroad = flightTo("LH 400", "FRA", "JFK", clock.addDays(30));
    const Trip domestic = flightTo("LH 1", "FRA", "MUC", clock.addDays(30));
    upcoming = {abroad, domestic};
    TripAutopilotRowModel a;
    loadRow(a, abroad);
    EXPECT_TRUE(a.whichPassport());
    TripAutopilotRowModel d;
    loadRow(d, domestic);
    EXPECT_FALSE(d.whichPassport());
}

TEST(VisaPillLook, TooltipAndLook)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    VisaCheck::Question q{QStringLiteral("FR"), QStringLiteral("US"), utc("2026-05-01T00:00:00Z"), 5, false};
    VisaCheck::Answer a;
    a.need = VisaCheck::Need::Authorisation;
    a.checked = utc("2026-04-01T12:00:00Z");
    EXPECT_TRUE(TripAutopilotRowModel::tooltip(q, a).startsWith(QStringLiteral("For a France passport, as a visitor. No official page found —")));
    a.note = QStringLiteral("Apply online.");
    a.passportRule = QStringLiteral("valid for the stay");
    a.source = QStringLiteral("https://esta.cbp.dhs.gov/esta");
    q.transit = true;
    EXPECT_TRUE(TripAutopilotRowModel::tooltip(q, a).startsWith(
        QStringLiteral("Apply online. Passport: valid for the stay. For a France passport, as a stop on the way. From esta.cbp.dhs.gov, checked ")));
    EXPECT_EQ(TripAutopilotRowModel::visaLook(VisaCheck::Need::Authorisation), TripAutopilotRowModel::visaLook(VisaCheck::Need::OnArrival));
    EXPECT_EQ(TripAutopilotRowModel::visaLook(VisaCheck::Need::Visa).second, QStringLiteral("#EF4444"));
    QLocale::setDefault(QLocale::c());
}

// The row hosted in a window 900 points wide for a trip, its packing list open: the list's
// content stays null where any step fails.
struct OpenList {
    std::unique_ptr<QObject> host;
    TripAutopilotRowModel *facts = nullptr;
    QQuickItem *list = nullptr;
};

void openPackingList(QQmlEngine &engine, const Trip &t, OpenList &open)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Mivel.Trips\nWindow { width: 900; height: 400; "
                      "visible: true; property alias row: row\nTripAutopilotRow { id: row; width: parent.width } }",
                      QUrl(QStringLiteral("qrc:/test/RowHost.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    open.host.reset(component.create());
    ASSERT_TRUE(open.host) << component.errorString().toStdString();
    QObject *row = open.host->property("row").value<QObject *>();
    row->setProperty("trip", json::toValue(t)->toObject().toVariantMap());
    open.facts = row->property("model").value<TripAutopilotRowModel *>();
    ASSERT_TRUE(open.facts);
    ASSERT_TRUE(test::waitUntil([&] { return open.facts->packingShown() && !open.facts->loading(); }));
    row->setProperty("showList", true);
    QObject *popover = open.host->findChild<QObject *>(QStringLiteral("packingPopover"));
    ASSERT_TRUE(popover);
    ASSERT_TRUE(test::waitUntil([&] { return popover->property("opened").toBool(); }));
    open.list = popover->property("contentItem").value<QQuickItem *>();
}

// The row as the trip card places it: it loads, shows the packing button and the popover's rows.
TEST_F(TripRow, TheQmlRowLoadsAndShowsItsParts)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(5));
    upcoming = {t};
    QQmlEngine engine;
    prepareTripViews(engine, {&prep, {}});
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Mivel.Trips\nWindow { width: 900; height: 400; "
                      "visible: true; property alias row: row\nTripAutopilotRow { id: row; width: parent.width } }",
                      QUrl(QStringLiteral("qrc:/test/RowHost.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    const auto json = json::toValue(t);
    std::unique_ptr<QObject> host(component.create());
    ASSERT_TRUE(host) << component.errorString().toStdString();
    QObject *row = host->property("row").value<QObject *>();
    ASSERT_TRUE(row);
    row->setProperty("trip", json->toObject().toVariantMap());
    auto *facts = row->property("model").value<TripAutopilotRowModel *>();
    ASSERT_TRUE(facts);
    ASSERT_TRUE(test::waitUntil([&] { return facts->packingShown() && !facts->loading(); }));
    auto *button = host->findChild<QQuickItem *>(QStringLiteral("packingButton"));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(host->findChild<QQuickItem *>(QStringLiteral("passportPill"))->isVisible());
    EXPECT_FALSE(host->findChild<QQuickItem *>(QStringLiteral("visaPill"))->isVisible());
    // Frankfurt to New York in five days: six hours back, its plan a click away.
    auto *jetLag = host->findChild<QQuickItem *>(QStringLiteral("jetLagButton"));
    ASSERT_TRUE(jetLag);
    EXPECT_TRUE(jetLag->isVisible());
    EXPECT_EQ(jetLag->property("text").toString(), QStringLiteral("Jet lag \u00B7 Clock \u22126 h"));
    // The strip ends with the jet-lag pill beside the packing button, past the flexible space
    // that follows the passport, visa and weather pills.
    ASSERT_TRUE(test::waitUntil([&] { return button->mapToScene(QPointF(0, 0)).x() > 0; }));
    const qreal jetLagRight = jetLag->mapToScene(QPointF(jetLag->width(), 0)).x();
    const qreal packingLeft = button->mapToScene(QPointF(0, 0)).x();
    EXPECT_LT(jetLagRight, packingLeft);
    EXPECT_GT(jetLagRight, packingLeft - 24) << "the jet-lag pill sits mid-strip, away from the packing button";
    EXPECT_GT(jetLag->mapToScene(QPointF(0, 0)).x(),
              host->findChild<QQuickItem *>(QStringLiteral("passportPill"))->mapToScene(QPointF(0, 0)).x() + 300);
    jetLag->setProperty("open", true);
    QObject *plan = host->findChild<QObject *>(QStringLiteral("jetLagPopover"));
    ASSERT_TRUE(plan);
    ASSERT_TRUE(test::waitUntil([&] { return plan->property("opened").toBool(); }));
    int nights = 0;
    for (QQuickItem *child : plan->property("contentItem").value<QQuickItem *>()->childItems())
        nights += child->objectName() == QLatin1String("jetLagNight");
    EXPECT_EQ(nights, 3);
    jetLag->setProperty("open", false);
    row->setProperty("showList", true);
    QObject *popover = host->findChild<QObject *>(QStringLiteral("packingPopover"));
    ASSERT_TRUE(popover);
    ASSERT_TRUE(test::waitUntil([&] { return popover->property("opened").toBool(); }));
    // One row a line; a click on one ticks it and the button's count follows.
    auto *list = popover->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    QList<QQuickItem *> rows;
    for (QQuickItem *child : list->childItems())
        if (child->objectName() == QLatin1String("packingRow"))
            rows << child;
    ASSERT_EQ(rows.size(), facts->packingValue()->items.size());
    facts->toggle(facts->packingValue()->items.first().id);
    EXPECT_TRUE(button->property("text").toString().startsWith(QStringLiteral("Packing 1/")));
}

// In a chat's narrow trip card the pills that don't fit go on to a second line: every part of the
// strip stays inside it, the jet-lag pill and the packing button at its trailing end.
TEST_F(TripRow, ANarrowRowKeepsEveryPartInsideIt)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(5));
    upcoming = {t};
    storeAnswer(QStringLiteral("DE>US>visit"), VisaCheck::Need::Authorisation, QStringLiteral("https://esta.cbp.dhs.gov/"));
    documents = {TravelDocument{true, clock.addDays(30), QStringLiteral("DE")}};
    QQmlEngine engine;
    prepareTripViews(engine, {&prep, {}});
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Mivel.Trips\nWindow { width: 420; height: 400; "
                      "visible: true; property alias row: row\nTripAutopilotRow { id: row; width: parent.width; clip: true } }",
                      QUrl(QStringLiteral("qrc:/test/RowHost.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> host(component.create());
    ASSERT_TRUE(host) << component.errorString().toStdString();
    auto *row = host->property("row").value<QQuickItem *>();
    ASSERT_TRUE(row);
    row->setProperty("trip", json::toValue(t)->toObject().toVariantMap());
    auto *facts = row->property("model").value<TripAutopilotRowModel *>();
    ASSERT_TRUE(facts);
    ASSERT_TRUE(test::waitUntil([&] { return facts->packingShown() && facts->visaShown() && !facts->loading(); }));
    ASSERT_TRUE(test::waitUntil([&] { return row->height() > 0; }));
    for (const char *name : {"visaPill", "checkInPill", "passportPill", "jetLagButton", "packingButton"}) {
        auto *part = host->findChild<QQuickItem *>(QLatin1String(name));
        ASSERT_TRUE(part) << name;
        EXPECT_TRUE(part->isVisible()) << name;
        const QRectF box = part->mapRectToItem(row, QRectF(0, 0, part->width(), part->height()));
        EXPECT_GE(box.left(), 0) << name;
        EXPECT_LE(box.right(), row->width()) << name << " ends at " << box.right();
        EXPECT_LE(box.bottom(), row->height()) << name;
    }
    auto *jetLag = host->findChild<QQuickItem *>(QStringLiteral("jetLagButton"));
    auto *packing = host->findChild<QQuickItem *>(QStringLiteral("packingButton"));
    EXPECT_NEAR(packing->mapToItem(row, QPointF(packing->width(), 0)).x(), row->width(), 0.5);
    EXPECT_LT(jetLag->mapToItem(row, QPointF(jetLag->width(), 0)).x(), packing->mapToItem(row, QPointF(0, 0)).x());
}

TEST_F(TripRow, ThePackingListSaysWhyEarlierListsAreGone)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(5));
    upcoming = {t};
    const QString why = QStringLiteral("Mivel couldn't read your earlier packing lists, so their ticks aren't shown. "
                                       "The file is kept as packing.unreadable-2026-05-01T09-00-00Z.json in Mivel's "
                                       "data folder.");
    for (const QString &note : {QString(), why}) {
        prep.packingNote = note;
        QQmlEngine engine;
        prepareTripViews(engine, {&prep, {}});
        OpenList open;
        openPackingList(engine, t, open);
        ASSERT_TRUE(open.list);
        QQuickItem *list = open.list;
        auto *said = list->findChild<QQuickItem *>(QStringLiteral("packingNote"));
        ASSERT_TRUE(said);
        EXPECT_EQ(said->isVisible(), !note.isEmpty());
        if (note.isEmpty())
            continue;
        EXPECT_EQ(said->property("text").toString(), why);
        // the whole text shows, wrapped inside the list
        EXPECT_LE(said->width(), list->width());
        EXPECT_FALSE(said->property("truncated").toBool());
        EXPECT_GT(said->property("lineCount").toInt(), 1);
    }
}

// An entry answer that couldn't be saved: beside its pill the row says so, the reason in its
// tooltip, until it is saved.
TEST_F(TripRow, AnEntryAnswerNotSavedIsSaidBesideItsPill)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(30));
    upcoming = {t};
    documents = {TravelDocument{true, clock.addYears(5), QStringLiteral("DE")}};
    storeAnswer(QStringLiteral("DE>US>visit"), VisaCheck::Need::Authorisation, QStringLiteral("https://esta.cbp.dhs.gov/"));
    prep.visas->unsaved.failed(QStringLiteral("DE>US>visit"), QStringLiteral("Couldn't save visas.json: File too large"));
    QQmlEngine engine;
    prepareTripViews(engine, {&prep, {}});
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Window\nimport Mivel.Trips\nWindow { width: 900; height: 400; "
                      "visible: true; property alias row: row\nTripAutopilotRow { id: row; width: parent.width } }",
                      QUrl(QStringLiteral("qrc:/test/RowHost.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> host(component.create());
    ASSERT_TRUE(host) << component.errorString().toStdString();
    auto *row = host->property("row").value<QQuickItem *>();
    row->setProperty("trip", json::toValue(t)->toObject().toVariantMap());
    auto *facts = row->property("model").value<TripAutopilotRowModel *>();
    ASSERT_TRUE(test::waitUntil([&] { return facts->visaShown() && !facts->loading(); }));
    auto *pill = host->findChild<QQuickItem *>(QStringLiteral("visaUnsavedPill"));
    ASSERT_TRUE(pill);
    ASSERT_TRUE(test::waitUntil([&] { return pill->isVisible() && pill->width() > 0 && row->width() > 0; }));
    EXPECT_TRUE(facts->visaUnsaved().startsWith(QStringLiteral("Mivel couldn't save this entry answer")))
        << facts->visaUnsaved().toStdString();
    EXPECT_TRUE(facts->visaUnsaved().endsWith(QStringLiteral("(Couldn't save visas.json: File too large).")));
    const QRectF box = pill->mapRectToItem(row, QRectF(0, 0, pill->width(), pill->height()));
    EXPECT_GE(box.left(), 0);
    EXPECT_LE(box.right(), row->width());

    prep.visas->unsaved.saved();
    facts->refreshClock();
    EXPECT_TRUE(facts->visaUnsaved().isEmpty());
    EXPECT_TRUE(test::waitUntil([&] { return !pill->isVisible(); }));
}

// A tick the disk won't take: the line shows unticked, the list says why under its title, and
// the file keeps what it had.
TEST_F(TripRow, ATickThatCannotBeSavedShowsUntickedAndTheListSaysWhy)
{
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(5));
    upcoming = {t};
    QQmlEngine engine;
    prepareTripViews(engine, {&prep, {}});
    OpenList open;
    openPackingList(engine, t, open);
    ASSERT_TRUE(open.list);
    auto *said = open.list->findChild<QQuickItem *>(QStringLiteral("packingNote"));
    ASSERT_TRUE(said);
    EXPECT_FALSE(said->isVisible());
    const TripAutopilot::PackingLists before = TripAutopilot::PackingStore(folder.file(QStringLiteral("packing.json")), {}).value();
    const QString first = open.facts->packingValue()->items.first().id;
    {
        const test::FileSizeLimit full(16);
        open.facts->toggle(first);
    }
    EXPECT_EQ(open.facts->packingValue()->items.first().checked.value_or(false), false);
    EXPECT_TRUE(open.facts->packingLabel().startsWith(QStringLiteral("Packing 0/")));
    ASSERT_TRUE(test::waitUntil([&] { return said->isVisible(); }));
    EXPECT_TRUE(said->property("text").toString().startsWith(QStringLiteral("Mivel couldn't save that tick")))
        << said->property("text").toString().toStdString();
    // wrapped inside the list once it is laid out again
    EXPECT_TRUE(test::waitUntil([&] { return said->width() <= open.list->width() && said->property("lineCount").toInt() > 1; }))
        << said->width() << " in " << open.list->width();
    EXPECT_FALSE(said->property("truncated").toBool());
    EXPECT_EQ(TripAutopilot::PackingStore(folder.file(QStringLiteral("packing.json")), {}).value(), before);

    // with room on the disk again the tick is saved and the note goes
    open.facts->toggle(first);
    EXPECT_EQ(open.facts->packingValue()->items.first().checked, true);
    ASSERT_TRUE(test::waitUntil([&] { return !said->isVisible(); }));
}

// A screen reader hears the packing list's title as a heading and each row as a check box
// named by its item; its toggle ticks the item as a click does, and the row says it is ticked.
TEST_F(TripRow, ThePackingListReadsAsCheckBoxesAScreenReaderTicks)
{
    QAccessible::setActive(true);
    const Trip t = flightTo("LH 400", "FRA", "JFK", clock.addDays(5));
    upcoming = {t};
    QQmlEngine engine;
    prepareTripViews(engine, {&prep, {}});
    OpenList open;
    openPackingList(engine, t, open);
    ASSERT_TRUE(open.list);
    QQuickItem *list = open.list;
    TripAutopilotRowModel *facts = open.facts;

    auto *title = list->findChild<QQuickItem *>(QStringLiteral("packingTitle"));
    ASSERT_TRUE(title);
    QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(title);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_FALSE(heading->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(heading->text(QAccessible::Name), title->property("text").toString());

    QList<QQuickItem *> rows;
    for (QQuickItem *child : list->childItems())
        if (child->objectName() == QLatin1String("packingRow"))
            rows << child;
    const QList<TripAutopilot::PackingItem> items = facts->packingValue()->items;
    ASSERT_EQ(rows.size(), items.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(rows[i]);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->role(), QAccessible::CheckBox) << i;
        EXPECT_EQ(said->text(QAccessible::Name), items[i].title) << i;
        EXPECT_TRUE(said->state().checkable) << i;
        EXPECT_FALSE(said->state().checked) << i;
    }

    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(rows[1]);
    ASSERT_TRUE(second->actionInterface());
    ASSERT_TRUE(second->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(test::waitUntil([&] { return facts->packingValue()->items.at(1).checked.value_or(false); }));
    TripAutopilot::PackingStore reread(folder.file(QStringLiteral("packing.json")), {});
    EXPECT_EQ(reread.value().at(t.id()).items.at(1).checked, true);
    // The row is drawn again from the model: read it afresh.
    ASSERT_TRUE(test::waitUntil([&] {
        QList<QQuickItem *> now;
        for (QQuickItem *child : list->childItems())
            if (child->objectName() == QLatin1String("packingRow"))
                now << child;
        return now.size() == items.size() && QAccessible::queryAccessibleInterface(now[1])->state().checked
            && !QAccessible::queryAccessibleInterface(now[0])->state().checked;
    }));
    QAccessible::setActive(false);
}

} // namespace
