// The today page's needs-you card: each row kind's texts and which items get a row (the next two
// flagged trips, reminders by due date, three loose ends, returns closing within a week), and
// the card over the real bills, orders and loose-end stores: a settled row leaves at once and
// its undo brings it back, a store that refuses leaves the row and says why, a paid bill stays
// paid after a restart; the card on the page (the icon wells, "All clear", a click that settles);
// the coming-up card's parcels beside it.
#include "day/needsyou.h"
#include "day/qml/dayviews.h"
#include "day/todaymodel.h"
#include "money/bills.h"
#include "app/looseends.h"

#include "support/coro.h"
#include "support/finditem.h"
#include "support/pointercheck.h"
#include "support/testenv.h"
#include "support/wait.h"
#include "support/zone.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace mivel::day;

namespace {

const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(const char *text)
{
    const QDateTime read = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    return QDateTime(read.date(), read.time(), kBerlin);
}

TripClock clockOf()
{
    TripClock clock;
    clock.zone = kBerlin;
    clock.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    clock.hours = HourCycle::TwentyFour;
    return clock;
}

class InBerlin : public mivel::test::InZone
{
protected:
    InBerlin()
        : InZone("Europe/Berlin")
    {
    }
};

const QDateTime kNow = berlin("2026-03-10T09:00:00"); // a Tuesday

Trip trip(const char *number, const char *city, const char *code, const QDateTime &departs,
          std::optional<QDateTime> arrives = std::nullopt)
{
    Trip t;
    t.number = QString::fromLatin1(number);
    t.from = {QStringLiteral("BER"), QStringLiteral("Berlin")};
    t.to = {QString::fromLatin1(code), QString::fromLatin1(city)};
    t.departs = departs;
    t.arrives = arrives;
    return t;
}

VisaCheck::EntryFlag flag(bool visa, std::optional<QString> name = std::nullopt)
{
    VisaCheck::EntryFlag f;
    f.visa = visa;
    f.name = std::move(name);
    f.headline = QStringLiteral("Entry papers needed");
    f.handledKey = QStringLiteral("k|") + QString::number(qHash(f.name.value_or(QString())));
    return f;
}

QStringList titles(const QList<NeedRow> &rows)
{
    QStringList out;
    for (const NeedRow &r : rows)
        out << r.title;
    return out;
}

// A warning's help reads as sentences: one full stop after each part, never two.
TEST(NeedHelp, PartsReadAsSentences)
{
    const struct {
        QStringList parts;
        const char *text;
    } cases[] = {
        {{"ESTA needed for the United States", "Apply online at least 72 hours before you fly.", "Click to see the trip"},
         "ESTA needed for the United States. Apply online at least 72 hours before you fly. Click to see the trip."},
        {{"Visa needed for India", "", "Click to see the trip"}, "Visa needed for India. Click to see the trip."},
        {{"Visa on arrival?", "Ask at the desk! "}, "Visa on arrival? Ask at the desk!"},
        {{"", "  "}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sentences(c.parts), QString::fromUtf8(c.text)) << c.parts.join(u'|').toStdString();
}

TEST_F(InBerlin, TravelEntryRowsAreTheNextTwoFlaggedTripsNotOver)
{
    const struct {
        const char *name;
        Trip trip;
        VisaCheck::EntryFlag flag;
        const char *title; // empty: no row
        const char *detail;
    } cases[] = {
        {"a visa, by city", trip("LH 1", "Delhi", "DEL", kNow.addDays(3)), flag(true), "Visa for Delhi", "needed before Fri, 13 Mar"},
        {"no city: the code", trip("LH 2", "", "DEL", kNow.addDays(3)), flag(true), "Visa for DEL", "needed before Fri, 13 Mar"},
        {"no place at all", trip("LH 3", "", "", kNow.addDays(3)), flag(true), "Visa needed", "needed before Fri, 13 Mar"},
        {"a named authorisation", trip("BA 4", "London", "LHR", kNow.addDays(4)), flag(false, QStringLiteral("ETA")),
         "ETA for London", "apply before Sat, 14 Mar"},
        {"an unnamed one", trip("BA 5", "London", "LHR", kNow.addDays(4)), flag(false), "Authorisation for London",
         "apply before Sat, 14 Mar"},
        // Without an arrival a trip stays an hour after its departure.
        {"left 59 minutes ago", trip("LH 6", "Delhi", "DEL", kNow.addSecs(-59 * 60)), flag(true), "Visa for Delhi",
         "needed before Tue, 10 Mar"},
        {"left 61 minutes ago", trip("LH 7", "Delhi", "DEL", kNow.addSecs(-61 * 60)), flag(true), "", ""},
        {"arrived", trip("LH 8", "Delhi", "DEL", kNow.addSecs(-600), kNow.addSecs(-60)), flag(true), "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NeedInputs in;
        in.now = kNow;
        in.clock = clockOf();
        in.trips = {c.trip};
        in.entry = {{c.trip.id(), c.flag}};
        const QList<NeedRow> rows = entryRows(in, {});
        if (QByteArray(c.title).isEmpty()) {
            EXPECT_TRUE(rows.isEmpty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(rows[0].detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(rows[0].key, QStringLiteral("v") + c.trip.id());
        EXPECT_EQ(rows[0].symbol, c.flag.visa ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("doc.text"));
    }

    // Three flagged trips: the two leaving first; one hidden makes room for the third.
    NeedInputs in;
    in.now = kNow;
    in.clock = clockOf();
    const Trip rome = trip("AZ 1", "Rome", "FCO", kNow.addDays(9));
    const Trip delhi = trip("AI 2", "Delhi", "DEL", kNow.addDays(2));
    const Trip cairo = trip("MS 3", "Cairo", "CAI", kNow.addDays(5));
    in.trips = {rome, delhi, cairo};
    for (const Trip &t : in.trips)
        in.entry.insert(t.id(), flag(true));
    EXPECT_EQ(titles(entryRows(in, {})), (QStringList{"Visa for Delhi", "Visa for Cairo"}));
    EXPECT_EQ(titles(entryRows(in, {QStringLiteral("v") + delhi.id()})), (QStringList{"Visa for Cairo", "Visa for Rome"}));
}

TEST_F(InBerlin, EachKindHasItsRowInTheCardsOrder)
{
    NeedInputs in;
    in.now = kNow;
    in.clock = clockOf();
    in.homeCurrency = QStringLiteral("EUR");
    in.passportQuestion = true;
    brief::Reminder undated{QStringLiteral("u"), QStringLiteral("Water the plants"), std::nullopt, {}, {}};
    brief::Reminder late{QStringLiteral("l"), QStringLiteral("Call the bank"), berlin("2026-03-09T18:00:00"), {}, {}};
    brief::Reminder midnight{QStringLiteral("m"), QStringLiteral("Post the letter"), berlin("2026-03-10T00:00:00"), {}, {}};
    in.reminders = {undated, late, midnight};
    Bill gas;
    gas.id = QUuid::createUuid();
    gas.payee = QStringLiteral("Gas Co");
    gas.amount = 42.5;
    gas.due = berlin("2026-03-11T12:00:00");
    Bill bare;
    bare.id = QUuid::createUuid();
    bare.payee = QStringLiteral("Water board");
    in.bills = {gas, bare};
    for (int i = 0; i < 5; ++i) {
        LooseEnd end;
        end.id = QStringLiteral("mail%1").arg(i);
        end.person = QStringLiteral("Person %1").arg(i);
        end.subject = i == 0 ? QStringLiteral("The lease") : QString();
        end.received = berlin("2026-03-09T10:00:00");
        in.looseEnds << end;
    }
    Order soon;
    soon.merchant = QStringLiteral("Zalando");
    soon.mightReturn = true;
    soon.delivered = berlin("2026-03-05T10:00:00");
    soon.returnDays = 7; // by 12 March
    Order weekAway = soon;
    weekAway.id = QUuid::createUuid();
    weekAway.merchant = QStringLiteral("Exactly a week");
    Order notMarked = soon;
    notMarked.id = QUuid::createUuid();
    notMarked.merchant = QStringLiteral("Not returning");
    notMarked.mightReturn = std::nullopt;
    in.returns = {soon, weekAway, notMarked};
    // The second one's deadline lands exactly a week from now: not listed.
    in.returns[1].delivered = std::nullopt;
    in.returns[1].eta = kNow.addSecs(kReturnWithinSeconds);
    in.returns[1].returnDays = 0;
    ASSERT_EQ(in.returns[1].returnDeadline(), kNow.addSecs(kReturnWithinSeconds));

    const QList<NeedRow> rows = needRows(in, {QStringLiteral("wmail1")});
    EXPECT_EQ(titles(rows), (QStringList{"Which passport do you travel with?", "Call the bank", "Post the letter",
                                         "Water the plants", "Pay Gas Co · €42.50", "Pay Water board",
                                         "Person 0 is waiting", "Person 2 is waiting", "Return Zalando"}));
    auto row = [&](const QString &title) { return *std::ranges::find_if(rows, [&](const NeedRow &r) { return r.title == title; }); };
    EXPECT_EQ(row("Call the bank").symbol, QStringLiteral("exclamationmark.circle"));
    EXPECT_EQ(row("Call the bank").detailTint, QStringLiteral("#FCA5A5"));
    // Due at today's midnight is not overdue.
    EXPECT_EQ(row("Post the letter").symbol, QStringLiteral("checklist"));
    EXPECT_EQ(row("Pay Gas Co · €42.50").detail, QStringLiteral("due tomorrow"));
    EXPECT_EQ(row("Pay Gas Co · €42.50").key, QStringLiteral("b") + gas.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(row("Pay Water board").detail, QStringLiteral("due soon"));
    EXPECT_EQ(row("Person 0 is waiting").detail, QStringLiteral("The lease · since Monday"));
    EXPECT_EQ(row("Person 2 is waiting").detail, QStringLiteral("since Monday"));
    EXPECT_EQ(row("Return Zalando").detail, QStringLiteral("by Thu, 12 Mar"));
    EXPECT_EQ(row("Return Zalando").tap, QStringLiteral("orders"));
}

// On a day whose midnight the clocks skip (Chile's clocks go from Saturday 24:00 to Sunday
// 01:00), a to-do due the day before is still overdue and one due later that day is not.
TEST(NeedRows, OverdueFromTheDaysFirstMomentWhenItsMidnightIsSkipped)
{
    const QTimeZone santiago("America/Santiago");
    const struct {
        const char *name;
        QDateTime due;
        bool overdue;
    } cases[] = {
        {"yesterday evening", QDateTime(QDate(2025, 9, 6), QTime(18, 0), santiago), true},
        {"yesterday's last minute", QDateTime(QDate(2025, 9, 6), QTime(23, 59), santiago), true},
        {"the day's first hour", QDateTime(QDate(2025, 9, 7), QTime(1, 0), santiago), false},
        {"later that day", QDateTime(QDate(2025, 9, 7), QTime(12, 0), santiago), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.due.isValid());
        NeedInputs in;
        in.now = QDateTime(QDate(2025, 9, 7), QTime(10, 0), santiago);
        in.clock = clockOf();
        in.clock.zone = santiago;
        in.reminders = {{QStringLiteral("r1"), QStringLiteral("Call the bank"), c.due, {}, {}}};
        const QList<NeedRow> rows = needRows(in, {});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].symbol, c.overdue ? QStringLiteral("exclamationmark.circle") : QStringLiteral("checklist"));
        EXPECT_EQ(rows[0].detailTint, c.overdue ? QStringLiteral("#FCA5A5") : QStringLiteral("#8E8E96"));
    }
}

struct Card {
    test::TempFolder folder;
    std::unique_ptr<Bills> bills = std::make_unique<Bills>(folder.path(), [] { return kNow; });
    Orders orders{folder.file(QStringLiteral("orders.json"))};
    brief::Brief brief;
    std::unique_ptr<TodaySources> sources;
    int reloads = 0;
    std::function<std::expected<Undoable, QString>(const brief::Reminder &)> complete;
    QStringList completed;
    Bill gas;
    Order shoes;

    Card()
    {
        brief.date = kNow;
        brief.reminders = {{QStringLiteral("t1"), QStringLiteral("Renew the permit"), berlin("2026-03-10T15:00:00"), {}, {}}};
        gas.id = QUuid::createUuid();
        gas.payee = QStringLiteral("Gas Co");
        gas.amount = 42.5;
        gas.due = berlin("2026-03-11T12:00:00");
        gas.status = Bill::Status::Due;
        bills->list().store().update([&](FoundKept<Bill> &k) { k.list = {gas}; });
        shoes.merchant = QStringLiteral("Zalando");
        shoes.status = Order::Status::Delivered;
        shoes.delivered = berlin("2026-03-05T10:00:00");
        shoes.returnDays = 7;
        shoes.mightReturn = true;
        orders.list().add({{shoes, 0.9, {}}});
        complete = [this](const brief::Reminder &r) -> std::expected<Undoable, QString> {
            completed << r.id;
            Undoable undo;
            undo.run = [this, id = r.id]() -> std::expected<void, QString> {
                completed.removeAll(id);
                return {};
            };
            return undo;
        };
    }

    void load()
    {
        TodayLoaders loaders;
        loaders.brief = [this](QDateTime) -> QCoro::Task<brief::Brief> { co_return brief; };
        sources = std::make_unique<TodaySources>(loaders);
        test::await(sources->load(kNow));
    }

    TodayServices services()
    {
        TodayServices s;
        s.sources = sources.get();
        s.now = [] { return kNow; };
        s.clock = [] { return clockOf(); };
        s.profile = [] { return UserProfile{}; };
        s.reloadDashboard = [this] { ++reloads; };
        s.homeCurrency = [] { return QStringLiteral("EUR"); };
        s.needs.bills = bills.get();
        s.needs.orders = &orders;
        s.needs.completeReminder = [this](const brief::Reminder &r) { return complete(r); };
        return s;
    }
};

QStringList shownTitles(const TodayModel &model)
{
    QStringList out;
    for (const QVariantList &list : {model.needs(), model.needsAfter()})
        for (const QVariant &row : list)
            out << row.toMap().value(QStringLiteral("title")).toString();
    return out;
}

QString keyOf(const TodayModel &model, const QString &title)
{
    for (const QVariantList &list : {model.needs(), model.needsAfter()})
        for (const QVariant &row : list)
            if (row.toMap().value(QStringLiteral("title")).toString() == title)
                return row.toMap().value(QStringLiteral("key")).toString();
    return {};
}

TEST_F(InBerlin, MarkPaidHidesTheBillUndoBringsItBackAndThePaymentOutlastsARestart)
{
    Card card;
    card.load();
    TodayModel model(card.services());
    ASSERT_EQ(shownTitles(model), (QStringList{"Renew the permit", "Pay Gas Co · €42.50", "Return Zalando"}));
    EXPECT_EQ(model.needsCount(), 3);

    const QString bill = keyOf(model, QStringLiteral("Pay Gas Co · €42.50"));
    model.needsAction(bill, QStringLiteral("paid"));
    EXPECT_EQ(shownTitles(model), (QStringList{"Renew the permit", "Return Zalando"}));
    EXPECT_EQ(card.bills->dueSoon(3, kNow).size(), 0u) << "the store has it paid";
    EXPECT_TRUE(model.needsUndoBar().shown());
    EXPECT_EQ(model.needsUndoBar().title(), QStringLiteral("Gas Co — paid"));
    EXPECT_EQ(card.reloads, 1);

    // Undo (within the bar's eight seconds): due again, the row back.
    model.needsUndoBar().undo();
    EXPECT_FALSE(model.needsUndoBar().shown());
    EXPECT_EQ(card.bills->dueSoon(3, kNow).size(), 1u);
    EXPECT_EQ(shownTitles(model), (QStringList{"Renew the permit", "Pay Gas Co · €42.50", "Return Zalando"}));

    // Paid again, then the app starts again over the same folder: still paid, no row.
    model.needsAction(bill, QStringLiteral("paid"));
    Bills restarted(card.folder.path(), [] { return kNow; });
    TodayServices fresh = card.services();
    fresh.needs.bills = &restarted;
    TodayModel again(std::move(fresh));
    EXPECT_EQ(shownTitles(again), (QStringList{"Renew the permit", "Return Zalando"}));

    // "Keeping it" on the return and "Done" on the reminder, each through its store.
    model.needsAction(keyOf(model, QStringLiteral("Return Zalando")), QStringLiteral("keep"));
    EXPECT_EQ(Orders(card.orders.file()).confirmed()[0].keeping, true);
    EXPECT_EQ(model.needsUndoBar().title(), QStringLiteral("Zalando — keeping it"));
    model.needsAction(keyOf(model, QStringLiteral("Renew the permit")), QStringLiteral("done"));
    EXPECT_EQ(card.completed, QStringList{QStringLiteral("t1")});
    EXPECT_TRUE(shownTitles(model).isEmpty());
    EXPECT_EQ(model.needsCount(), 0);
}

TEST_F(InBerlin, ARefusedWriteLeavesTheRowAndSaysWhy)
{
    Card card;
    card.complete = [](const brief::Reminder &) -> std::expected<Undoable, QString> {
        return std::unexpected(QStringLiteral("Mivel may not change your task lists."));
    };
    card.load();
    TodayModel model(card.services());
    model.needsAction(keyOf(model, QStringLiteral("Renew the permit")), QStringLiteral("done"));
    EXPECT_TRUE(shownTitles(model).contains(QStringLiteral("Renew the permit")));
    EXPECT_EQ(model.needsProblem(), QStringLiteral("Mivel may not change your task lists."));
    EXPECT_FALSE(model.needsUndoBar().shown());
    EXPECT_EQ(card.reloads, 0);

    // The bills file can't be replaced (a folder with something in it stands at its name): the
    // bill stays due and on the card.
    const QString file = card.folder.file(QStringLiteral("bills.json"));
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/kept")));
    model.needsAction(keyOf(model, QStringLiteral("Pay Gas Co · €42.50")), QStringLiteral("paid"));
    EXPECT_TRUE(shownTitles(model).contains(QStringLiteral("Pay Gas Co · €42.50")));
    EXPECT_FALSE(model.needsProblem().isEmpty());
    EXPECT_FALSE(model.needsUndoBar().shown());
}

TEST_F(InBerlin, TheCardOnThePage)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Card card;
    card.load();
    TodayModel model(card.services());
    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1300, 1200);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(made.get());
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1300, 1200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString billKey = keyOf(model, QStringLiteral("Pay Gas Co · €42.50"));
    auto *billRow = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("need_") + billKey));
    ASSERT_NE(billRow, nullptr);
    // A row without art has its icon well, with the row's symbol and tint.
    QObject *well = test::findIn(billRow, QStringLiteral("needWell"));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->property("symbol").toString(), QStringLiteral("creditcard"));
    QObject *returnWell = test::findIn(page, QStringLiteral("need_") + keyOf(model, QStringLiteral("Return Zalando")));
    ASSERT_NE(returnWell, nullptr);
    EXPECT_EQ(test::findIn(returnWell, QStringLiteral("needWell"))->property("tint").value<QColor>(), QColor("#F87171"));
    auto *count = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("needsCount")));
    EXPECT_EQ(count->property("text").toString(), QStringLiteral("3"));
    // The count stands at the header's trailing end.
    const double countStart = count->width() - count->implicitWidth();
    EXPECT_GT(count->mapToScene(QPointF(countStart, 0)).x(), billRow->mapToScene(QPointF(billRow->width() / 2, 0)).x());
    EXPECT_FALSE(qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("allClear")))->isVisible());
    // The row title (14.5) and the count (13.5) are drawn at their sizes, between the widths of
    // the whole sizes around them, not at the next whole size.
    struct Sized {
        QQuickItem *item;
        int below;
    } sized[] = {
        {qobject_cast<QQuickItem *>(test::findIn(billRow, QStringLiteral("needTitle"))), 14},
        {count, 13},
        {qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("parcelCount"))), 13},
    };
    for (const Sized &s : sized) {
        ASSERT_NE(s.item, nullptr);
        const QString text = s.item->property("text").toString();
        if (text.isEmpty())
            continue;
        SCOPED_TRACE(text.toStdString());
        QFont font = s.item->property("font").value<QFont>();
        font.setPixelSize(s.below);
        const double low = QFontMetricsF(font).horizontalAdvance(text);
        font.setPixelSize(s.below + 1);
        const double high = QFontMetricsF(font).horizontalAdvance(text);
        EXPECT_GT(s.item->implicitWidth(), low + 0.01);
        EXPECT_LT(s.item->implicitWidth(), high - 0.01);
    }

    auto *paid = qobject_cast<QQuickItem *>(test::findIn(billRow, QStringLiteral("needButton_paid")));
    ASSERT_NE(paid, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return paid->width() > 0 && paid->isVisible(); }));
    const QPointF centre = paid->mapToScene(QPointF(paid->width() / 2, paid->height() / 2));
    QTest::mouseMove(&window, centre.toPoint());
    QTest::mouseClick(&window, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_TRUE(qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("needsUndoBar")))->isVisible());
    // While the pointer is on the card the paid bill keeps its place, greyed and not counted;
    // once it leaves, the row goes.
    ASSERT_TRUE(test::waitUntil([&] {
        auto *held = qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("need_") + billKey));
        return held && !held->isEnabled();
    }));
    EXPECT_EQ(test::findIn(page, QStringLiteral("needsCount"))->property("text").toString(), QStringLiteral("2"));
    QTest::mouseMove(&window, QPoint(5, 5));
    ASSERT_TRUE(test::waitUntil([&] { return test::findIn(page, QStringLiteral("need_") + billKey) == nullptr; }));

    // Everything settled: "All clear".
    model.needsAction(keyOf(model, QStringLiteral("Return Zalando")), QStringLiteral("sentBack"));
    model.needsAction(keyOf(model, QStringLiteral("Renew the permit")), QStringLiteral("done"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<QQuickItem *>(test::findIn(page, QStringLiteral("allClear")))->isVisible(); }));
    EXPECT_EQ(test::findIn(page, QStringLiteral("needsCount"))->property("text").toString(), QStringLiteral("0"));
}

