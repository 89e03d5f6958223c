// Every dashboard page as the app shows it (the root's areas, the window's own loaders, no fixed
// widths), with nothing kept and with a kept life, on the software renderer at the window's
// minimum and the sizes people use, resized from one size to the next and switched away and
// back: nothing drawn over its neighbour, nothing outside its card or the window, no cut text
// without a tooltip, no polish or binding loop, the page's main action in view without
// scrolling, nothing of the page under the side chat's edge tab, and the page shown right where
// the pager starts. Then the app's other windows the same way, at their own size, their minimum
// and back, and the panel as the app's window, empty and with a long conversation, its frame
// inside a laptop screen's free area. The walk itself: support/layoutcheck.h.
#include "dashboard/dashboardwindow.h"
#include "money/bills.h"
#include "money/expense.h"
#include "money/moneystore.h"
#include "paperwork/document.h"
#include "paperwork/order.h"
#include "paperwork/upkeep.h"
#include "paperwork/vault.h"
#include "shell/dashboardarea.h"
#include "shell/documentsarea.h"
#include "shell/paperworkarea.h"
#include "shell/healtharea.h"
#include "shell/mailarea.h"
#include "shell/monitorarea.h"
#include "monitor/codingagentmonitor.h"
#include "monitor/devservers.h"
#include "platform/procfs.h"
#include "platform/fakeservicediscovery.h"
#include "platform/fakewifiinfo.h"
#include "app/looseends.h"
#include "shell/homearea.h"
#include "home/homehub.h"
#include "work/agentsessions.h"

#include <QCoro/QCoroTask>
#include "healthstore/healthstore.h"
#include "training/strengthlog.h"
#include "food/mealstore.h"
#include "shell/moneyarea.h"
#include "shell/conversationarea.h"
#include "shell/morningarea.h"
#include "healthcoach/movecoach.h"
#include "healthcoach/readiness.h"
#include "morning/morningbrief.h"
#include "morning/morningwindow.h"
#include "shell/onboardingarea.h"
#include "onboarding/onboardingmodel.h"
#include "onboarding/onboardingwindow.h"
#include "overview/monthreviewwindow.h"
#include "shell/settingsarea.h"
#include "settings/settingswindow.h"
#include "agent/chats/chatswindow.h"
#include "agent/chat/chat.h"
#include "agent/chat/donestate.h"
#include "agent/chat/turn.h"
#include "agent/panel/panelcontroller.h"

#include "agent/tools/toolcatalogue.h"
#include "support/layoutcheck.h"
#include "support/pointercheck.h"
#include "support/rootareasrig.h"

#include <QColor>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QUdpSocket>
#include <QHostAddress>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <ostream>
#include <string_view>
#include <tuple>

using namespace mivel;

namespace {

using S = DashboardSection;

// The dashboard's minimum, then the sizes people run it at, in the order the window is resized.
const QList<QSize> kDashboardSizes{{1040, 700}, {1280, 800}, {1320, 860}, {1380, 900}, {1440, 900}, {1920, 1080}};

// What a meal held one food of: its energy and macros.
struct MealFood {
    double calories, protein, carbs, fat;
};

// One meal of one food logged in the health area's meals (none kept where it has no meal store).
void keepMeal(HealthArea &health, const QString &title, food::Meal::Kind kind, const QDateTime &date,
              const QString &name, MealFood figures)
{
    food::MealStore *meals = health.meals();
    if (!meals)
        return;
    food::Meal meal;
    meal.title = title;
    meal.kind = kind;
    meal.date = date;
    food::FoodItem item;
    item.name = name;
    item.calories = figures.calories;
    item.protein = figures.protein;
    item.carbs = figures.carbs;
    item.fat = figures.fat;
    meal.items << item;
    ASSERT_TRUE(meals->add(meal).has_value());
}

// A life with things in it: documents to renew, receipts with a year-end pack, a month of
// spending, bills to pay, a day of meetings, a wearable's week and a logged lunch.
void keepALife(test::RootAreasRig &root)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto *documents = areaPart<DocumentsArea>(root.areas.list());
    ASSERT_NE(documents, nullptr);
    struct Paper {
        LifeDocument::Kind kind;
        const char *title;
        int days;
        const char *note;
    };
    for (const Paper &p : {Paper{LifeDocument::Kind::Passport, "Passport", 40, ""},
                           Paper{LifeDocument::Kind::Insurance, "Home insurance", 200, "Assicurazioni Generali Italia S.p.A."},
                           Paper{LifeDocument::Kind::DrivingLicence, "Driving licence", 900, ""},
                           Paper{LifeDocument::Kind::Contract, "Flat lease, Via Solferino 12", 300, "Two months' notice"},
                           Paper{LifeDocument::Kind::IdCard, "Identity card", -10, ""}}) {
        LifeDocument d;
        d.kind = p.kind;
        d.title = QString::fromUtf8(p.title);
        d.note = QString::fromUtf8(p.note);
        d.expires = now.addDays(p.days);
        ASSERT_TRUE(documents->documents().upsert(d));
    }
    std::vector<Finding<VaultEntry>> receipts;
    struct Receipt {
        const char *merchant;
        double amount;
        int daysAgo;
        const char *tag;
    };
    for (const Receipt &r : {Receipt{"Studio Dentistico Rossi", 180, 20, "medical"}, Receipt{"Farmacia Centrale", 23.5, 35, "medical"},
                             Receipt{"Croce Rossa", 50, 50, "donation"}, Receipt{"MediaWorld", 649, 60, ""},
                             Receipt{"Scuola di Musica", 320, 70, "education"},
                             // This year's, for the year-end pack's tiles.
                             Receipt{"Ospedale San Raffaele", 96, 0, "medical"}, Receipt{"Emergency ONG", 30, 0, "donation"},
                             Receipt{"Asilo Nido Girasole", 410, 0, "childcare"}}) {
        VaultEntry e;
        e.merchant = QString::fromUtf8(r.merchant);
        e.title = e.merchant;
        e.amount = r.amount;
        e.currency = QStringLiteral("EUR");
        e.date = now.addDays(-r.daysAgo);
        if (*r.tag)
            e.tags = QStringList{QString::fromUtf8(r.tag)};
        else
            e.warrantyUntil = now.addDays(600);
        receipts.push_back({e, 0.9, QStringLiteral("a test")});
    }
    documents->vault().list().add(receipts, int(receipts.size()));
    auto *money = areaPart<MoneyArea>(root.areas.list());
    ASSERT_NE(money, nullptr);
    QList<Expense> spent;
    struct Payment {
        const char *merchant;
        double amount;
        int daysAgo;
        Expense::Category category;
    };
    for (const Payment &p : {Payment{"Esselunga Milano", -84.2, 1, Expense::Category::Groceries},
                             Payment{"Trattoria da Mario", -46, 3, Expense::Category::EatingOut},
                             Payment{"ATM Milano", -39, 4, Expense::Category::Transport},
                             Payment{"Zara", -79.9, 6, Expense::Category::Shopping},
                             Payment{"Netflix", -13.99, 8, Expense::Category::Subscriptions},
                             Payment{"Enel Energia", -92.4, 10, Expense::Category::Bills},
                             Payment{"Coop Lombardia", -112.4, 33, Expense::Category::Groceries},
                             Payment{"Trenitalia", -58, 36, Expense::Category::Travel},
                             Payment{"Stipendio Acme Srl", 2100, 2, Expense::Category::Income},
                             Payment{"Farmacia Centrale", -18.5, 40, Expense::Category::Health},
                             Payment{"Esselunga Milano", -12.6, 31, Expense::Category::Groceries},
                             Payment{"Bar Rossi", -3.5, 32, Expense::Category::EatingOut},
                             Payment{"Esselunga Milano", -96.1, 62, Expense::Category::Groceries},
                             Payment{"Stipendio Acme Srl", 2100, 64, Expense::Category::Income}}) {
        Expense e;
        e.date = now.addDays(-p.daysAgo);
        e.merchant = QString::fromUtf8(p.merchant);
        e.amount = p.amount;
        e.currency = QStringLiteral("EUR");
        e.category = p.category;
        e.source = QStringLiteral("statement.csv");
        spent << e;
    }
    ASSERT_TRUE(money->ledger().add(spent));
    // Bills: one due in two days with a guess at its payment, one a week ahead with a long
    // invoice number, one overdue, and one the mail reader wasn't sure of, read from a long mail.
    struct Due {
        const char *payee;
        int days;
        double amount;
        const char *ref;
        const char *hint;
        double score;
    };
    std::vector<Finding<Bill>> bills;
    for (const Due &d : {Due{"Fastweb", 2, 29.95, "", "A payment to Fastweb on 1 Jan may be it", 0.9},
                         Due{"A2A Gas e Luce Milano Servizi", 7, 141.1, "FT-2026-000123456789", "", 0.9},
                         Due{"Comune di Milano TARI", -5, 210, "", "", 0.9},
                         Due{"Acqua Novara VCO Servizio Idrico Integrato", 20, 64.3, "", "", 0.6}}) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = QString::fromUtf8(d.payee);
        b.due = now.addDays(d.days);
        b.amount = d.amount;
        b.currency = QStringLiteral("EUR");
        b.status = Bill::Status::Due;
        if (*d.ref)
            b.ref = QString::fromUtf8(d.ref);
        if (*d.hint)
            b.paidHint = QString::fromUtf8(d.hint);
        b.evidence = b.payee + QStringLiteral(", 1 Dec — Your bill for the period from 1 October to 30 November is ready");
        if (d.score < 0.75)
            b.evidence = *b.evidence + QStringLiteral(": see it, pay it or set up a direct debit in your customer area online or in the app");
        b.source = QStringLiteral("mail");
        bills.push_back({b, d.score, {}});
    }
    money->bills().list().add(bills);

    // A calendar the user let Mivel read: a call under way, two meetings on one another with a
    // free half hour after them, a flight in two days, and two meetings at once in the morning.
    const QString calendar = root.folder.file(QStringLiteral("calendars/work"));
    ASSERT_TRUE(QDir().mkpath(calendar));
    QDateTime hour = now.toLocalTime();
    hour.setTime(QTime(hour.time().hour(), 0));
    struct Meeting {
        const char *uid;
        const char *title;
        QDateTime start;
        int minutes;
    };
    for (const Meeting &m : {Meeting{"call", "Weekly call with the Lisbon office about the launch", hour, 90},
                             Meeting{"design", "Design review of the onboarding flow", hour.addSecs(2 * 3600), 60},
                             Meeting{"budget", "Budget sync for the spring quarter", hour.addSecs(2 * 3600 + 1800), 60},
                             Meeting{"oneone", "One-to-one with Marco", hour.addSecs(4 * 3600), 30},
                             Meeting{"flight", "Flight AZ 7504 Milan Linate to Rome Fiumicino", hour.addDays(2), 75},
                             // Two at once in the working day, whatever the hour the check runs at.
                             Meeting{"roadmap", "Roadmap review", QDateTime(hour.date(), QTime(10, 0)), 60},
                             Meeting{"hiring", "Hiring sync", QDateTime(hour.date(), QTime(10, 30)), 60}}) {
        QFile ics(calendar + QLatin1Char('/') + QLatin1String(m.uid) + QStringLiteral(".ics"));
        ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
        ics.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                                 "DTSTAMP:20250101T000000Z\r\nDTSTART:%2\r\nDTEND:%3\r\nSUMMARY:%4\r\n"
                                 "END:VEVENT\r\nEND:VCALENDAR\r\n")
                      .arg(QLatin1String(m.uid), m.start.toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")),
                           m.start.addSecs(60 * m.minutes).toUTC().toString(QStringLiteral("yyyyMMddTHHmmssZ")),
                           QString::fromUtf8(m.title))
                      .toUtf8());
    }
    root.settings.setValue(QStringLiteral("apps.calendarFolders"), QStringList{root.folder.file(QStringLiteral("calendars"))});
    root.settings.setValue(QStringLiteral("apps.calendarAccess"), true);

    // A wearable's last five nights and mornings, a month of weigh-ins, and a lunch with its macros.
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    QList<health::DailyMetric> metrics;
    for (int back = 4; back >= 0; --back) {
        const QDateTime day = now.addDays(-back);
        const bool today = back == 0;
        metrics << health::DailyMetric{day, health::MetricKind::Recovery, today ? 81.0 : 60.0 + back, QStringLiteral("whoop")}
                << health::DailyMetric{day, health::MetricKind::Hrv, today ? 58.0 : 50.0, QStringLiteral("whoop")}
                << health::DailyMetric{day, health::MetricKind::RestingHR, today ? 49.0 : 52.0, QStringLiteral("whoop")}
                << health::DailyMetric{day, health::MetricKind::Sleep, today ? 7.5 : 6.0 + 0.4 * back, QStringLiteral("whoop")};
    }
    for (int back = 28; back >= 0; back -= 4)
        metrics << health::DailyMetric{now.addDays(-back), health::MetricKind::Weight, 73.1 - 0.05 * (28 - back), QStringLiteral("scale")};
    ASSERT_TRUE(health->store().change([&](health::HealthEdit &e) { return e.addMetrics(metrics); }).has_value());
    keepMeal(*health, QStringLiteral("Lunch"), food::Meal::Kind::Lunch, now.addSecs(-3600), QStringLiteral("Rice bowl"),
             {760, 30, 120, 20});

    // A home that is on, with what it last heard from its things: the front door unlocked, the
    // bedroom's air, and two plugs drawing power.
    auto *home = areaPart<HomeArea>(root.areas.list());
    ASSERT_NE(home, nullptr);
    root.settings.setValue(QString::fromLatin1(HomeHub::kEnabledKey), true);
    HomeState unlocked;
    unlocked.locked = false;
    HomeState air;
    air.currentTemp = 21.5;
    air.humidity = 48;
    air.co2 = 1180;
    HomeState kettle;
    kettle.on = true;
    kettle.power = 1840;
    HomeState desk;
    desk.on = true;
    desk.power = 96;
    const QDateTime checked = now.addSecs(-2 * 3600);
    for (const HomeDevice &d : {HomeDevice{QStringLiteral("local:lock"), QStringLiteral("Front door"), QStringLiteral("Hall"), QStringLiteral("lock"), QStringLiteral("local"), unlocked, checked},
                                HomeDevice{QStringLiteral("local:air"), QStringLiteral("Air sensor"), QStringLiteral("Bedroom"), QStringLiteral("sensor"), QStringLiteral("local"), air, checked},
                                HomeDevice{QStringLiteral("local:kettle"), QStringLiteral("Kettle plug"), QStringLiteral("Kitchen"), QStringLiteral("plug"), QStringLiteral("local"), kettle, checked},
                                HomeDevice{QStringLiteral("local:desk"), QStringLiteral("Desk plug"), QStringLiteral("Study"), QStringLiteral("plug"), QStringLiteral("local"), desk, checked}})
        ASSERT_TRUE(home->hub().save(d).has_value());
}

