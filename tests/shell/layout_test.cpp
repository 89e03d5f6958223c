// Every dashboard page as the app shows it (the root's areas, the window's own loaders, no fixed
// widths), with nothing kept and with a kept life, on the software renderer at the window's
// minimum and the sizes people use, resized from one size to the next and switched away and
// back: nothing drawn over its neighbour, nothing outside its card or the window, no cut text
// without a tooltip, no polish or binding loop, the page's main action in view without
// scrolling, and the page shown right where the pager starts. Then the app's other windows the
// same way, at their own size, their minimum and back. The walk itself: support/layoutcheck.h.
#include "dashboard/dashboardwindow.h"
#include "money/bills.h"
#include "money/expense.h"
#include "money/moneystore.h"
#include "paperwork/document.h"
#include "paperwork/vault.h"
#include "shell/dashboardarea.h"
#include "shell/documentsarea.h"
#include "shell/healtharea.h"
#include "healthstore/healthstore.h"
#include "shell/moneyarea.h"
#include "shell/conversationarea.h"
#include "shell/morningarea.h"
#include "shell/onboardingarea.h"
#include "shell/settingsarea.h"
#include "agent/chats/chatswindow.h"

#include "agent/tools/toolcatalogue.h"
#include "support/layoutcheck.h"
#include "support/rootareasrig.h"

#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <ostream>

using namespace mivel;

namespace {

using S = DashboardSection;

// The dashboard's minimum, then the sizes people run it at, in the order the window is resized.
const QList<QSize> kDashboardSizes{{1040, 700}, {1280, 800}, {1320, 860}, {1380, 900}, {1440, 900}, {1920, 1080}};

// A life with things in it: documents to renew, receipts with a year-end pack, a month of spending,
// bills to pay.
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
}