// A travel warning heads the card and a Done further down brings the undo bar in above it. The
// pointer rests on Undo while the bar's eight seconds run out: the warning doesn't slide up into
// the bar's place while the pointer is on the card, so the click meant for Undo opens no trips
// page; once the pointer leaves the card, the rows move up.
TEST_F(InBerlin, TheRowsDontSlideUnderAClickMeantForUndo)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    Card card;
    const Trip lisbon = trip("TP 841", "Lisbon", "LIS", berlin("2026-03-15T10:00:00"), berlin("2026-03-15T13:00:00"));
    TodayLoaders loaders;
    loaders.brief = [&card](QDateTime) -> QCoro::Task<brief::Brief> { co_return card.brief; };
    loaders.trips = [lisbon](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{lisbon}; };
    card.sources = std::make_unique<TodaySources>(loaders);
    test::await(card.sources->load(kNow));
    TodayServices services = card.services();
    services.entryFlags = [](QList<Trip> trips, QDateTime) {
        QHash<QString, VisaCheck::EntryFlag> flags;
        for (const Trip &t : trips)
            flags.insert(t.id(), flag(false, QStringLiteral("Test entry permit")));
        return flags;
    };
    QList<QUrl> opened;
    services.openUrl = [&opened](const QUrl &url) { opened << url; };
    TodayModel model(std::move(services));
    ASSERT_EQ(shownTitles(model).value(0), QStringLiteral("Test entry permit for Lisbon"));

    QQmlEngine engine;
    prepareTodayPage(engine);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(1300, 1200);
    std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    auto *page = qobject_cast<QQuickItem *>(made.get());
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(1300, 1200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto centreOf = [](QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    const QString warningKey = QStringLiteral("need_") + keyOf(model, QStringLiteral("Test entry permit for Lisbon"));
    const auto warningTop = [&] {
        auto *warning = qobject_cast<QQuickItem *>(test::findIn(page, warningKey));
        return warning ? warning->mapToScene(QPointF(0, 0)).y() : -1.0;
    };
    // Waits until `value` stops changing over 200 ms.
    const auto settled = [](const std::function<double()> &value) {
        double last = value();
        return test::waitUntil([&] {
            QTest::qWait(200);
            const double now = value();
            const bool still = now == last;
            last = now;
            return still;
        });
    };

    auto *done = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page, QStringLiteral("need_") + keyOf(model, QStringLiteral("Renew the permit"))),
                                                         QStringLiteral("needButton_done")));
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return done->width() > 0 && done->isVisible(); }));
    QTest::mouseMove(&window, centreOf(done));
    QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf(done));
    ASSERT_EQ(card.completed, QStringList{QStringLiteral("t1")});
    auto *undo = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page, QStringLiteral("needsUndoBar")), QStringLiteral("undoBarButton")));
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(settled([&] { return double(centreOf(undo).y()); }));
    const QPoint undoAt = centreOf(undo);
    ASSERT_GT(warningTop(), undoAt.y());
    QTest::mouseMove(&window, undoAt);

    // The eight seconds run out with the pointer on Undo.
    model.needsUndoBar().dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return !undo->isVisible(); }));
    ASSERT_TRUE(settled(warningTop));
    EXPECT_GT(warningTop(), undoAt.y()) << "the warning moved up under the pointer";
    QTest::mouseClick(&window, Qt::LeftButton, {}, undoAt);
    EXPECT_TRUE(opened.isEmpty()) << opened.value(0).toString().toStdString();
    EXPECT_EQ(card.completed, QStringList{QStringLiteral("t1")}) << "after the eight seconds the reminder stays done";

    // Off the card the warning stays too: the bar stood over the header, never in the rows' place.
    const double heldTop = warningTop();
    QTest::mouseMove(&window, QPoint(5, 5));
    QTest::qWait(600);
    ASSERT_TRUE(settled(warningTop));
    EXPECT_EQ(warningTop(), heldTop);
}