// The home network the rig's home page looks at: a DNS-SD browser that sees nothing, no Wi-Fi,
// and a socket of its own in place of the SSDP group, which answers nothing. Made before the
// rig's areas and gone after them.
struct QuietHomeNetwork {
    QuietHomeNetwork() { EXPECT_TRUE(ssdp.bind(QHostAddress::LocalHost, 0)); }
    FakeServiceDiscovery discovery;
    FakeWifiInfo wifi;
    QUdpSocket ssdp;
};

struct Root : QuietHomeNetwork, test::RootAreasRig {
    explicit Root(bool kept)
    {
        // As the app draws its windows.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ToolCatalogue catalogue;
        (void)areas.plugIn(catalogue);
        // The coding agents and the dev servers are looked for in a process tree of the rig's
        // own, empty, not among whatever runs on the computer (no lsof, no docker either): the
        // pages show the same agents and servers on every machine.
        for (const char *tree : {"proc", "sys"})
            QDir().mkpath(folder.file(QLatin1String(tree)));
        auto *monitor = areaPart<MonitorArea>(areas.list());
        EXPECT_NE(monitor, nullptr);
        if (monitor)
            monitor->agents().lookIn(ProcSource(folder.file(QStringLiteral("proc")), folder.file(QStringLiteral("sys"))));
        DevServerWatch::Sources servers = DevServerWatch::systemSources();
        servers.proc = folder.file(QStringLiteral("proc"));
        servers.path = {};
        servers.dockerFirst = {};
        DevServerWatch::shared().lookIn(servers);
        // The home page's scans hear only the rig's quiet network, whatever answers on the real one.
        auto *home = areaPart<HomeArea>(areas.list());
        EXPECT_NE(home, nullptr);
        if (home)
            home->useNetwork({&discovery, &wifi, HomeScan::SsdpTarget{QStringLiteral("127.0.0.1"), ssdp.localPort()}});
        if (kept)
            keepALife(*this);
    }
};

QQuickItem *named(QQuickItem *root, const QString &name)
{
    std::vector<QQuickItem *> pending{root};
    while (!pending.empty()) {
        QQuickItem *item = pending.back();
        pending.pop_back();
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems())
            pending.push_back(child);
    }
    return nullptr;
}