struct Root : test::RootAreasRig {
    explicit Root(bool kept)
    {
        // As the app draws its windows.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        ToolCatalogue catalogue;
        (void)areas.plugIn(catalogue);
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
void settle(QQuickWindow *window)
{
    QTest::qWait(900);
    (void)QQuickTest::qWaitForPolish(window, 2000);
}

struct Page {
    const char *row;
    S section;
    std::optional<QString> focus;
    // The actions that must be in view when the page opens, by objectName.
    QStringList primary;
    // A fault still to mend, with nothing kept and with a kept life (empty: none); the row fails
    // once it passes, so that the mark goes.
    const char *knownEmpty = "";
    const char *knownKept = "";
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

// The faults of the page shown now, beyond the walk's own: the loops logged, the page's place
// in the pager and the section bar's pill on its tab, and its main actions in view.
QStringList pageFaults(QQuickWindow *window, const Page &page, test::LoopWarnings &loops)
{
    QStringList faults = test::layoutFaults(window);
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
    const QRectF view(0, 0, window->width(), window->height());
    for (const QString &name : page.primary) {
        QQuickItem *action = named(shown, name);
        if (!action || !action->isVisible()) {
            faults << QStringLiteral("no %1 shown").arg(name);
            continue;
        }
        const QRectF r = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
        if (!view.contains(r))
            faults << QStringLiteral("%1 out of the first view at (%2,%3)").arg(name).arg(r.x()).arg(r.y());
    }
    return faults;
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
    check(QStringLiteral("opened at %1×%2").arg(window->width()).arg(window->height()));
    for (const QSize &size : kDashboardSizes) {
        const QString at = QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
        window->resize(size);
        settle(window);
        check(at);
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
    {"Today", S::Today, std::nullopt, {}, "",
     "the overview's stardust figure spills over its neighbours and the your-day review line runs out of "
     "its card at 1040"},
    {"Health", S::Health, std::nullopt, {}},
    {"Work", S::Work, std::nullopt, {}},
    {"LifeMoney", S::Life, std::nullopt, {QStringLiteral("addStatement")}},
    {"LifeDocuments", S::Life, QStringLiteral("documents"), {QStringLiteral("addDocument")}},
    {"LifeBills", S::Life, QStringLiteral("bills"), {}},
    {"Trips", S::Trips, std::nullopt, {}},
    // On a machine of many cores (32 here): the bars and figures depend on the machine.
    {"Computer", S::Mac, std::nullopt, {},
     "the CPU tile's per-core bars stick out of its card and the gauges' figures are cut with no tooltip at 1040",
     "the CPU tile's per-core bars stick out of its card and the gauges' figures are cut with no tooltip at 1040"},
    {"Home", S::Home, std::nullopt, {}, "",
     "the house bills card's amounts stand past its right edge once the page is shown again or resized"},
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
    return {double(item->property("font").value<QFont>().pixelSize()), QString()};
}

class DrawnSizes : public ::testing::TestWithParam<DrawnSize>
{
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
    settle(window);

    // The texts of that name shown now (a page reads its store on a worker, so they may come later).
    const auto shownTexts = [&] {
        QList<QQuickItem *> found;
        std::vector<QQuickItem *> pending{window->contentItem()};
        while (!pending.empty()) {
            QQuickItem *item = pending.back();
            pending.pop_back();
            for (QQuickItem *child : item->childItems())
                pending.push_back(child);
            if (item->objectName() == QLatin1String(row.name) && item->isVisible()
                && (!*row.text || item->property("text").toString() == QString::fromUtf8(row.text)))
                found << item;
        }
        return found;
    };
    QList<QQuickItem *> texts;
    (void)QTest::qWaitFor([&] { return !(texts = shownTexts()).isEmpty(); }, 10000);
    ASSERT_FALSE(texts.isEmpty()) << "no " << row.name << " shown";
    for (QQuickItem *item : texts) {
        const QString text = item->property("text").toString();
        const auto [size, fault] = drawnSize(item);
        EXPECT_TRUE(fault.isEmpty()) << row.name << " \"" << text.toStdString() << "\": " << fault.toStdString();
        EXPECT_DOUBLE_EQ(size, row.size) << row.name << " \"" << text.toStdString() << "\"";
    }
}

const DrawnSize kDrawnSizes[]{
    // A document's tile: its title, the kind below a title of its own, the days ring's figure
    // (larger under a hundred days) and the expiry line.
    {S::Life, QStringLiteral("documents"), "cardTitle", "", 14},
    {S::Life, QStringLiteral("documents"), "cardKind", "", 11.5},
    {S::Life, QStringLiteral("documents"), "daysFigure", "40", 14.5},
    {S::Life, QStringLiteral("documents"), "daysFigure", "200", 12.5},
    {S::Life, QStringLiteral("documents"), "cardLine", "", 12.5},
    // A blood marker's row: its name, how it moved since the test before, and its unit.
    {S::Health, QStringLiteral("blood"), "markerName", "LDL", 14.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "markerChange", "", 11.5, keepBloodTests},
    {S::Health, QStringLiteral("blood"), "markerUnit", "", 11.5, keepBloodTests},
    // The blood work card's heading: the last test's date at its end.
    {S::Health, QStringLiteral("blood"), "trailing", "", 12.5, keepBloodTests},
    // The money page's week: the bubble over today with its amount.
    {S::Life, std::nullopt, "bubbleText", "", 12.5},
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
    std::function<void(test::RootAreasRig &)> open;
    const char *knownFault = "";
};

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
    row.open(root);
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
    QStringList faults;
    for (const QSize &size : sizes) {
        window->resize(size);
        settle(window);
        const QString at = QStringLiteral("%1×%2").arg(window->width()).arg(window->height());
        for (const QString &fault : test::layoutFaults(window))
            faults << at + QStringLiteral(": ") + fault;
        for (const QString &loop : loops.take())
            faults << at + QStringLiteral(": loop: ") + loop;
    }
    if (*row.knownFault) {
        EXPECT_FALSE(faults.isEmpty()) << "mended: " << row.knownFault << " (take the mark off the row)";
        return;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

const std::vector<Window> kWindows{
    {"FirstRun", [](test::RootAreasRig &r) { areaPart<OnboardingArea>(r.areas.list())->showFirstRun(); }},
    {"Settings", [](test::RootAreasRig &r) { areaPart<SettingsArea>(r.areas.list())->showSettingsWindow(); }},
    {"Morning", [](test::RootAreasRig &r) { areaPart<MorningArea>(r.areas.list())->openSample(); }},
    {"Chats", [](test::RootAreasRig &r) { areaPart<ConversationArea>(r.areas.list())->chatsWindow()->show(); }},
};

INSTANTIATE_TEST_SUITE_P(Windows, WindowLayout, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<Window> &info) { return std::string(info.param.row); });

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
}