// The today page in a window with the card of TheRowsDontSlideUnderAClickMeantForUndo: a travel
// warning for Lisbon heading the reminder, the bill and the return; what the rows open recorded.
struct TripCardPage {
    Card card;
    QList<QUrl> opened;
    std::unique_ptr<TodayModel> model;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> made;
    QQuickItem *page = nullptr;

    ::testing::AssertionResult open()
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        const Trip lisbon = trip("TP 841", "Lisbon", "LIS", berlin("2026-03-15T10:00:00"), berlin("2026-03-15T13:00:00"));
        TodayLoaders loaders;
        loaders.brief = [this](QDateTime) -> QCoro::Task<brief::Brief> { co_return card.brief; };
        loaders.trips = [lisbon](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{lisbon}; };
        card.sources = std::make_unique<TodaySources>(loaders);
        test::await(card.sources->load(kNow));
        TodayServices services = card.services();
        services.entryFlags = [](QList<Trip> trips, QDateTime) {
            QHash<QString, VisaCheck::EntryFlag> flags;
            for (const Trip &t : trips)
                flags.insert(t.id(), flag(false, QStringLiteral("Test entry permit")));
            return flags;
        };
        services.openUrl = [this](const QUrl &url) { opened << url; };
        model = std::make_unique<TodayModel>(std::move(services));
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        if (!component.isReady())
            return ::testing::AssertionFailure() << component.errorString().toStdString();
        window.resize(1300, 1200);
        made.reset(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(model.get())}}));
        page = qobject_cast<QQuickItem *>(made.get());
        if (!page)
            return ::testing::AssertionFailure() << component.errorString().toStdString();
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1300, 1200));
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return ::testing::AssertionFailure() << "the window never showed";
        return ::testing::AssertionSuccess();
    }

    QString key(const char *title) const { return keyOf(*model, QString::fromUtf8(title)); }

    // The row's button, once it is laid out.
    QQuickItem *button(const char *title, const char *id) const
    {
        auto *found = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page, QStringLiteral("need_") + key(title)),
                                                              QStringLiteral("needButton_") + QString::fromLatin1(id)));
        return found && test::waitUntil([&] { return found->width() > 0 && found->isVisible(); }) ? found : nullptr;
    }

    QQuickItem *undo() const
    {
        auto *found = qobject_cast<QQuickItem *>(test::findIn(test::findIn(page, QStringLiteral("needsUndoBar")), QStringLiteral("undoBarButton")));
        return found && test::waitUntil([&] { return found->isVisible() && found->width() > 0; }) ? found : nullptr;
    }
};