// Waits for what a shown page does on its own after a change: loaders, timers, a glide, polish.
// With MIVEL_LAYOUT_SHOTS naming a folder, each window is kept there as a picture at each size it
// is checked at ("Today_kept_1040x700.png"), for a reviewer to look at what the checks passed.
void keepShot(QQuickWindow *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("MIVEL_LAYOUT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QString file = name + QStringLiteral("_%1x%2.png").arg(window->width()).arg(window->height());
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    window->grabWindow().save(QDir(folder).filePath(file));
}

void settle(QQuickWindow *window)
{
    QTest::qWait(900);
    (void)QQuickTest::qWaitForPolish(window, 2000);
}

void keepAnUpkeepJob(test::RootAreasRig &root);

// What an import brings while the page is open: this week's weigh-ins and a dinner with its macros.
void importAWeekOfMeals(test::RootAreasRig &root)
{
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<health::DailyMetric> weighIns;
    for (int back = 6; back >= 0; --back)
        weighIns << health::DailyMetric{now.addDays(-back), health::MetricKind::Weight, 72.8 - 0.05 * back, QStringLiteral("scale")};
    ASSERT_TRUE(health->store().change([&](health::HealthEdit &e) { return e.addMetrics(weighIns); }).has_value());
    keepMeal(*health, QStringLiteral("Dinner"), food::Meal::Kind::Dinner, now.addSecs(-600),
             QStringLiteral("Salmon with potatoes and green beans"), {640, 42, 55, 24});
}

// Mails that wait on an answer, as the mail reading leaves them: one from a person with a long
// name about a long subject, one from this morning (the work page's next item and its list).
void keepWaitingMail(test::RootAreasRig &root)
{
    auto *mail = areaPart<MailArea>(root.areas.list());
    ASSERT_NE(mail, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<LooseEnd> ends;
    for (const auto &[person, subject, hoursAgo] :
         {std::tuple{"Marco Bellini-Castellamare", "Contract renewal for the Lisbon office and the budget of the spring launch", 50},
          std::tuple{"Anna Rossi", "Dinner on Friday?", 3}}) {
        LooseEnd end;
        end.id = QString::fromUtf8(person).toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
        end.person = QString::fromUtf8(person);
        end.address = end.id + QStringLiteral("@example.org");
        end.subject = QString::fromUtf8(subject);
        end.received = now.addSecs(-3600 * hoursAgo);
        end.question = QStringLiteral("Can you get back to me on this?");
        end.source = QStringLiteral("mail");
        ends << end;
    }
    ASSERT_TRUE(mail->looseEnds().saveAll(ends).has_value());
}

struct Page {
    const char *row;
    S section;
    std::optional<QString> focus;
    // The actions that must be in view when the page opens, by objectName.
    QStringList primary;
    // The actions that must be in view when the page shows them (the day's plan needs a calendar).
    QStringList whenShown = {};
    // A fault still to mend, with nothing kept and with a kept life (empty: none); the row fails
    // once it passes, so that the mark goes.
    const char *knownEmpty = "";
    const char *knownKept = "";
    // What the root keeps beyond the row's life before the page opens (none: nothing more).
    void (*keep)(test::RootAreasRig &) = nullptr;
    // What comes in while the page is open, before it is checked (none: nothing).
    void (*arrive)(test::RootAreasRig &) = nullptr;
};

struct Row {
    Page page;
    bool kept;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.page.row << (row.kept ? " kept" : " empty");
}

std::string rowName(const ::testing::TestParamInfo<Row> &info)
{
    return std::string(info.param.page.row) + (info.param.kept ? "_Kept" : "_Empty");
}

// The actions named (by objectName, under `root`) that can't be seen whole as the window opens:
// not shown, or reaching past the window or past a clipping item around them (a scroll box
// whose content must be scrolled to show them). `ifShown` are checked only when shown.
QStringList outOfFirstView(QQuickWindow *window, QQuickItem *root, const QStringList &names, const QStringList &ifShown = {})
{
    QStringList faults;
    for (const QString &name : names + ifShown) {
        QQuickItem *action = named(root, name);
        if (!action || !action->isVisible()) {
            if (!ifShown.contains(name))
                faults << QStringLiteral("no %1 shown").arg(name);
            continue;
        }
        QRectF view(0, 0, window->width(), window->height());
        for (QQuickItem *around = action->parentItem(); around; around = around->parentItem())
            if (around->clip())
                view = view.intersected(around->mapRectToScene(QRectF(0, 0, around->width(), around->height())));
        const QRectF r = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
        if (!view.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
            faults << QStringLiteral("%1 out of the first view at (%2,%3 %4×%5)").arg(name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return faults;
}

// What of the shown page lies under the side chat's edge tab, its whole hover area taken: the tab
// lies over the page's margin at the window's leading edge, on nothing a person reads or clicks
// (a text, a card, a button) and on no other window.
QStringList underTheEdgeTab(QQuickWindow *window, QQuickItem *shown)
{
    QQuickItem *edge = named(window->contentItem(), QStringLiteral("sideChatEdge"));
    if (!edge || !edge->isVisible() || edge->opacity() <= 0.001)
        return {};
    if (edge->window() != window)
        return {QStringLiteral("the edge tab isn't in the dashboard's window")};
    const QRectF tab = edge->mapRectToScene(QRectF(0, 0, edge->width(), edge->height()));
    QStringList faults;
    const std::function<void(QQuickItem *, QRectF)> walk = [&](QQuickItem *item, QRectF view) {
        if (!item->isVisible() || item->opacity() <= 0.001)
            return;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersected(view);
        bool read = false;
        if (item->inherits("QQuickText"))
            read = !item->property("text").toString().isEmpty();
        else if (item->inherits("QQuickAbstractButton"))
            read = item->isEnabled();
        else if (item->inherits("QQuickRectangle") && item->property("radius").toReal() >= 4 && item->width() >= 24 && item->height() >= 24)
            read = item->property("color").value<QColor>().alpha() > 0
                || (item->property("border").value<QObject *>() && item->property("border").value<QObject *>()->property("width").toReal() > 0);
        if (read && rect.isValid() && rect.intersects(tab))
            faults << QStringLiteral("under the edge tab: %1 at (%2,%3 %4×%5)")
                          .arg(test::describeItem(item))
                          .arg(rect.x())
                          .arg(rect.y())
                          .arg(rect.width())
                          .arg(rect.height());
        if (item->clip())
            view = view.intersected(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
        for (QQuickItem *child : item->childItems())
            walk(child, view);
    };
    walk(shown, QRectF(0, 0, window->width(), window->height()));
    return faults;
}

// The faults of the page shown now, beyond the walk's own: the loops logged, the page's place
// in the pager and the section bar's pill on its tab, its main actions in view, and nothing of
// it under the side chat's edge tab.
QStringList pageFaults(QQuickWindow *window, const Page &page, test::LoopWarnings &loops)
{
    QStringList faults = test::layoutFaults(window, test::shownWholeUnderPointer);
    for (const QString &loop : loops.take())
        faults << QStringLiteral("loop: ") + loop;
    QQuickItem *content = window->contentItem();
    const QString section = dashboardSectionName(page.section);
    QQuickItem *pager = named(content, QStringLiteral("dashboardPager"));
    QQuickItem *shown = named(content, QStringLiteral("dashboardPage_") + section);
    if (!pager || !shown)
        return faults << QStringLiteral("no page for ") + section;
    const QPointF at = shown->mapToItem(pager, QPointF(0, 0));
    if (qAbs(at.x()) > 0.5 || qAbs(shown->width() - pager->width()) > 0.5)
        faults << QStringLiteral("page at %1 of the pager, %2 wide in %3").arg(at.x()).arg(shown->width()).arg(pager->width());
    QQuickItem *pill = named(content, QStringLiteral("sectionPill"));
    QQuickItem *tab = named(content, QStringLiteral("sectionTab_") + section);
    if (pill && tab) {
        const QRectF pillRect = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
        const QRectF tabRect = tab->mapRectToScene(QRectF(0, 0, tab->width(), tab->height()));
        if (qAbs(pillRect.x() - tabRect.x()) > 0.5 || qAbs(pillRect.width() - tabRect.width()) > 0.5)
            faults << QStringLiteral("the section pill at %1 (%2 wide), its tab at %3 (%4 wide)")
                          .arg(pillRect.x())
                          .arg(pillRect.width())
                          .arg(tabRect.x())
                          .arg(tabRect.width());
    }
    return faults + outOfFirstView(window, shown, page.primary, page.whenShown) + underTheEdgeTab(window, shown);
}

class DashboardLayout : public ::testing::TestWithParam<Row>
{
};

TEST_P(DashboardLayout, EveryPageAtEverySize)
{
    const Row row = GetParam();
    const Page &page = row.page;
    test::LoopWarnings loops;
    Root root(row.kept);
    if (page.keep) {
        ASSERT_NO_FATAL_FAILURE(page.keep(root));
    }
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    // A page's part is reached as a person reaches it: the page opens, then the part is chosen.
    dashboard->show(page.section, std::nullopt);
    QQuickWindow *window = dashboard->dashboard()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    const QString section = dashboardSectionName(page.section);
    // Another page to switch to and back from: the next one, or the one before the last.
    const QList<DashboardSection> &all = allDashboardSections();
    const S other = all.value(all.indexOf(page.section) + 1, all.value(all.size() - 2));

    QStringList faults;
    auto check = [&](const QString &when) {
        for (const QString &fault : pageFaults(window, page, loops))
            faults << when + QStringLiteral(": ") + fault;
    };
    // The page opens at the window's own size first, as the app opens it.
    const bool loaded = QTest::qWaitFor([&] {
        QQuickItem *loader = named(window->contentItem(), QStringLiteral("dashboardPage_") + section);
        return loader && loader->property("item").value<QQuickItem *>();
    }, 10000);
    ASSERT_TRUE(loaded) << "no " << section.toStdString() << " page";
    settle(window);
    if (page.focus) {
        dashboard->show(page.section, page.focus);
        settle(window);
    }
    if (page.arrive) {
        ASSERT_NO_FATAL_FAILURE(page.arrive(root));
        settle(window);
    }
    check(QStringLiteral("opened at %1×%2").arg(window->width()).arg(window->height()));
    for (const QSize &size : kDashboardSizes) {
        const QString at = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
        window->resize(size);
        settle(window);
        check(at);
        keepShot(window, QString::fromLatin1(page.row) + (row.kept ? QStringLiteral("_kept") : QStringLiteral("_empty")));
        dashboard->show(other, std::nullopt);
        settle(window);
        dashboard->show(page.section, page.focus);
        settle(window);
        check(at + QStringLiteral(", switched away and back"));
    }
    if (const char *known = row.kept ? page.knownKept : page.knownEmpty; *known) {
        EXPECT_FALSE(faults.isEmpty()) << "mended: " << known << " (take the mark off the row)";
        return;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

const QList<Page> kPages{
    {"Today", S::Today, std::nullopt, {}, {QStringLiteral("planButton")}},
    // With the day's plan open from its bar.
    {"TodayPlan", S::Today, QStringLiteral("plan"), {}, {QStringLiteral("planButton")}},
    {"Health", S::Health, std::nullopt, {}},
    // The body and the food parts, the week's weigh-ins and a meal coming in while they are shown
    // (an import's).
    {"HealthBody", S::Health, QStringLiteral("body"), {}, {}, "", "", nullptr, importAWeekOfMeals},
    {"HealthFood", S::Health, QStringLiteral("food"), {}, {}, "", "", nullptr, importAWeekOfMeals},
    {"Work", S::Work, std::nullopt, {}},
    // With mails waiting on an answer: the next item and the list under it.
    {"WorkWaiting", S::Work, std::nullopt, {}, {}, "", "", keepWaitingMail},
    {"LifeMoney", S::Life, std::nullopt, {QStringLiteral("addStatement")}},
    {"LifeDocuments", S::Life, QStringLiteral("documents"), {QStringLiteral("addDocument")}},
    {"LifeBills", S::Life, QStringLiteral("bills"), {}},
    // With receipts off: the documents stand straight over "Car & home", with a job followed.
    {"LifeDocumentsNoReceipts", S::Life, QStringLiteral("documents"), {QStringLiteral("addDocument")}, {}, "", "",
     [](test::RootAreasRig &root) {
         root.settings.setValue(QStringLiteral("life.receipts"), false);
         keepAnUpkeepJob(root);
     }},
    {"Trips", S::Trips, std::nullopt, {}},
    // On a machine of many cores (32 here): the bars and figures depend on the machine.
    {"Computer", S::Mac, std::nullopt, {}},
    {"Home", S::Home, std::nullopt, {}},
};

std::vector<Row> rows()
{
    std::vector<Row> all;
    for (bool kept : {false, true})
        for (const Page &page : kPages)
            all.push_back({page, kept});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Pages, DashboardLayout, ::testing::ValuesIn(rows()), rowName);

// A shop's parcel on its way, last heard of in the carrier's mail an hour ago (the order card's
// source line), and an order the mail reading wasn't sure of (the question put to the user).
void keepOrders(test::RootAreasRig &root)
{
    auto *paperwork = areaPart<PaperworkArea>(root.areas.list());
    ASSERT_NE(paperwork, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Order parcel;
    parcel.merchant = QStringLiteral("Zalando");
    parcel.number = QStringLiteral("ZA-1001");
    parcel.items = QStringList{QStringLiteral("Running shoes")};
    parcel.status = Order::Status::Shipped;
    parcel.carrier = QStringLiteral("dhl");
    parcel.tracking = QStringLiteral("JD014600006281230704");
    parcel.eta = now.addDays(1);
    parcel.updated = now.addSecs(-3600);
    Order unsure;
    unsure.merchant = QStringLiteral("Decathlon");
    unsure.number = QStringLiteral("DE-77");
    unsure.updated = now;
    unsure.evidence = QStringLiteral("Decathlon, today \u2014 an order confirmation");
    paperwork->orders().list().add({{parcel, 0.9, QStringLiteral("a test")}, {unsure, 0.6, QStringLiteral("a test")}}, 5);
}

// No orders at all, whatever an earlier check of this process kept (the areas share one data
// folder in a process).
void keepNoOrders(test::RootAreasRig &root)
{
    auto *paperwork = areaPart<PaperworkArea>(root.areas.list());
    ASSERT_NE(paperwork, nullptr);
    paperwork->orders().list().store().update([](auto &kept) {
        kept.list.clear();
        kept.maybes.clear();
    });
}

// A car and home job followed since a year ago: its card on the Documents part.
void keepAnUpkeepJob(test::RootAreasRig &root)
{
    auto *documents = areaPart<DocumentsArea>(root.areas.list());
    ASSERT_NE(documents, nullptr);
    const QList<upkeep::Template> offered = upkeep::templates(QStringLiteral("IT"));
    ASSERT_FALSE(offered.isEmpty());
    ASSERT_TRUE(documents->upkeep().follow(offered.front(), QDateTime::currentDateTimeUtc().addDays(-365)).has_value());
}

// The year-end pack with its items shown.
void giveThePackItems(QQuickItem *page)
{
    QQuickItem *pack = named(page, QStringLiteral("yearPackSection"));
    ASSERT_NE(pack, nullptr);
    auto *section = pack->property("section").value<QObject *>();
    ASSERT_NE(section, nullptr);
    section->setProperty("showLines", true);
}

// The size each text is drawn at, in the page the app shows with a kept life. Sizes between
// whole pixels are laid out at the next whole size and drawn scaled down (SizedText); a whole
// size is the font's own.
struct DrawnSize {
    S section;
    std::optional<QString> focus;
    const char *name;
    // Only the texts that say this (empty: every text of that name).
    const char *text;
    double size;
    // What the root keeps beyond a kept life for the text to show (none: nothing more).
    void (*keep)(test::RootAreasRig &) = nullptr;
    // What the shown page is given for the text to show (none: nothing).
    void (*give)(QQuickItem *page) = nullptr;
};

// Two blood tests four months apart: a marker that moved, in its unit.
void keepBloodTests(test::RootAreasRig &root)
{
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<health::LabMarker> markers;
    for (const auto &[value, daysAgo] : {std::pair{150.0, 120}, std::pair{170.0, 0}}) {
        health::LabMarker m;
        m.key = QStringLiteral("ldl");
        m.name = QStringLiteral("LDL");
        m.value = value;
        m.unit = QStringLiteral("mg/dL");
        m.high = 130;
        m.date = now.addDays(-daysAgo);
        m.group = QStringLiteral("Lipids");
        m.report = root.folder.file(daysAgo > 0 ? QStringLiteral("old.pdf") : QStringLiteral("new.pdf"));
        markers << m;
    }
    ASSERT_TRUE(health->store().importMarkers(markers).has_value());
}

// The work page's Focus part with a week memory has read: no stretch for tomorrow, nothing that
// pulled the user away, no project time yet, and a day of the heat map.
void giveAFocusWeek(QQuickItem *page)
{
    page->setProperty("part", QStringLiteral("focus"));
    QQuickItem *focus = named(page, QStringLiteral("workFocus"));
    ASSERT_NE(focus, nullptr);
    QVariantList hours;
    for (int hour = 8; hour <= 22; ++hour)
        hours << (hour % 3 == 0 ? QString::number(hour) : QString());
    QVariantList cells;
    for (int hour = 8; hour <= 22; ++hour)
        cells << QVariantMap{{QStringLiteral("colour"), QStringLiteral("#333333")}, {QStringLiteral("tip"), QStringLiteral("Mon %1:00").arg(hour)}};
    const QVariantMap week{
        {QStringLiteral("state"), QStringLiteral("focus")},
        {QStringLiteral("figure"), QStringLiteral("6 h")},
        {QStringLiteral("summary"), QStringLiteral("Across 3 days")},
        {QStringLiteral("stretch"), QVariantMap{{QStringLiteral("shown"), false}}},
        {QStringLiteral("distracted"), QStringLiteral("0 h")},
        {QStringLiteral("leaks"), QVariantList{}},
        {QStringLiteral("leaksEmpty"), QStringLiteral("Nothing pulled you away this week")},
        {QStringLiteral("heat"), QVariantMap{{QStringLiteral("hours"), hours},
                                             {QStringLiteral("rows"), QVariantList{QVariantMap{{QStringLiteral("day"), QStringLiteral("Mon")},
                                                                                               {QStringLiteral("cells"), cells}}}}}},
        {QStringLiteral("projects"), QVariantList{}},
    };
    focus->setProperty("work", QVariantMap{{QStringLiteral("focus"), week}, {QStringLiteral("range"), 7}});
}

// A project of the week as the work page finds one: a folder that is a git repository with one
// commit, and a Claude Code session log under the private home that worked in it and spent
// tokens an hour ago. The page reads the log, then the repository's last commit, whatever else
// runs on the computer.
void keepAProjectWithACommit(test::RootAreasRig &root)
{
    const QString repo = root.folder.file(QStringLiteral("atlas"));
    ASSERT_TRUE(QDir().mkpath(repo));
    const auto git = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(repo);
        process.start(QStringLiteral("/usr/bin/git"), QStringList{"-c", "init.defaultBranch=main", "-c", "user.name=T", "-c",
                                                                  "user.email=t@example.org", "-c", "commit.gpgsign=false"} + arguments);
        ASSERT_TRUE(process.waitForFinished(20000)) << arguments.join(' ').toStdString();
        ASSERT_EQ(process.exitCode(), 0) << arguments.join(' ').toStdString() << process.readAllStandardError().toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(git({"init", "-q"}));
    root.folder.write(QStringLiteral("atlas/map.txt"), "north\n");
    ASSERT_NO_FATAL_FAILURE(git({"add", "-A"}));
    ASSERT_NO_FATAL_FAILURE(git({"commit", "-q", "-m", "Draw the first map"}));
    const QByteArray at = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate).toUtf8();
    const QByteArray line = R"({"type":"assistant","timestamp":")" + at + R"(","cwd":")" + repo.toUtf8() +
                            R"(","requestId":"req_1","message":{"id":"msg_1","model":"claude-sonnet-4-5","usage":{"input_tokens":1200,"output_tokens":300,"cache_creation_input_tokens":0,"cache_read_input_tokens":0}}})";
    QFile log(QDir::homePath() + QStringLiteral("/.claude/projects/") + work::transcriptFolderName(repo) + QStringLiteral("/seeded.jsonl"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(log).path()));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    ASSERT_EQ(log.write(line + '\n'), line.size() + 1);
}

// A month of nights and days from a wearable, and five workouts in it.
void keepAMonthOfDays(test::RootAreasRig &root)
{
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<health::DailyMetric> values;
    for (int back = 29; back >= 0; --back) {
        const QDateTime day = now.addDays(-back);
        const QString source = QStringLiteral("whoop");
        values << health::DailyMetric{day, health::MetricKind::Recovery, 50.0 + back % 7 * 5, source}
               << health::DailyMetric{day, health::MetricKind::Hrv, 48.0 + back % 5, source}
               << health::DailyMetric{day, health::MetricKind::RestingHR, 50.0 + back % 3, source}
               << health::DailyMetric{day, health::MetricKind::Sleep, 6.0 + back % 4 * 0.4, source}
               << health::DailyMetric{day, health::MetricKind::Strain, 8.0 + back % 6, source};
    }
    ASSERT_TRUE(health->store().change([&](health::HealthEdit &e) { return e.addMetrics(values); }).has_value());
    QList<health::Workout> workouts;
    for (int i = 0; i < 5; ++i) {
        health::Workout w;
        w.id = QStringLiteral("w%1").arg(i);
        w.sport = i % 2 ? QStringLiteral("Running") : QStringLiteral("Cycling");
        w.start = now.addDays(-2 * i - 1);
        w.end = w.start.addSecs(3600);
        w.source = QStringLiteral("whoop");
        w.strain = 11.5 + i;
        w.averageHR = 140;
        w.calories = 600;
        workouts << w;
    }
    ASSERT_TRUE(health->store().importWorkouts(workouts).has_value());
}

// A month of days with a run in each of the three weeks before them, so the weeks have a usual.
void keepUsualTraining(test::RootAreasRig &root)
{
    ASSERT_NO_FATAL_FAILURE(keepAMonthOfDays(root));
    auto *area = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(area, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<health::Workout> workouts;
    for (int week = 2; week <= 4; ++week) {
        health::Workout w;
        w.id = QStringLiteral("earlier%1").arg(week);
        w.sport = QStringLiteral("Running");
        w.start = now.addDays(-7 * week);
        w.end = w.start.addSecs(3600);
        w.source = QStringLiteral("whoop");
        workouts << w;
    }
    ASSERT_TRUE(area->store().importWorkouts(workouts).has_value());
}

// Two strength sessions in the log: a weight to raise and one to hold.
void keepStrengthSessions(test::RootAreasRig &root)
{
    auto *area = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(area, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(health::strength::add(area->store(), QStringLiteral("Bench press"), {{8, 60}, {8, 60}, {8, 60}}, now.addDays(-1)));
    ASSERT_TRUE(health::strength::add(area->store(), QStringLiteral("Row"), {{8, 40}, {6, 40}}, now.addDays(-2)));
}

// The training part with the newest workout's detail open under its row.
void giveAnOpenSession(QQuickItem *page)
{
    QQuickItem *row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = named(page, QStringLiteral("session_0"))) != nullptr; }, 10000));
    QMetaObject::invokeMethod(row, "toggled");
    ASSERT_TRUE(QTest::qWaitFor([&] { return named(page, QStringLiteral("sessionDetail")) != nullptr; }, 10000));
}

// Last night's deep and REM sleep beside the kept life's night, so the sleep figure shows its stages.
void keepLastNightsStages(test::RootAreasRig &root)
{
    auto *health = areaPart<HealthArea>(root.areas.list());
    ASSERT_NE(health, nullptr);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString source = QStringLiteral("whoop");
    const QList<health::DailyMetric> stages{health::DailyMetric{now, health::MetricKind::DeepSleep, 1.4, source},
                                            health::DailyMetric{now, health::MetricKind::RemSleep, 1.6, source}};
    ASSERT_TRUE(health->store().change([&](health::HealthEdit &e) { return e.addMetrics(stages); }).has_value());
}

// The work page on its Connectors part, and on its Agents part.
void giveConnectorsPart(QQuickItem *page)
{
    page->setProperty("part", QStringLiteral("connectors"));
}

void giveAgentsPart(QQuickItem *page)
{
    page->setProperty("part", QStringLiteral("agents"));
}

// Home turned on, with nothing of the house connected yet: the page looks for what is on the
// network.
void keepHomeOn(test::RootAreasRig &root)
{
    root.settings.setValue(QStringLiteral("home.enabled"), true);
}

// Home on with nothing of the house connected: the kept life's things forgotten, so the page
// looks for what is on the network.
void keepHomeEmpty(test::RootAreasRig &root)
{
    keepHomeOn(root);
    auto *home = areaPart<HomeArea>(root.areas.list());
    ASSERT_NE(home, nullptr);
    for (const HomeDevice &device : QList<HomeDevice>(home->hub().devices()))
        ASSERT_TRUE(QCoro::waitFor(home->hub().forget(device)).has_value());
}

void giveCodePart(QQuickItem *page)
{
    page->setProperty("part", QStringLiteral("code"));
}

void PrintTo(const DrawnSize &row, std::ostream *out)
{
    *out << row.name << (*row.text ? " " : "") << row.text << " at " << row.size;
}

// The size `item` is drawn at, and what is wrong with how it gets there ("" when nothing).
std::pair<double, QString> drawnSize(QQuickItem *item)
{
    if (item->metaObject()->indexOfProperty("drawnScale") >= 0) {
        const double size = item->property("size").toDouble();
        const double scale = item->property("drawnScale").toDouble();
        auto *label = item->property("label").value<QQuickItem *>();
        const int laid = label ? label->property("font").value<QFont>().pixelSize() : 0;
        if (!label || qAbs(laid * scale - size) > 1e-6 || qAbs(label->scale() - scale) > 1e-6)
            return {laid * (label ? label->scale() : 1.0), QStringLiteral("laid out at %1 px, drawn at scale %2").arg(laid).arg(label ? label->scale() : 0)};
        return {size, QString()};
    }
    // A selectable text scales its own TextEdit.
    return {item->property("font").value<QFont>().pixelSize() * item->scale(), QString()};
}

// Each text of that name (and, when given, that says `text`) that `window` shows is drawn at
// `size`. A page reads its store on a worker, so the texts may come later; items of that name
// that hold no text (a rule, a shape) are not texts.
void expectDrawnAt(QQuickWindow *window, const char *name, const char *text, double size)
{
    const auto shownTexts = [&] {
        QList<QQuickItem *> found;
        std::vector<QQuickItem *> pending{window->contentItem()};
        while (!pending.empty()) {
            QQuickItem *item = pending.back();
            pending.pop_back();
            for (QQuickItem *child : item->childItems())
                pending.push_back(child);
            if (item->objectName() == QLatin1String(name) && item->isVisible()
                && item->metaObject()->indexOfProperty("text") >= 0
                && (!*text || item->property("text").toString() == QString::fromUtf8(text)))
                found << item;
        }
        return found;
    };
    QList<QQuickItem *> texts;
    (void)QTest::qWaitFor([&] { return !(texts = shownTexts()).isEmpty(); }, 10000);
    if (texts.isEmpty()) {
        QStringList shown;
        std::vector<QQuickItem *> pending{window->contentItem()};
        while (!pending.empty()) {
            QQuickItem *item = pending.back();
            pending.pop_back();
            for (QQuickItem *child : item->childItems())
                pending.push_back(child);
            if (item->isVisible() && item->metaObject()->indexOfProperty("drawnScale") >= 0 && !item->objectName().isEmpty())
                shown << item->objectName();
        }
        shown.removeDuplicates();
        FAIL() << "no " << name << " shown; the sized texts shown: " << shown.join(QStringLiteral(", ")).toStdString();
    }
    for (QQuickItem *item : texts) {
        const QString said = item->property("text").toString();
        const auto [drawn, fault] = drawnSize(item);
        EXPECT_TRUE(fault.isEmpty()) << name << " \"" << said.toStdString() << "\": " << fault.toStdString();
        EXPECT_DOUBLE_EQ(drawn, size) << name << " \"" << said.toStdString() << "\"";
    }
}

class DrawnSizes : public ::testing::TestWithParam<DrawnSize>
{
protected:
    // The session logs a row's keep wrote into the private home go with the row.
    void TearDown() override { QDir(QDir::homePath() + QStringLiteral("/.claude")).removeRecursively(); }
};

TEST_P(DrawnSizes, EachTextAtItsSize)
{
    const DrawnSize row = GetParam();
    Root root(true);
    if (row.keep) {
        ASSERT_NO_FATAL_FAILURE(row.keep(root));
    }
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    ASSERT_NE(dashboard, nullptr);
    dashboard->show(row.section, std::nullopt);
    QQuickWindow *window = dashboard->dashboard()->window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString section = dashboardSectionName(row.section);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem *loader = named(window->contentItem(), QStringLiteral("dashboardPage_") + section);
        return loader && loader->property("item").value<QQuickItem *>();
    }, 10000));
    if (row.focus)
        dashboard->show(row.section, row.focus);
    if (row.give) {
        auto *page = named(window->contentItem(), QStringLiteral("dashboardPage_") + section)->property("item").value<QQuickItem *>();
        ASSERT_NO_FATAL_FAILURE(row.give(page));
    }
    settle(window);

    expectDrawnAt(window, row.name, row.text, row.size);
}

const DrawnSize kDrawnSizes[]{
    // A document's tile: its title, the kind below a title of its own, the days ring's figure
    // (larger under a hundred days) and the expiry line.
    {S::Life, QStringLiteral("documents"), "cardTitle", "", 14},
    {S::Life, QStringLiteral("documents"), "cardKind", "", 11.5},
    {S::Life, QStringLiteral("documents"), "daysFigure", "40", 14.5},
    {S::Life, QStringLiteral("documents"), "daysFigure", "200", 12.5},
    {S::Life, QStringLiteral("documents"), "cardLine", "", 12.5},
    // The section bar's tabs and a page's own tabs (the focus part's span).
    {S::Today, std::nullopt, "sectionTabLabel", "", 13.5},
    {S::Work, std::nullopt, "tabLabel", "7 days", 13.5, nullptr, giveAFocusWeek},
    // A regular button's label (the kit's button: its style gives 12.5).
    {S::Life, QStringLiteral("documents"), "buttonLabel", "Add document", 12.5},
    // The receipts: an entry's title, detail and amount, and the year-end pack's toggle.
    {S::Life, QStringLiteral("documents"), "vaultTitle", "", 13.5},
    {S::Life, QStringLiteral("documents"), "vaultDetail", "", 11.5},
    {S::Life, QStringLiteral("documents"), "vaultAmount", "", 13.5},
    {S::Life, QStringLiteral("documents"), "toggleItems", "", 12.5},
    // The year-end pack's tiles' captions, and its items: the line under each and "Claimed back".
    {S::Life, QStringLiteral("documents"), "tileCaption", "", 11.5},
    {S::Life, QStringLiteral("documents"), "packLineDetail", "", 11, nullptr, giveThePackItems},
    {S::Life, QStringLiteral("documents"), "claimedLabel", "", 11.5, nullptr, giveThePackItems},
    // A car and home card's title and the line under it.
    {S::Life, QStringLiteral("documents"), "upkeepTitle", "", 13.5, keepAnUpkeepJob},
    {S::Life, QStringLiteral("documents"), "upkeepLine", "", 11.5, keepAnUpkeepJob},
    // An order card's line of where its news came from, and the unsure orders' question, titles
    // and details.
    {S::Life, QStringLiteral("orders"), "sourceLine", "", 11.5, keepOrders},
    // The orders' and the bills' headings, as every section of the life page heads itself.
    {S::Life, QStringLiteral("orders"), "title", "Orders", 19, keepOrders},
    {S::Life, QStringLiteral("bills"), "title", "Bills", 19},
    {S::Life, QStringLiteral("orders"), "maybeQuestion", "", 12.5, keepOrders},
    {S::Life, QStringLiteral("orders"), "maybeTitle", "", 13.5, keepOrders},
    {S::Life, QStringLiteral("orders"), "maybeDetail", "", 11.5, keepOrders},
    // A blood marker's row: its name, how it moved since the test before, and its unit.
    {S::Health, QStringLiteral("blood"), "markerName", "LDL", 14.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "markerChange", "", 11.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "markerUnit", "", 11.5, keepBloodTests},
    // The blood work card's heading: the last test's date at its end.
    {S::Health, QStringLiteral("blood"), "trailing", "", 12.5, keepBloodTests},
    // The blood work card: the ring's caption, the line under the headline, the chips of the
    // markers out of range, and the moves since the test before.
    {S::Health, QStringLiteral("blood"), "bloodRingCaption", "", 9.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "bloodLine", "", 12.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "chipName", "", 12.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "chipValue", "", 12.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "bloodSince", "", 10.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "moveName", "", 12.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "movePrevious", "", 12.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "moveValue", "", 12.5, keepBloodTests},
    // The money page: safe to spend, where it went, the month's spending beside the last, the
    // budgets and a payment's row.
    {S::Life, std::nullopt, "line", "", 13.5},
    {S::Life, std::nullopt, "figure", "", 13.5},
    {S::Life, std::nullopt, "sentence", "", 14.5},
    {S::Life, std::nullopt, "month", "", 13.5},
    {S::Life, std::nullopt, "budget", "", 12.5},
    {S::Life, std::nullopt, "amount", "", 14.5},
    // Today's tiles of the areas with nothing yet: the line and the way there.
    {S::Today, std::nullopt, "statEmpty", "", 13.5},
    {S::Today, std::nullopt, "statOpen", "", 12.5},
    // The health page over a month of days: the sleep columns' key and hours, the recovery
    // chart's span and strain scale, the contributors, the ring's word, the sleep card, and the
    // training tab's load card and table.
    // The health page's training and food cards: the period beside the title, and a week with
    // no workouts yet.
    {S::Health, QStringLiteral("today"), "bentoPeriod", "", 13.5},
    // The privacy note at the health page's foot.
    {S::Health, QStringLiteral("today"), "privacyText", "", 11.5},
    {S::Health, QStringLiteral("today"), "bentoEmpty", "No workouts this week yet", 13.5},
    {S::Health, QStringLiteral("today"), "headlineEyebrow", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "usualKey", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "hours", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "spanLabel", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "scaleLabel", "10", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "contributorsNote", "", 13.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "contributorName", "", 14.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "ringWord", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "bedtime", "", 13.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "figureCaption", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "loadSubtitle", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "sportChip", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "columnTitle", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "sport", "Running", 13.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "strain", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "heartRate", "", 12.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "date", "", 12.5, keepAMonthOfDays},
    // The home page: the household's jobs, on its Upkeep part (the kept home is on).
    {S::Home, QStringLiteral("upkeep"), "jobTitle", "", 14.5},
    // The money page's week: the bubble over today with its amount.
    {S::Life, std::nullopt, "bubbleText", "", 12.5},
    // The money page's coming-up list: its note.
    {S::Life, std::nullopt, "comingUpNote", "", 12.5},
    // The money page's spending calendar: the weekdays over its columns.
    {S::Life, std::nullopt, "calendarWeekday", "", 11.5},
    // The work page's connectors: the count, a service's about line and the local sources'
    // note; its agents: the start card's tool.
    {S::Work, std::nullopt, "toolsCount", "", 13.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "serviceAbout", "", 13.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "serviceNodeName", "", 12.5, nullptr, giveConnectorsPart},
    // A project tile's last commit, on the focus part.
    {S::Work, std::nullopt, "projectCommit", "", 12.5, keepAProjectWithACommit, giveAFocusWeek},
    // The day strip's hour labels under the time card.
    {S::Work, std::nullopt, "stripHourText", "08", 10.5, nullptr, nullptr},
    {S::Work, std::nullopt, "localSourcesNote", "", 13.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "startAgentTool", "", 13.5, nullptr, giveAgentsPart},
    // The picked service's state, what a local source found, and an agent column's note.
    {S::Work, std::nullopt, "serviceState", "", 12.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "sourceFound", "", 12.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "waitingNote", "", 13.5, nullptr, giveAgentsPart},
    // The work page's focus part before memory has seen a week of work: the lines that say so,
    // the skyline's key and the heat map's days and hours.
    {S::Work, std::nullopt, "noStretch", "", 13.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "noLeaks", "", 13.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "noProjectTime", "", 13.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "distractedTotal", "", 13.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "skylineKey", "", 13.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "heatDay", "", 12.5, nullptr, giveAFocusWeek},
    {S::Work, std::nullopt, "heatHour", "9", 11.5, nullptr, giveAFocusWeek},
    // The work page's code part before GitHub is set up: its footer.
    {S::Work, std::nullopt, "codeFooter", "", 12.5, nullptr, giveCodePart},
    // The home page's look at the network, and with nothing found its note.
    {S::Home, std::nullopt, "foundStatus", "", 12.5, keepHomeEmpty},
    {S::Home, std::nullopt, "foundEmpty", "", 13.5, keepHomeEmpty},
    // The orders with none yet: the line under the heading.
    {S::Life, QStringLiteral("orders"), "noOrdersDetail", "", 12.5, keepNoOrders},
    // The work page's "On this computer" card: each source's title and detail, and the limits'
    // detail; the code part's command to sign in, selectable.
    {S::Work, std::nullopt, "sourceTitle", "", 14.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "sourceDetail", "", 12.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "limitsSwitchDetail", "", 12.5, nullptr, giveConnectorsPart},
    {S::Work, std::nullopt, "codeCommand", "", 13.5, nullptr, giveCodePart},
    // The training part: the tiles' meter, week letters and kinds, the strength log's sets and
    // why the next weight, and an open workout's facts.
    {S::Health, QStringLiteral("training"), "meterLabel", "", 10.5, keepUsualTraining},
    {S::Health, QStringLiteral("training"), "dayLetter", "", 8.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "mixLabel", "", 10.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("training"), "strengthSets", "", 11.5, keepStrengthSessions},
    {S::Health, QStringLiteral("training"), "strengthReason", "", 10.5, keepStrengthSessions},
    {S::Health, QStringLiteral("training"), "factLabel", "", 11.5, keepAMonthOfDays, giveAnOpenSession},
    // The sleep card's key of the stages.
    {S::Health, QStringLiteral("today"), "stageTitle", "", 11.5, keepAMonthOfDays},
    {S::Health, QStringLiteral("today"), "stageDetail", "", 11.5, keepAMonthOfDays},
    // Today's tiles: the line under a tile's comparison.
    {S::Today, std::nullopt, "statExtra", "", 12.5},
    // The life page's footer, and a statement's file name on its payments part.
    {S::Life, std::nullopt, "lifePrivacyText", "", 11.5},
    {S::Life, QStringLiteral("payments"), "fileName", "", 13.5},
    // Last night's stages under the sleep figure, and a vitals story row's unit after its value.
    {S::Health, QStringLiteral("today"), "stageKeyText", "", 11.5, keepLastNightsStages},
    {S::Health, QStringLiteral("sleep"), "rowUnit", "", 10.5, keepAMonthOfDays},
};