// A double click on a control of the card, and one more click after the list under it changed,
// land on the control the first click was aimed at, or on nothing: the rows don't slide under the
// pointer when the Undo bar comes or goes, so a second click meant for Undo opens no trips page
// and settles nothing more.
TEST_F(InBerlin, ClicksLandOnTheControlTheFirstWasAimedAt)
{
    const struct {
        const char *what;
        const char *settledFirst; // a row settled before the clicks, through the model ("" none)
        const char *row;          // the row whose button is clicked ("" the bar's Undo)
        const char *button;
        const char *settledBetween; // settled before the third click ("": the bar's time runs out)
    } cases[] = {
        {"Undo, then another row settled", "Pay Gas Co · €42.50", "", "", "Return Zalando"},
        {"Undo, then the bar's time out", "Renew the permit", "", "", ""},
        {"Mark paid double clicked, then the bar's time out", "", "Pay Gas Co · €42.50", "paid", ""},
        {"Done double clicked, then another row settled", "", "Renew the permit", "done", "Return Zalando"},
    };
    const QStringList all{QStringLiteral("Test entry permit for Lisbon"), QStringLiteral("Renew the permit"),
                          QStringLiteral("Pay Gas Co · €42.50"), QStringLiteral("Return Zalando")};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TripCardPage view;
        ASSERT_TRUE(view.open());
        ASSERT_EQ(shownTitles(*view.model), all);
        const QString first = QString::fromUtf8(c.settledFirst);
        if (!first.isEmpty())
            view.model->needsAction(view.key(c.settledFirst), first.startsWith(QLatin1String("Pay")) ? QStringLiteral("paid") : QStringLiteral("done"));
        QQuickItem *control = *c.row ? view.button(c.row, c.button) : view.undo();
        ASSERT_NE(control, nullptr);
        QTest::qWait(400); // the bar's entrance is over
        const test::Landings landed = test::clickTwiceThenOnce(view.window, control, [&] {
            const QString between = QString::fromUtf8(c.settledBetween);
            if (between.isEmpty())
                view.model->needsUndoBar().dismiss();
            else
                view.model->needsAction(view.key(c.settledBetween),
                                        between.startsWith(QLatin1String("Pay")) ? QStringLiteral("paid") : QStringLiteral("sentBack"));
        });
        EXPECT_TRUE(landed.stayed()) << "aimed at " << landed.first.toStdString() << ", then on " << landed.second.toStdString()
                                     << ", then on " << landed.third.toStdString();
        EXPECT_TRUE(view.opened.isEmpty()) << view.opened.value(0).toString().toStdString();
        EXPECT_TRUE(shownTitles(*view.model).contains(QStringLiteral("Test entry permit for Lisbon"))) << "the warning was settled by a stray click";
    }
}

// A row's tip stands beside the card, over none of its controls: not over the Undo bar above the
// travel warning, nor, with the bar gone, over the card's "Needs you" header.
TEST_F(InBerlin, ARowsTipCoversNothingOnItsCard)
{
    for (const bool withBar : {true, false}) {
        SCOPED_TRACE(withBar ? "under the Undo bar" : "under the header");
        TripCardPage view;
        ASSERT_TRUE(view.open());
        if (withBar)
            view.model->needsAction(view.key("Pay Gas Co · €42.50"), QStringLiteral("paid"));
        auto *warning = qobject_cast<QQuickItem *>(test::findIn(view.page, QStringLiteral("need_") + view.key("Test entry permit for Lisbon")));
        ASSERT_NE(warning, nullptr);
        auto *card = qobject_cast<QQuickItem *>(test::findIn(view.page, QStringLiteral("needsYouCard")));
        QTest::qWait(400);
        // A move to where the pointer already is isn't delivered: come from beside the row.
        QTest::mouseMove(&view.window, warning->mapToScene(QPointF(43, warning->height() / 2 + 3)).toPoint());
        QTest::mouseMove(&view.window, warning->mapToScene(QPointF(40, warning->height() / 2)).toPoint());
        QObject *tip = test::findIn(warning, QStringLiteral("needTip"));
        ASSERT_NE(tip, nullptr);
        auto *shown = tip->property("background").value<QQuickItem *>();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return tip->property("opened").toBool() && shown->isVisible() && shown->width() > 0; }))
            << "the tip never showed";
        const QRectF tipBox = shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()));
        const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        EXPECT_FALSE(tipBox.intersects(cardBox)) << "the tip at " << tipBox.x() << "," << tipBox.y() << " on the card at " << cardBox.x() << "–"
                                                 << cardBox.right();
        EXPECT_TRUE(QRectF(0, 0, view.window.width(), view.window.height()).contains(tipBox));
    }
}

} // namespace