INSTANTIATE_TEST_SUITE_P(Texts, DrawnSizes, ::testing::ValuesIn(kDrawnSizes),
                         [](const ::testing::TestParamInfo<DrawnSize> &info) {
                             std::string name = info.param.name;
                             for (const char *c = info.param.text; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The app's other windows, as the root's areas open them, at their default size, at their
// minimum and back.
struct Window {
    const char *row;
    // Opens the window; what it returns lives while the window is checked (the panel's chat).
    std::function<std::shared_ptr<void>(test::RootAreasRig &)> open;
    const char *knownFault = "";
    // What else is wrong with the window where it is now, beyond the walk's faults (none: nothing).
    std::function<QStringList(QQuickWindow *)> more = nullptr;
    // A size a person drags a window of no minimum to (none: the minimum and back do).
    QSize dragged = {};
    // Turns the window to its next view (the first run's next page), false where there is none;
    // none: the window has one view.
    std::function<bool(test::RootAreasRig &)> next = nullptr;
};

// The panel shown as the app's window where the desktop shows no status icon, on the screen of
// a laptop's 1440 × 900 (the second screen of the test's desktop, where the last click was);
// then `turns` exchanges come into its conversation, and `attachments` (with a window of a long
// title in front) join its request. With `done`, a change that can be undone lands in the last
// exchange, and the undo bar under the conversation offers it.
std::shared_ptr<void> openPanel(test::RootAreasRig &root, int turns, const QStringList &attachments = {},
                                bool done = false)
{
    struct Panel {
        std::unique_ptr<Chat> chat;
        std::unique_ptr<PanelController> controller;
    };
    auto panel = std::make_shared<Panel>();
    panel->chat = std::make_unique<Chat>(nullptr, root.journal, QString(), root.conversation.chatPorts());
    QList<TurnPtr> thread;
    for (int i = 0; i < turns; ++i) {
        auto turn = std::make_shared<Turn>(QStringLiteral("What is left to pay this month, and which of it is due before Friday?"));
        turn->appendItem(ChatItem::text(QStringLiteral(
            "Three bills are still open: the electricity bill of €92.40, due on Thursday; the flat's "
            "rent, due on the first; and the phone bill of €19.99, due next Tuesday. Only the "
            "electricity bill falls before Friday.")));
        thread << turn;
    }
    panel->controller = std::make_unique<PanelController>(*panel->chat, root.conversation.panelServices());
    panel->controller->setPresentation(PanelController::Presentation::Standalone);
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *laptop = screens.value(1);
    panel->controller->anchor = [laptop]() -> std::optional<QRect> {
        if (!laptop)
            return std::nullopt;
        return QRect(laptop->geometry().center(), QSize(1, 1));
    };
    panel->controller->show();
    // The conversation grows while the panel is open.
    panel->chat->setTurns(thread);
    if (done && !thread.isEmpty())
        thread.last()->appendItem(ChatItem::make(std::make_shared<DoneState>(
            Card::Done{QStringLiteral("Moved 3 files from Downloads to the Trash"), QStringLiteral("4.2 GB freed"),
                       QUuid::createUuid(), {}},
            nullptr)));
    if (!attachments.isEmpty()) {
        FrontApp front;
        front.name = QStringLiteral("Text Editor");
        front.windowTitle = QStringLiteral("Quarterly planning for the northern region, second draft with comments");
        panel->chat->setFront(front);
        panel->chat->setAttachments(attachments);
    }
    return panel;
}

// The panel's window with its frame lies inside the free area of its screen: its title bar can
// be taken, and it never grows past the bottom.
QStringList panelPlaced(QQuickWindow *window)
{
    QStringList faults;
    QScreen *screen = window->screen();
    if (!screen || screen->geometry().height() != 900)
        return {QStringLiteral("the panel isn't on the 900-px screen")};
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (frame.top() < free.top())
        faults << QStringLiteral("the title bar at %1, above the screen's top at %2").arg(frame.top()).arg(free.top());
    if (frame.bottom() > free.bottom())
        faults << QStringLiteral("the window's bottom at %1, past the screen's bottom at %2").arg(frame.bottom()).arg(free.bottom());
    if (frame.left() < free.left() || frame.right() > free.right())
        faults << QStringLiteral("the window from %1 to %2, past the screen's sides").arg(frame.left()).arg(frame.right());
    return faults;
}

void PrintTo(const Window &window, std::ostream *out)
{
    *out << window.row;
}

class WindowLayout : public ::testing::TestWithParam<Window>
{
};

QList<QQuickWindow *> shownWindows()
{
    QList<QQuickWindow *> shown;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(w); quick && quick->isVisible())
            shown << quick;
    return shown;
}

TEST_P(WindowLayout, AtItsSizes)
{
    const Window &row = GetParam();
    test::LoopWarnings loops;
    Root root(true);
    const QList<QQuickWindow *> before = shownWindows();
    const std::shared_ptr<void> kept = row.open(root);
    QQuickWindow *window = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QQuickWindow *w : shownWindows())
            if (!before.contains(w))
                window = w;
        return window != nullptr;
    }, 10000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    settle(window);
    const QSize usual = window->size();
    QList<QSize> sizes{usual};
    if (window->minimumSize().isValid() && window->minimumSize() != usual && window->minimumSize().width() > 0)
        sizes << window->minimumSize() << usual;
    if (row.dragged.isValid())
        sizes << row.dragged << usual;
    QStringList faults;
    for (int view = 1;; ++view) {
        for (const QSize &size : sizes) {
            window->resize(size);
            settle(window);
            QString at = QStringLiteral("%1×%2").arg(window->width()).arg(window->height());
            if (row.next)
                at = QStringLiteral("view %1 at %2").arg(view).arg(at);
            for (const QString &fault : test::layoutFaults(window, test::shownWholeUnderPointer))
                faults << at + QStringLiteral(": ") + fault;
            keepShot(window, QString::fromLatin1(row.row) + QStringLiteral("_view%1").arg(view));
            if (row.more)
                for (const QString &fault : row.more(window))
                    faults << at + QStringLiteral(": ") + fault;
            for (const QString &loop : loops.take())
                faults << at + QStringLiteral(": loop: ") + loop;
        }
        if (!row.next || !row.next(root))
            break;
    }
    if (*row.knownFault) {
        EXPECT_FALSE(faults.isEmpty()) << "mended: " << row.knownFault << " (take the mark off the row)";
        return;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The controls of the window that can't be seen whole without scrolling: partly or wholly
// outside the window or the view of a clipping item around them (a scroll box's).
QStringList outOfSight(QQuickWindow *window)
{
    QStringList faults;
    const std::function<void(QQuickItem *, QRectF)> walk = [&](QQuickItem *item, QRectF view) {
        if (!item->isVisible() || item->opacity() <= 0.001 || item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay"))
            return;
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const bool control = item->inherits("QQuickAbstractButton") || item->inherits("QQuickMouseArea")
            || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
        if (control && item->isEnabled() && rect.width() > 0 && rect.height() > 0
            && !view.adjusted(-1, -1, 1, 1).contains(rect))
            faults << QStringLiteral("out of sight: %1 at (%2,%3 %4×%5)")
                          .arg(test::describeItem(item))
                          .arg(qRound(rect.x()))
                          .arg(qRound(rect.y()))
                          .arg(qRound(rect.width()))
                          .arg(qRound(rect.height()));
        if (control)
            return;
        if (item->clip())
            view = view.intersected(rect);
        for (QQuickItem *child : item->childItems())
            walk(child, view);
    };
    walk(window->contentItem(), QRectF(0, 0, window->width(), window->height()));
    return faults;
}

// Where no compositor draws a see-through window, the morning window is its card: the card
// fills the window, whatever size it is made. Its actions are in view as it opens.
QStringList morningFilled(QQuickWindow *window)
{
    QQuickItem *view = named(window->contentItem(), QStringLiteral("morningView"));
    QQuickItem *card = named(window->contentItem(), QStringLiteral("morningCard"));
    if (!view || !card)
        return {QStringLiteral("no morning card")};
    // Its actions in view as it opens, with no scrolling: reading aloud, and the plan or the wind-down.
    QStringList faults = outOfFirstView(window, view, {QStringLiteral("readButton")},
                                        {QStringLiteral("planButton"), QStringLiteral("windDownButton")});
    if (!view->property("opaque").toBool())
        return faults;
    const QRectF at = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
    if ((at.toRect() != QRect(0, 0, window->width(), window->height())))
        faults << QStringLiteral("the card at (%1,%2 %3×%4) in the window").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    return faults;
}

// What an area's window keeps alive: nothing beyond the rig.
template<typename Open>
std::function<std::shared_ptr<void>(test::RootAreasRig &)> byArea(Open open)
{
    return [open](test::RootAreasRig &r) -> std::shared_ptr<void> {
        open(r);
        return nullptr;
    };
}

const std::vector<Window> kWindows{
    // Every page of the first run, with the health pages among them.
    {"FirstRun",
     byArea([](test::RootAreasRig &r) {
         auto *onboarding = areaPart<OnboardingArea>(r.areas.list());
         onboarding->showFirstRun();
         if (!onboarding->firstRun().model().areas().contains(QStringLiteral("health")))
             onboarding->firstRun().model().toggleArea(QStringLiteral("health"));
     }),
     // Each page's controls in sight as it comes, with no box to scroll.
     "", outOfSight, {},
     [](test::RootAreasRig &r) {
         OnboardingModel &model = areaPart<OnboardingArea>(r.areas.list())->firstRun().model();
         if (model.lastStep())
             return false;
         model.go(1);
         return true;
     }},
    {"Settings", byArea([](test::RootAreasRig &r) { areaPart<SettingsArea>(r.areas.list())->showSettingsWindow(); })},
    // Made its size for the screen it opens on; a person may drag it to another.
    {"Morning", byArea([](test::RootAreasRig &r) { areaPart<MorningArea>(r.areas.list())->openSample(); }), "", morningFilled,
     QSize(1280, 800)},
    {"Chats", byArea([](test::RootAreasRig &r) { areaPart<ConversationArea>(r.areas.list())->chatsWindow()->show(); })},
    {"PanelEmpty", [](test::RootAreasRig &r) { return openPanel(r, 0); }, "", panelPlaced},
    {"PanelLongChat", [](test::RootAreasRig &r) { return openPanel(r, 30); }, "", panelPlaced},
    {"PanelFiveAttachments",
     [](test::RootAreasRig &r) {
         QStringList files;
         for (const char *name : {"quarterly report for the northern region.pdf", "n1.txt",
                                  "long name of a spreadsheet of this year.ods", "b.txt", "photo of the whiteboard.jpg"})
             files << QStringLiteral("/home/tester/Documents/") + QString::fromUtf8(name);
         return openPanel(r, 2, files);
     },
     "", panelPlaced},
    {"PanelUndo", [](test::RootAreasRig &r) { return openPanel(r, 2, {}, true); }, "", panelPlaced},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayout, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window> &info) { return std::string(info.param.row); });

// The size each text is drawn at in the app's other windows, opened as the root's areas open them.
struct WindowText {
    const char *window; // a row of kWindows
    const char *name;
    const char *text; // only the texts that say this (empty: every text of that name)
    double size;
    // A window opened from another (none: the row of kWindows opens it): returns it shown.
    QQuickWindow *(*openFrom)(test::RootAreasRig &) = nullptr;
};

// The month review, from the health page's insights as a person opens it.
QQuickWindow *openMonthReview(test::RootAreasRig &root)
{
    auto *dashboard = areaPart<DashboardArea>(root.areas.list());
    if (!dashboard)
        return nullptr;
    dashboard->show(S::Health, std::nullopt);
    QQuickWindow *window = dashboard->dashboard()->window();
    QQuickItem *page = nullptr;
    if (!window || !QTest::qWaitFor([&] {
            QQuickItem *loader = named(window->contentItem(), QStringLiteral("dashboardPage_health"));
            page = loader ? loader->property("item").value<QQuickItem *>() : nullptr;
            return page != nullptr;
        }, 10000))
        return nullptr;
    auto *month = qobject_cast<overview::MonthReviewWindow *>(page->property("monthReview").value<QObject *>());
    if (!month)
        return nullptr;
    month->open();
    QQuickWindow *opened = nullptr;
    (void)QTest::qWaitFor([&] {
        opened = month->window();
        return opened && opened->isVisible();
    }, 10000);
    return opened;
}

// The morning window over a day of the user's own: last night's readiness with its notes and a
// run planned for the day, while the suggestions are still in their two weeks of learning.
QQuickWindow *openAMorningWithLastNight(test::RootAreasRig &root)
{
    auto *morning = areaPart<MorningArea>(root.areas.list());
    if (!morning)
        return nullptr;
    const QDateTime now = QDateTime::currentDateTime();
    morning::MorningBrief day;
    day.brief.greeting = QStringLiteral("Good morning");
    day.brief.date = now;
    day.readiness = health::Readiness{};
    day.readiness->tier = health::Readiness::Tier::Push;
    day.readiness->score = 72;
    day.readiness->hrv = 54.5;
    day.readiness->notes = {QStringLiteral("Recovery is high."), QStringLiteral("Slept 7 h 40, more than usual.")};
    health::MovePlan plan;
    plan.activity = UserProfile::Movement::Run;
    plan.start = now.addSecs(2 * 3600);
    plan.minutes = 30;
    plan.reason = QStringLiteral("A good night: a steady run fits before lunch.");
    day.move.plan = plan;
    morning->show(day, false, false);
    QQuickWindow *opened = nullptr;
    (void)QTest::qWaitFor([&] {
        opened = morning->window().window();
        return opened && opened->isVisible();
    }, 10000);
    return opened;
}

// The settings window on its Suggestions tab, where the day's aims are chosen.
QQuickWindow *openSuggestionsSettings(test::RootAreasRig &root)
{
    auto *settings = areaPart<SettingsArea>(root.areas.list());
    if (!settings)
        return nullptr;
    settings->showSettingsWindow(SettingsTab::Suggestions);
    QQuickWindow *opened = nullptr;
    (void)QTest::qWaitFor([&] {
        opened = settings->window().window();
        return opened && opened->isVisible();
    }, 10000);
    return opened;
}

void PrintTo(const WindowText &row, std::ostream *out)
{
    *out << row.window << " " << row.name << (*row.text ? " " : "") << row.text << " at " << row.size;
}

class WindowTexts : public ::testing::TestWithParam<WindowText>
{
};

TEST_P(WindowTexts, EachAtItsSize)
{
    const WindowText &row = GetParam();
    Root root(true);
    QQuickWindow *window = nullptr;
    std::shared_ptr<void> kept; // what the opener returns lives while the window is checked
    if (row.openFrom) {
        window = row.openFrom(root);
        ASSERT_NE(window, nullptr) << "no " << row.window << " window";
    } else {
        const auto opener = std::find_if(kWindows.begin(), kWindows.end(),
                                         [&](const Window &w) { return std::string_view(w.row) == row.window; });
        ASSERT_NE(opener, kWindows.end()) << row.window;
        const QList<QQuickWindow *> before = shownWindows();
        kept = opener->open(root);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QQuickWindow *w : shownWindows())
                if (!before.contains(w))
                    window = w;
            return window != nullptr;
        }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    settle(window);
    expectDrawnAt(window, row.name, row.text, row.size);
}

const WindowText kWindowTexts[]{
    // The chats window with no conversation yet.
    {"Chats", "chatsEmptyText", "", 12.5},
    {"Chats", "starterTitle", "", 13.5},
    // The panel's requests, selectable.
    {"PanelLongChat", "prompt", "", 13.5},
    // The undo bar under the panel's conversation: the change's title.
    {"PanelUndo", "undoBarTitle", "", 12.5},
    // The month review: the best morning's line ("A good night.", "After …").
    {"MonthReview", "bestDetail", "", 12.5, openMonthReview},
    // The morning window's last night: where the recovery comes from and the notes; the day's
    // planned run: its time line.
    {"LastNight", "readinessSource", "", 11.5, openAMorningWithLastNight},
    {"LastNight", "readinessNote", "", 12.5, openAMorningWithLastNight},
    {"LastNight", "moveTime", "", 12.5, openAMorningWithLastNight},
    // The review of the day's suggestions, a plain line of its words.
    {"LastNight", "yourDayReviewText", "", 11.5, openAMorningWithLastNight},
    // Settings › Suggestions: the aims' labels.
    {"Suggestions", "aimLabel", "", 11.5, openSuggestionsSettings},
};

INSTANTIATE_TEST_SUITE_P(Texts, WindowTexts, ::testing::ValuesIn(kWindowTexts),
                         [](const ::testing::TestParamInfo<WindowText> &info) {
                             return std::string(info.param.window) + "_" + info.param.name;
                         });

// What a double click on the main controls of each page and window lands on, as the app loads
// them with a kept life at a size people use: the second click, and one more after what the
// control shows has changed, land on the control the first was aimed at, or on nothing; and the
// control aimed at hasn't moved (a chosen tab's bolder label that widened it moved every tab
// after it a few pixels on each click).
struct Aim {
    const char *row;
    // The page (no window: the dashboard's), or the row of kWindows.
    S section;
    const char *window;
    // The control: the `index`-th shown of that name, top to bottom, left to right.
    const char *control;
    int index = 0;
    // What changes under the spot before the third click (none: the page as it goes on).
    void (*change)() = nullptr;
    // What the root keeps beyond a kept life for the control to show (none: nothing more).
    void (*keep)(test::RootAreasRig &) = nullptr;
    // For a control whose text says where it leads (a wizard's way on): how far it has led.
    // The later clicks then land on the same item whatever its text, and the double click
    // counts once: with the third click, two steps in all. None: the text names the control.
    int (*steps)(test::RootAreasRig &) = nullptr;
};

void PrintTo(const Aim &aim, std::ostream *out)
{
    *out << aim.row;
}

// The shown items named `name` under `root`, top to bottom, then left to right.
QList<QQuickItem *> shownNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.01)
            return;
        if (item->objectName() == name && item->width() > 0 && item->height() > 0)
            found << item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(root);
    std::ranges::stable_sort(found, {}, [](QQuickItem *item) {
        const QPointF at = item->mapToScene(QPointF(0, 0));
        return std::pair{qRound(at.y()), qRound(at.x())};
    });
    return found;
}