// "Not needed" or "Done" on a travel warning keeps the trip's own key in the handled list on
// disk, so that trip is not warned again after a restart; Undo takes it out again on disk.
// Where a row leads: a travel warning's click to the trips page, a return's to the orders on
// the life page, "Choose" to Settings › Life, "Reply" to the waiting mail; the other rows' clicks
// lead nowhere, and none of these settles anything.
TEST_F(InBerlin, TheRowsOpenWhereTheyPoint)
{
    Card card;
    LooseEndStore ends(card.folder.path(), kNow.toUTC());
    ASSERT_TRUE(ends.saveAll({LooseEnd{QStringLiteral("m1"), QStringLiteral("Ada"), QStringLiteral("ada@example.org"),
                                       QStringLiteral("The lease"), kNow.addDays(-1), {}, QStringLiteral("mail"), {},
                                       QStringLiteral("<m1@example.org>")}}));
    const Trip lisbon = trip("TP 841", "Lisbon", "LIS", berlin("2026-03-15T10:00:00"), berlin("2026-03-15T13:00:00"));
    TodayLoaders loaders;
    loaders.brief = [&card](QDateTime) -> QCoro::Task<brief::Brief> { co_return card.brief; };
    loaders.trips = [lisbon](QDateTime) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>{lisbon}; };
    card.sources = std::make_unique<TodaySources>(loaders);
    test::await(card.sources->load(kNow));
    TodayServices services = card.services();
    services.needs.looseEnds = &ends;
    services.entryFlags = [](QList<Trip> trips, QDateTime) {
        QHash<QString, VisaCheck::EntryFlag> flags;
        for (const Trip &t : trips)
            flags.insert(t.id(), flag(false, QStringLiteral("Test entry permit")));
        return flags;
    };
    services.passportQuestion = [](QList<Trip>, QDateTime) { return true; };
    QList<QUrl> opened;
    services.openUrl = [&opened](const QUrl &url) { opened << url; };
    QStringList replied;
    services.reply = [&replied](const LooseEnd &end) { replied << end.messageID.value_or(QString()); };
    TodayModel model(std::move(services));
    const struct {
        const char *title;
        const char *button; // empty: a click on the row
        const char *url;    // empty: nothing opened
        bool reply;
    } cases[] = {{"Test entry permit for Lisbon", "", "mivel://dashboard?section=trips", false},
                 {"Return Zalando", "", "mivel://dashboard?section=life&focus=orders", false},
                 {"Which passport do you travel with?", "choose", "mivel://settings?tab=life", false},
                 {"Ada is waiting", "reply", "", true},
                 {"Pay Gas Co · €42.50", "", "", false},
                 {"Renew the permit", "", "", false}};
    const int count = model.needsCount();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        opened.clear();
        replied.clear();
        const QString key = keyOf(model, QString::fromUtf8(c.title));
        ASSERT_FALSE(key.isEmpty());
        if (*c.button)
            model.needsAction(key, QString::fromLatin1(c.button));
        else
            model.needsTap(key);
        EXPECT_EQ(opened, *c.url ? QList<QUrl>{QUrl(QString::fromLatin1(c.url))} : QList<QUrl>{});
        EXPECT_EQ(replied, c.reply ? QStringList{QStringLiteral("<m1@example.org>")} : QStringList{});
        EXPECT_EQ(model.needsCount(), count) << "nothing settled";
        EXPECT_FALSE(model.needsUndoBar().shown());
    }
    EXPECT_EQ(card.reloads, 0);
}

// The coming-up card beside it over the real orders store: the parcels on their way, six rows at
// most under a count of them all; with neither a trip nor a parcel, its empty text alone.
TEST_F(InBerlin, ComingUpCountsTheParcelsAndShowsSixAtMost)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const struct {
        const char *name;
        int parcels;
        bool trip;
        const char *count;
        int rows;
        bool empty;
    } cases[] = {{"nothing", 0, false, "", 0, true},
                 {"one parcel", 1, false, "1 parcel", 1, false},
                 {"seven parcels", 7, false, "7 parcels", 6, false},
                 {"a trip alone", 0, true, "", 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        std::vector<Finding<Order>> shipped;
        const char *shops[] = {"Thalia", "IKEA", "Otto", "Fnac", "Bol", "Galaxus", "Lidl"};
        for (int i = 0; i < c.parcels; ++i) {
            Order parcel;
            parcel.merchant = QString::fromLatin1(shops[i]);
            parcel.number = QStringLiteral("N-%1").arg(i);
            parcel.status = Order::Status::Shipped;
            parcel.eta = kNow.addDays(2);
            shipped.push_back({parcel, 0.9, {}});
        }
        card.orders.list().add(shipped);
        const QList<Trip> trips = c.trip ? QList<Trip>{trip("TP 841", "Lisbon", "LIS", berlin("2026-03-15T10:00:00"))} : QList<Trip>{};
        TodayLoaders loaders;
        loaders.brief = [&card](QDateTime) -> QCoro::Task<brief::Brief> { co_return card.brief; };
        loaders.trips = [trips](QDateTime) -> QCoro::Task<QList<Trip>> { co_return trips; };
        card.sources = std::make_unique<TodaySources>(loaders);
        test::await(card.sources->load(kNow));
        TodayModel model(card.services());
        QQmlEngine engine;
        prepareTodayPage(engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Mivel/Day/TodayPage.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        QQuickWindow window;
        window.resize(1300, 1200);
        std::unique_ptr<QObject> made(component.createWithInitialProperties({{QStringLiteral("today"), QVariant::fromValue<QObject *>(&model)}}));
        ASSERT_NE(made, nullptr) << component.errorString().toStdString();
        auto *page = qobject_cast<QQuickItem *>(made.get());
        page->setParentItem(window.contentItem());
        page->setSize(QSizeF(1300, 1200));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject *coming = test::findIn(page, QStringLiteral("comingUpCard"));
        ASSERT_NE(coming, nullptr);
        EXPECT_EQ(test::findIn(coming, QStringLiteral("parcelCount"))->property("text").toString(), QString::fromLatin1(c.count));
        int rows = 0;
        const std::function<void(QQuickItem *)> count = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                if (child->objectName() == QLatin1String("parcelRow"))
                    ++rows;
                count(child);
            }
        };
        count(qobject_cast<QQuickItem *>(coming));
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(qobject_cast<QQuickItem *>(test::findIn(coming, QStringLiteral("comingUpEmpty")))->isVisible(), c.empty);
        EXPECT_EQ(qobject_cast<QQuickItem *>(test::findIn(coming, QStringLiteral("tripRow")))->isVisible(), c.trip);
    }
}