class PointerLanding : public ::testing::TestWithParam<Aim>
{
};

TEST_P(PointerLanding, ASecondClickLandsWhereTheFirstWasAimed)
{
    const Aim &aim = GetParam();
    Root root(true);
    if (aim.keep) {
        ASSERT_NO_FATAL_FAILURE(aim.keep(root));
    }
    QQuickWindow *window = nullptr;
    if (*aim.window) {
        const auto opener = std::find_if(kWindows.begin(), kWindows.end(),
                                         [&](const Window &w) { return std::string_view(w.row) == aim.window; });
        ASSERT_NE(opener, kWindows.end()) << aim.window;
        const QList<QQuickWindow *> before = shownWindows();
        const std::shared_ptr<void> kept = opener->open(root);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QQuickWindow *w : shownWindows())
                if (!before.contains(w))
                    window = w;
            return window != nullptr;
        }, 10000));
    } else {
        auto *dashboard = areaPart<DashboardArea>(root.areas.list());
        ASSERT_NE(dashboard, nullptr);
        dashboard->show(aim.section, std::nullopt);
        window = dashboard->dashboard()->window();
        ASSERT_NE(window, nullptr);
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QQuickItem *control = nullptr;
    (void)QTest::qWaitFor([&] {
        control = shownNamed(window->contentItem(), QString::fromLatin1(aim.control)).value(aim.index);
        return control != nullptr;
    }, 10000);
    ASSERT_NE(control, nullptr) << "no " << aim.control << " shown";
    // The page settles (its parts may be made again as its data comes), then the control is aimed at.
    settle(window);
    if (!*aim.window) {
        // A size people use, tall enough for the computer's apps below its gauges.
        window->resize(1920, 1080);
        settle(window);
    }
    control = shownNamed(window->contentItem(), QString::fromLatin1(aim.control)).value(aim.index);
    ASSERT_NE(control, nullptr) << "no " << aim.control << " shown once the page settled";
    const QPointer<QQuickItem> aimed(control);
    const QRectF was = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
    const int stepsBefore = aim.steps ? aim.steps(root) : 0;
    const QString taker = test::describe(test::pressTakerAt(window->contentItem(), QPointF(test::centreOf(control))));
    const test::Landings landed = test::clickTwiceThenOnce(*window, control, aim.change ? std::function<void()>(aim.change) : std::function<void()>());
    EXPECT_NE(landed.first.toStdString(), "nothing") << aim.control << " takes no click; at its centre: "
                                                     << taker.toStdString() << " (" << was.x() << "," << was.y() << " " << was.width() << "×" << was.height() << ")";
    if (aim.steps)
        EXPECT_EQ(aim.steps(root) - stepsBefore, 2) << "a double click and one more click took " << aim.steps(root) - stepsBefore << " steps";
    EXPECT_TRUE(aim.steps ? landed.stayedOnTheItem() : landed.stayed()) << "aimed at " << landed.first.toStdString() << ", then on " << landed.second.toStdString()
                                 << ", then on " << landed.third.toStdString();
    // Where the second click still found the control as it was (its text too), it stood still.
    if (aimed && aimed->isVisible() && landed.second == landed.first) {
        const QRectF now = aimed->mapRectToScene(QRectF(0, 0, aimed->width(), aimed->height()));
        EXPECT_LE((now.topLeft() - was.topLeft()).manhattanLength() + qAbs(now.width() - was.width()), 0.5)
            << aim.control << " moved from (" << was.x() << "," << was.y() << " " << was.width() << " wide) to (" << now.x() << ","
            << now.y() << " " << now.width() << " wide)";
    }
}