TEST(EntryWarning, PuttingItAsideKeepsTheTripsKeyOnDiskAndUndoTakesItOut)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto keysOnDisk = [&] { return VisaCheck::Stores(folder.path()).handled.value(); };
    VisaCheck::Stores stores(folder.path());
    VisaCheck::EntryFlag flag;
    flag.headline = QStringLiteral("ESTA needed for the United States");
    flag.handledKey = QStringLiteral("LH400-2026-05-01|US");
    auto undo = markEntryHandled(stores.handled, flag);
    ASSERT_TRUE(undo) << undo.error().toStdString();
    EXPECT_EQ(keysOnDisk(), QStringList{QStringLiteral("LH400-2026-05-01|US")});
    // Put aside twice: kept once; an Undo brings the warning back, taking every equal key.
    auto again = markEntryHandled(stores.handled, flag);
    ASSERT_TRUE(again);
    EXPECT_EQ(keysOnDisk(), QStringList{QStringLiteral("LH400-2026-05-01|US")});
    stores.handled.modify([](QStringList &keys) { keys << QStringLiteral("LH400-2026-05-01|US") << QStringLiteral("BA117-2026-06-02|US"); });
    ASSERT_TRUE(again->run());
    EXPECT_EQ(keysOnDisk(), QStringList{QStringLiteral("BA117-2026-06-02|US")}) << "another trip's key stays";
    ASSERT_TRUE(undo->run());
    EXPECT_EQ(keysOnDisk(), QStringList{QStringLiteral("BA117-2026-06-02|US")});
    // A flag without a key can't be put aside and says so.
    flag.handledKey.clear();
    EXPECT_FALSE(markEntryHandled(stores.handled, flag));
}