// A sample of what runs on the computer comes every few seconds and ranks its apps anew.
void waitForTheNextSample()
{
    QTest::qWait(3500);
}

// The first run's page.
int firstRunStep(test::RootAreasRig &root)
{
    return areaPart<OnboardingArea>(root.areas.list())->firstRun().model().index();
}

const Aim kAims[]{
    // The section bar's tabs.
    {"SectionTab", S::Today, "", "sectionTab_health"},
    // The needs-you card: a bill's "Mark paid" (its row stays, greyed, under the pointer).
    {"NeedsYouMarkPaid", S::Today, "", "needButton_paid"},
    // Each page's floating bar: its second and third part.
    {"HealthBar2", S::Health, "", "segment1"},
    {"HealthBar3", S::Health, "", "segment2"},
    {"WorkBar2", S::Work, "", "segment1"},
    {"WorkBar3", S::Work, "", "segment2"},
    {"LifeBar2", S::Life, "", "segment1"},
    {"LifeBar3", S::Life, "", "segment2"},
    {"ComputerBar2", S::Mac, "", "segment1"},
    {"ComputerBar3", S::Mac, "", "segment2"},
    {"HomeBar2", S::Home, "", "segment1", 0, nullptr, keepHomeOn},
    // The computer's apps, ranked anew at each sample: the second row unfolds and folds.
    {"ComputerAppRow", S::Mac, "", "appRow", 1, waitForTheNextSample},
    // The app's other windows: the first run's way on, a new chat.
    {"FirstRunOn", S::Today, "FirstRun", "primary", 0, nullptr, nullptr, firstRunStep},
    {"ChatsNewChat", S::Today, "Chats", "newChatButton"},
};

INSTANTIATE_TEST_SUITE_P(Controls, PointerLanding, ::testing::ValuesIn(kAims),
                         [](const ::testing::TestParamInfo<Aim> &info) { return std::string(info.param.row); });

} // namespace

// The walk itself over small scenes, each with one fault or one overlay that is none.
TEST(LayoutWalk, FindsEachFaultAndLeavesOverlaysAlone)
{
    struct Case {
        const char *name;
        const char *qml;
        const char *fault; // the start of the one fault line; empty: none
    };
    const Case cases[] = {
        {"a child past its card's edge",
         "Rectangle { x: 10; y: 10; width: 200; height: 100; radius: 12; color: '#333'\n"
         "  Rectangle { x: 150; y: 20; width: 80; height: 20; color: 'red' } }",
         "outside its card"},
        {"a child over its card's rounded corner",
         "Rectangle { x: 10; y: 10; width: 200; height: 100; radius: 24; color: '#333'\n"
         "  Rectangle { x: 0; y: 60; width: 80; height: 40; color: 'red' } }",
         "over its card's rounded corner"},
        {"two sibling cards on one another",
         "Item { Rectangle { x: 10; y: 10; width: 100; height: 60; radius: 8; color: '#333' }\n"
         "  Rectangle { x: 80; y: 40; width: 100; height: 60; radius: 8; color: '#444' } }",
         "overlap: cards"},
        {"a card on a sibling card, inside it",
         "Item { Rectangle { x: 10; y: 10; width: 300; height: 40; radius: 10; color: '#333' }\n"
         "  Rectangle { x: 60; y: 14; width: 80; height: 32; radius: 7; color: '#666' } }",
         ""},
        {"a layout's child drawing past its cell onto the next",
         "Column { x: 10; y: 10; spacing: 4\n"
         "  Item { width: 100; height: 20; Rectangle { y: 10; width: 100; height: 30; color: 'red' } }\n"
         "  Rectangle { width: 100; height: 20; color: 'blue' } }",
         "overlap"},
        {"a text over another",
         "Item { Text { x: 10; y: 10; text: 'Mivel only ever locks' }\n"
         "  Text { x: 40; y: 12; text: 'front door' } }",
         "text over text"},
        {"a text across a tile's edge",
         "Item { Rectangle { x: 100; y: 0; width: 60; height: 60; color: '#333' }\n"
         "  Text { x: 10; y: 20; text: 'Unlocking stays with you, always' } }",
         "text across an edge"},
        {"something past the window's edge",
         "Rectangle { x: 350; y: 10; width: 100; height: 20; color: 'red' }",
         "outside the window"},
        {"an elided text with no tooltip",
         "Text { x: 10; y: 10; width: 60; elide: Text.ElideRight; text: 'Air in the bedroom' }",
         "cut with no tooltip"},
        {"an elided text whose tooltip holds it", "Text { id: t; x: 10; y: 10; width: 60; elide: Text.ElideRight\n"
                                                  "  text: 'Air in the bedroom'; ToolTip.text: t.text }",
         ""},
        {"a glow around a card laid over its neighbour",
         "Item { Rectangle { x: 10; y: 10; width: 100; height: 60; radius: 8; color: '#333' }\n"
         "  Rectangle { objectName: 'cardGlow'; x: 0; y: 0; width: 120; height: 80; radius: 8; color: '#20ffffff' } }",
         ""},
        {"a negative spacing stacking on purpose",
         "Column { x: 10; y: 10; spacing: -4\n"
         "  Rectangle { width: 40; height: 20; color: 'red' } Rectangle { width: 40; height: 20; color: 'blue' } }",
         ""},
        {"a text crossed by a turned needle",
         "Item { Rectangle { x: 100; y: 100; width: 4; height: 60; rotation: 45; color: 'white' }\n"
         "  Text { x: 90; y: 122; text: 'crossed by it' } }",
         "text across an edge"},
        {"a text in a turned needle's box, clear of the needle",
         "Item { Rectangle { x: 100; y: 100; width: 4; height: 60; rotation: 45; color: 'white' }\n"
         "  Text { x: 116; y: 136; text: '100' } }",
         ""},
        {"a text on its chip", "Rectangle { x: 10; y: 10; width: 120; height: 30; radius: 8; color: '#333'\n"
                               "  Text { anchors.centerIn: parent; text: 'Add receipt' } }",
         ""},
    };
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    for (const Case &c : cases) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nWindow { width: 400; height: 300; visible: true\n" +
                              QByteArray(c.qml) + "\n}",
                          QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        ASSERT_NE(window, nullptr) << c.name << ": " << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << c.name;
        (void)QQuickTest::qWaitForPolish(window);
        const QStringList faults = test::layoutFaults(window);
        if (!*c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        if (faults.isEmpty()) {
            ADD_FAILURE() << c.name << ": not found";
            continue;
        }
        EXPECT_TRUE(faults.front().startsWith(QString::fromUtf8(c.fault))) << c.name << ": " << faults.front().toStdString();
    }

    // A cut text pointed at: its hover card holds it whole, or holds only another text.
    struct Pointed {
        const char *name;
        const char *card;
        bool fault;
    };
    for (const Pointed &p : {Pointed{"a cut text whose hover card holds it", "Air in the bedroom", false},
                             Pointed{"a cut text whose hover card holds something else", "Bedroom", true}}) {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(QByteArray("import QtQuick\nWindow { width: 400; height: 300; visible: true\n"
                                     "  Text { x: 10; y: 10; width: 60; elide: Text.ElideRight; text: 'Air in the bedroom'\n"
                                     "    MouseArea { id: hover; anchors.fill: parent; hoverEnabled: true } }\n"
                                     "  Rectangle { x: 10; y: 40; width: 200; height: 40; radius: 8; color: '#333'; visible: hover.containsMouse\n"
                                     "    Text { x: 10; y: 10; text: '") + p.card + "' } } }",
                          QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto *window = qobject_cast<QQuickWindow *>(made.get());
        ASSERT_NE(window, nullptr) << p.name << ": " << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << p.name;
        (void)QQuickTest::qWaitForPolish(window);
        const QStringList faults = test::layoutFaults(window, test::shownWholeUnderPointer);
        EXPECT_EQ(!faults.isEmpty(), p.fault) << p.name << ":\n" << faults.join(QLatin1Char('\n')).toStdString();
        if (p.fault && !faults.isEmpty())
            EXPECT_TRUE(faults.front().startsWith(QStringLiteral("cut with no tooltip"))) << faults.front().toStdString();
    }
}
