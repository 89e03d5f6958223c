// The life page's actions over a real life model and real stores in a temporary folder: "Add
// statement" through the file picker (chosen files read as statements whatever their name, a
// cancelled pick reads nothing, no chooser: the page's own dialog), dropped files routed by name,
// a statement's payments removed (only its own, saved, then the model reloads), the part bar
// following the settings, and the payments part's texts.
#include "app/settingsstore.h"
#include "life/lifedrops.h"
#include "life/lifefeature.h"
#include "life/lifemodel.h"
#include "life/page/lifepagetexts.h"
#include "life/page/qml/housebillsqml.h"
#include "life/page/qml/lifepageparts.h"
#include "life/page/qml/lifepageqml.h"
#include "life/cards/comingupmodel.h"
#include "money/bills.h"
#include "money/lockedfiles.h"
#include "money/moneystore.h"
#include "money/moneywatch.h"
#include "money/subscription.h"
#include "platform/fakefilepicker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>

#include <memory>

namespace mivel {
namespace {

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("TZ", "Europe/Rome");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

Expense spend(const QString &merchant, double amount, const QDateTime &date, std::optional<QString> source,
              ExpenseCategory category = ExpenseCategory::Other)
{
    Expense e;
    e.merchant = merchant;
    e.amount = amount;
    e.currency = QStringLiteral("€");
    e.date = date;
    e.source = std::move(source);
    e.category = category;
    return e;
}

struct Page {
    QTemporaryDir folder;
    SettingsStore settings{folder.path(), QStringLiteral("test")};
    MoneyStore ledger{folder.filePath("ledger/money.json")};
    Bills bills{folder.filePath("bills")};
    MoneyWatch::Stores watch{folder.path()};
    Subscriptions subscriptions{folder.filePath("subscriptions.json")};
    LockedFiles locked{folder.filePath("locked-files.json"), folder.filePath("unlocked"), nullptr, {}};
    LifeSettings life{settings};
    LifeModel model{LifeSources{ledger, bills, watch, subscriptions, locked, life, nullptr, {}, {}, {}}};
    QStringList ran; // "import_statement <path>"
    std::unique_ptr<LifeDrops> drops;
    FakeFilePicker picker;
    std::unique_ptr<LifePageActions> actions;

    explicit Page(bool withPicker = true)
    {
        LifeDropServices services;
        services.runTool = [this](QString name, QJsonObject arguments) -> QCoro::Task<QuietRun> {
            ran << name + QLatin1Char(' ') + arguments.value(QStringLiteral("path")).toString();
            co_return QuietRun{QStringLiteral("{\"read_automatically\":true,\"added\":0}"), false};
        };
        services.sleep = [](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; };
        drops = std::make_unique<LifeDrops>(model, ledger, services);
        actions = std::make_unique<LifePageActions>(model, *drops, life, ledger, withPicker ? &picker : nullptr);
    }
    // The readings and reload passes a test started end before the stores go (they read them
    // on a worker thread).
    ~Page()
    {
        for (int i = 0; i < 400 && (model.reloading() || drops->readingsRunning() > 0); ++i)
            QTest::qWait(25);
        QThreadPool::globalInstance()->waitForDone();
    }
    // A small file that reads as its kind: a PDF starts with its header, a CSV holds rows.
    QString file(const QString &name)
    {
        const QString path = folder.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        if (name.endsWith(QLatin1String(".pdf")))
            f.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer << /Root 1 0 R >>\n%%EOF\n");
        else if (name.endsWith(QLatin1String(".csv")))
            f.write("Date,Description,Amount\n2026-03-02,Coffee,-3.20\n2026-03-03,Salary,2100.00\n");
        else
            f.write("x");
        return path;
    }
    void reload()
    {
        QSignalSpy reloaded(&model, &LifeModel::reloaded);
        model.reload();
        ASSERT_TRUE(reloaded.wait(10000));
    }
};

template<class Check>
bool waitFor(Check check)
{
    for (int i = 0; i < 200 && !check(); ++i)
        QTest::qWait(25);
    return check();
}

TEST(LifePageActions, ChosenFilesAreReadAsStatementsWhateverTheirName)
{
    Page page;
    const QString passport = page.file("passport scan.pdf");
    const QString csv = page.file("export.csv");
    page.picker.queue(FilePickAnswer{FilePickAnswer::Kind::Chosen, {passport, csv, page.folder.filePath("gone.pdf")}});
    QSignalSpy unavailable(page.actions.get(), &LifePageActions::pickerUnavailable);
    page.actions->pickStatements();
    ASSERT_TRUE(waitFor([&] { return page.ran.size() == 2; })) << page.ran.join(", ").toStdString();
    EXPECT_EQ(page.ran, (QStringList{"import_statement " + passport, "import_statement " + csv}));
    ASSERT_EQ(page.picker.requests().size(), 1);
    const FilePickRequest asked = page.picker.requests()[0];
    EXPECT_TRUE(asked.multiple);
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_TRUE(asked.filters[0].mimeTypes.contains("text/csv"));
    EXPECT_TRUE(asked.filters[0].mimeTypes.contains("application/pdf"));
    EXPECT_TRUE(asked.filters[0].patterns.contains("*.heic"));
    EXPECT_EQ(unavailable.count(), 0);
}

TEST(LifePageActions, ACancelledPickReadsNothingAndNoChooserOpensThePagesDialog)
{
    Page page;
    page.picker.queue(FilePickAnswer{FilePickAnswer::Kind::Cancelled, {}});
    QSignalSpy unavailable(page.actions.get(), &LifePageActions::pickerUnavailable);
    page.actions->pickStatements();
    QTest::qWait(100);
    EXPECT_TRUE(page.ran.isEmpty());
    EXPECT_EQ(unavailable.count(), 0);
    // No answer queued: the portal isn't there.
    page.actions->pickStatements();
    ASSERT_TRUE(unavailable.count() == 1 || unavailable.wait(5000));
    // The page's own dialog hands its choice back: read as statements, local files only.
    const QString receipt = page.file("IMG_0001.webp");
    page.actions->addStatements({QUrl::fromLocalFile(receipt), QUrl(QStringLiteral("https://bank.example/x.csv"))});
    ASSERT_TRUE(waitFor([&] { return page.ran.size() == 1; }));
    EXPECT_EQ(page.ran, QStringList{"import_statement " + receipt});

    Page without(false);
    QSignalSpy noPicker(without.actions.get(), &LifePageActions::pickerUnavailable);
    without.actions->pickStatements();
    EXPECT_EQ(noPicker.count(), 1);
}

// "Add document": every chosen file is read as a dropped document is, through the file router,
// whatever its name says (a statement's name included); one that can't be read is named and goes
// nowhere; with no chooser the page's own document dialog opens, and its choice is read the same.
TEST(LifePageActions, ChosenDocumentsAreReadAsDroppedDocumentsWhateverTheirName)
{
    Page page;
    QStringList routed;
    page.drops->setRouteFile([&routed](QString path) -> QCoro::Task<FileRouteOutcome> {
        routed << path;
        co_return FileRouteOutcome{FileOutcome::Nothing{}};
    });
    const QString statementNamed = page.file("estratto conto marzo.pdf");
    const QString passport = page.file("passport scan.pdf");
    const QString empty = page.folder.filePath("empty.pdf");
    QFile(empty).open(QIODevice::WriteOnly);
    page.picker.queue(FilePickAnswer{FilePickAnswer::Kind::Chosen,
                                     {statementNamed, passport, empty, page.folder.filePath("gone.pdf")}});
    QSignalSpy unavailable(page.actions.get(), &LifePageActions::pickerUnavailable);
    page.actions->pickDocuments();
    ASSERT_TRUE(waitFor([&] { return routed.size() == 2; })) << routed.join(", ").toStdString();
    EXPECT_EQ(routed, (QStringList{statementNamed, passport}));
    EXPECT_TRUE(page.ran.isEmpty()) << "nothing is read as a statement";
    EXPECT_TRUE(page.model.message().contains("empty.pdf")) << page.model.message().toStdString();
    ASSERT_EQ(page.picker.requests().size(), 1);
    const FilePickRequest asked = page.picker.requests()[0];
    EXPECT_EQ(asked.title, "Add document");
    EXPECT_TRUE(asked.multiple);
    ASSERT_EQ(asked.filters.size(), 1);
    EXPECT_TRUE(asked.filters[0].mimeTypes.contains("application/pdf"));
    EXPECT_FALSE(asked.filters[0].mimeTypes.contains("text/csv"));
    EXPECT_EQ(unavailable.count(), 0);

    // No answer queued: the portal isn't there, and the page opens its document dialog.
    page.actions->pickDocuments();
    ASSERT_TRUE(unavailable.count() == 1 || unavailable.wait(5000));
    EXPECT_TRUE(unavailable.takeFirst().at(0).toBool());
    const QString id = page.file("carta identita.pdf");
    page.actions->addDocuments({QUrl::fromLocalFile(id), QUrl(QStringLiteral("https://example.org/x.pdf"))});
    ASSERT_TRUE(waitFor([&] { return routed.size() == 3; }));
    EXPECT_EQ(routed.last(), id);

    // "Add statement" with no chooser asks for the statement dialog.
    Page without(false);
    QSignalSpy noPicker(without.actions.get(), &LifePageActions::pickerUnavailable);
    without.actions->pickStatements();
    ASSERT_EQ(noPicker.count(), 1);
    EXPECT_FALSE(noPicker.takeFirst().at(0).toBool());
}

TEST(LifePageActions, DroppedFilesAreRoutedByName)
{
    Page page;
    const QString statement = page.file("estratto conto marzo.pdf");
    const QString passport = page.file("passport.pdf");
    // The statement is imported; the passport, with no file intake here, goes on to the AI.
    EXPECT_EQ(page.actions->drop({statement, passport, page.folder.filePath("missing.csv")}), 2);
    ASSERT_TRUE(waitFor([&] { return page.ran.size() == 1; }));
    EXPECT_EQ(page.ran, QStringList{"import_statement " + statement});
    EXPECT_EQ(page.actions->drop({}), 0);
}

TEST(LifePageActions, RemovingAStatementRemovesOnlyItsPaymentsAndReloads)
{
    Page page;
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(page.ledger
                    .add({spend("Esselunga", -45.2, now.addDays(-1), QStringLiteral("/s/march.csv")),
                          spend("Bar Rossi", -3.5, now.addDays(-2), QStringLiteral("/s/march.csv")),
                          spend("Cafe", -2.0, now.addDays(-3), std::nullopt),
                          spend("Trenitalia", -29.9, now.addDays(-4), QStringLiteral("/s/april.csv"))})
                    .has_value());
    page.reload();
    ASSERT_EQ(page.actions->statements().size(), 2);
    QSignalSpy removed(page.actions.get(), &LifePageActions::statementRemoved);
    QSignalSpy reloaded(&page.model, &LifeModel::reloaded);
    page.actions->removeStatement(QStringLiteral("/s/march.csv"));
    EXPECT_EQ(page.actions->removing(), "/s/march.csv");
    ASSERT_TRUE(removed.wait(10000));
    EXPECT_EQ(removed[0][1].toInt(), 2);
    EXPECT_EQ(removed[0][2].toString(), "");
    EXPECT_EQ(page.actions->removing(), "");
    ASSERT_TRUE(reloaded.count() > 0 || reloaded.wait(10000));
    // The file holds the other two, in their order, and the page lists the other statement.
    QFile f(page.folder.filePath("ledger/money.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonDocument saved = QJsonDocument::fromJson(f.readAll());
    QStringList merchants;
    for (const QJsonValue &v : saved.array())
        merchants << v.toObject().value("merchant").toString();
    merchants.sort();
    EXPECT_EQ(merchants, (QStringList{"Cafe", "Trenitalia"}));
    ASSERT_EQ(page.actions->statements().size(), 1);
    EXPECT_EQ(page.actions->statements()[0].toMap().value("fileName").toString(), "april.csv");
}

TEST(LifePageActions, ARemovedStatementCanBePutBack)
{
    Page page;
    const QDateTime now = QDateTime::currentDateTime();
    const QList<Expense> march{spend("Esselunga", -45.2, now.addDays(-1), QStringLiteral("/s/march.csv")),
                               spend("Bar Rossi", -3.5, now.addDays(-2), QStringLiteral("/s/march.csv"))};
    ASSERT_TRUE(page.ledger.add(march + QList<Expense>{spend("Cafe", -2.0, now.addDays(-3), std::nullopt)}).has_value());
    page.reload();
    EXPECT_EQ(page.actions->undoText(), "");
    QSignalSpy removed(page.actions.get(), &LifePageActions::statementRemoved);
    page.actions->removeStatement(QStringLiteral("/s/march.csv"));
    ASSERT_TRUE(removed.wait(10000));
    EXPECT_EQ(page.actions->undoText(), "Removed 2 payments of march.csv.");
    EXPECT_EQ(page.ledger.stored().size(), 1);
    QSignalSpy undone(page.actions.get(), &LifePageActions::undone);
    page.actions->undoRemove();
    ASSERT_TRUE(undone.wait(10000));
    EXPECT_EQ(undone[0][0].toInt(), 2);
    EXPECT_EQ(undone[0][1].toString(), "");
    EXPECT_EQ(page.actions->undoText(), "");
    // The very records are back, ids and all.
    QSet<QUuid> ids;
    for (const Expense &e : page.ledger.stored())
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), 3);
    for (const Expense &e : march)
        EXPECT_TRUE(ids.contains(e.id)) << e.merchant.toStdString();
    // Nothing more to undo: a second press changes nothing.
    page.actions->undoRemove();
    QTest::qWait(200);
    EXPECT_EQ(undone.size(), 1);
}

TEST(LifePageActions, APaymentsRemovalThatCannotBeSavedSaysSoAndKeepsThem)
{
    Page page;
    ASSERT_TRUE(page.ledger.add({spend("Esselunga", -45.2, QDateTime::currentDateTime(), QStringLiteral("/s/a.csv"))})
                    .has_value());
    // The ledger's folder is gone and a file stands in its place: nothing can be saved there.
    ASSERT_TRUE(QDir(page.folder.filePath("ledger")).removeRecursively());
    page.file("ledger");
    QSignalSpy removed(page.actions.get(), &LifePageActions::statementRemoved);
    page.actions->removeStatement(QStringLiteral("/s/a.csv"));
    ASSERT_TRUE(removed.wait(10000));
    EXPECT_TRUE(removed[0][2].toString().startsWith("Nothing was removed")) << removed[0][2].toString().toStdString();
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(page.ledger.sources().size(), 1);
}

TEST(LifePageActions, ThePartBarFollowsTheBillsSwitch)
{
    Page page;
    auto raws = [&] {
        QStringList out;
        for (const QVariant &p : page.actions->parts())
            out << p.toMap().value("raw").toString();
        return out;
    };
    EXPECT_EQ(raws(), (QStringList{"money", "payments", "subscriptions", "bills"}));
    QSignalSpy changed(page.actions.get(), &LifePageActions::partsChanged);
    page.life.setOn(LifeFeature::Bills, false);
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(raws(), (QStringList{"money", "payments", "subscriptions"}));
    EXPECT_TRUE(page.actions->moneyAlerts());
    page.life.setOn(LifeFeature::MoneyAlerts, false);
    EXPECT_FALSE(page.actions->moneyAlerts());
    // Focus keys: their part, and where the page scrolls.
    EXPECT_EQ(page.actions->partForSection("latest"), "payments");
    EXPECT_EQ(page.actions->partForSection("subscriptions"), "subscriptions");
    EXPECT_EQ(page.actions->partForSection("money"), "money");
    EXPECT_EQ(page.actions->scrollTarget("latest"), "top");
}

// The section bar's menu of the parts: the part bar's parts in order, the label naming the part
// shown ("Money" while the part shown isn't offered: bills with the bills switch off), a choice
// setting the model's part, the part shown or one not offered changing nothing.
TEST(LifePartMenu, OffersThePartBarsPartsAndSetsTheModelsPart)
{
    Page page;
    LifePartMenu menu(page.model, *page.actions);
    auto values = [&] {
        QStringList out;
        for (const QVariant &item : menu.items())
            out << item.toMap().value("value").toString() + "=" + item.toMap().value("title").toString();
        return out;
    };
    EXPECT_EQ(values(), (QStringList{"money=Money", "payments=Payments", "subscriptions=Subscriptions", "bills=Bills"}));
    EXPECT_EQ(menu.label(), QString::fromUtf8("Life · Money"));
    EXPECT_EQ(menu.help(), "Money, payments, subscriptions and bills");
    QSignalSpy changed(&menu, &LifePartMenu::changed);
    QSignalSpy parts(&page.model, &LifeModel::partChanged);
    menu.choose("bills");
    EXPECT_EQ(page.model.part(), "bills");
    EXPECT_EQ(menu.label(), QString::fromUtf8("Life · Bills"));
    EXPECT_EQ(menu.current(), "bills");
    EXPECT_GE(changed.count(), 1);
    menu.choose("bills");
    menu.choose("orders"); // not offered without the orders part
    EXPECT_EQ(parts.count(), 1);
    EXPECT_EQ(page.model.part(), "bills");
    // The bills switch goes off while bills is shown: the menu loses it and names Money.
    page.life.setOn(LifeFeature::Bills, false);
    EXPECT_EQ(values(), (QStringList{"money=Money", "payments=Payments", "subscriptions=Subscriptions"}));
    EXPECT_EQ(menu.label(), QString::fromUtf8("Life · Money"));
    EXPECT_EQ(menu.current(), "money");
    EXPECT_EQ(menu.help(), "Money, payments and subscriptions");
}

// A load that started before "Not a house bill" never shows the payee again when it ends later.
TEST(HouseBillsModel, AnOlderLoadNeverBringsAMarkedPayeeBack)
{
    QTemporaryDir folder;
    SettingsStore settings(folder.path(), QStringLiteral("test"));
    settings.setValue(QStringLiteral("life.region"), QStringLiteral("IT"));
    std::vector<Bill> bills;
    for (int m = 0; m < 4; ++m) {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = m % 2 ? QStringLiteral("Iren Mercato") : QStringLiteral("Acquedotto Pugliese");
        b.amount = 50 + m;
        b.currency = QStringLiteral("EUR");
        b.issued = QDateTime(QDate::currentDate().addMonths(-m), QTime(12, 0));
        bills.push_back(b);
    }
    HouseBillsModel model([&] { return bills; }, settings);
    model.reload();
    ASSERT_TRUE(waitFor([&] { return model.hasSummary(); }));
    auto kinds = [&] {
        QStringList out;
        for (const QVariant &row : model.view().value("rows").toList())
            out << row.toMap().value("kind").toString();
        return out;
    };
    ASSERT_EQ(kinds(), (QStringList{"electricity", "water"}));
    QList<QStringList> seen;
    QObject::connect(&model, &HouseBillsModel::changed, [&] { seen << kinds(); });
    model.reload();                            // reads the bills before the answer...
    model.markNotHouse(QStringLiteral("electricity")); // ...and the answer starts a newer load
    const int loads = model.loads();
    ASSERT_TRUE(waitFor([&] { return kinds() == QStringList{"water"}; }));
    QTest::qWait(200);
    for (const QStringList &k : seen.mid(2))
        EXPECT_FALSE(k.contains("electricity")) << k.join(",").toStdString();
    EXPECT_EQ(kinds(), QStringList{"water"});
    EXPECT_EQ(model.loads(), loads);
    EXPECT_EQ(settings.object(QStringLiteral("houseBills.notHouse"))->toStringList().size(), 1);
}

TEST(ChooserAnswer, OnlyLocalFilesInTheirOrder)
{
    const QStringList uris{
        QStringLiteral("file:///home/u/Downloads/estratto%20marzo.csv"),
        QStringLiteral("https://bank.example/c.csv"),
        QStringLiteral("file://host/share/b.pdf"),
        QStringLiteral("file://localhost/tmp/a.pdf"),
        QStringLiteral("file:relative.csv"),
        QStringLiteral("file:///caf%C3%A9/%E2%82%AC.pdf"),
        QStringLiteral("not a uri at all"),
        QString(),
    };
    EXPECT_EQ(localFilePaths(uris), (QStringList{QStringLiteral("/home/u/Downloads/estratto marzo.csv"),
                                                  QStringLiteral("/tmp/a.pdf"), QString::fromUtf8("/café/€.pdf")}));
}

TEST(LifePageTexts, MerchantsLatestAndStatements)
{
    const QDateTime now(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::systemTimeZone());
    MoneySummary month;
    month.currency = QStringLiteral("€");
    for (int i = 0; i < 8; ++i)
        month.merchants.append(MoneySummary::MerchantLine{QStringLiteral("Shop %1").arg(i), 80.0 - i * 10, i == 0 ? 1 : i + 1});
    const QList<Expense> recent{spend("Shop 1", -12.5, now, QStringLiteral("/a.csv"), ExpenseCategory::Groceries),
                                spend("Acme", 100, now.addDays(-1), std::nullopt, ExpenseCategory::Income)};
    const QList<lifepage::MerchantRow> merchants = lifepage::merchantRows(month, recent);
    ASSERT_EQ(merchants.size(), 7); // eight merchants show as seven rows
    EXPECT_EQ(merchants[0].detail, "Once");
    EXPECT_EQ(merchants[1].detail, "2 times");
    EXPECT_EQ(merchants[1].tint, QColor(categoryHex(ExpenseCategory::Groceries)));
    EXPECT_EQ(merchants[0].tint, QColor(0xA7, 0x8B, 0xFA)); // no recent payment of that name
    EXPECT_DOUBLE_EQ(merchants[0].share, 1);
    EXPECT_DOUBLE_EQ(merchants[1].share, 70.0 / 80.0);
    MoneySummary tiny = month;
    tiny.merchants = {MoneySummary::MerchantLine{QStringLiteral("A"), 0.5, 1}};
    EXPECT_DOUBLE_EQ(lifepage::merchantRows(tiny, {})[0].share, 0.5); // the scale is at least 1

    const QList<lifepage::PaymentRow> latest = lifepage::latestRows(recent, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(latest.size(), 2);
    EXPECT_EQ(latest[0].amount, QString::fromUtf8("\xe2\x88\x92") + QString::fromUtf8("€12.50"));
    EXPECT_FALSE(latest[0].positive);
    EXPECT_EQ(latest[0].detail, "Groceries · Mar 15");
    EXPECT_EQ(latest[1].amount, QString::fromUtf8("+€100"));
    EXPECT_TRUE(latest[1].positive);
    EXPECT_EQ(lifepage::latestNote(recent), "2 recent");
    EXPECT_EQ(lifepage::latestRows(recent, QLocale(QLocale::Italian, QLocale::Italy))[0].detail.section(" · ", 1), "15 mar");

    const QList<MoneyStore::Source> sources{{QStringLiteral("/home/u/Downloads/estratto marzo.csv"), 42, now}};
    const QList<lifepage::StatementRow> rows = lifepage::statementRows(sources, QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].fileName, "estratto marzo.csv");
    EXPECT_EQ(rows[0].detail, "42 payments · up to Mar 15, 2026");
    EXPECT_EQ(lifepage::statementsDetail(sources), "1 on this computer");
}

} // namespace
} // namespace mivel

namespace mivel {
namespace {

// The coming-up card on the Money part follows the life model: a bill due in two days comes
// with the model's reload, its "Mark paid" marks that bill paid and reloads the model, which
// feeds the card again without the button.
TEST(LifePageComingUp, FedAfterEachReloadAndMarkPaidReloads)
{
    Page page;
    LifePageParts parts(page.settings, page.model, page.life, page.ledger, page.bills, page.watch);
    EXPECT_TRUE(parts.comingUp().rows().isEmpty());
    Bill bill;
    bill.id = QUuid::createUuid();
    bill.payee = QStringLiteral("Enel Energia");
    bill.amount = 40;
    bill.currency = QStringLiteral("EUR");
    bill.due = QDateTime::currentDateTime().addDays(2);
    bill.status = Bill::Status::Due;
    const auto stored = page.bills.upsert(bill);
    ASSERT_TRUE(stored.has_value()) << stored.error().toStdString();
    page.reload();
    const QList<ComingUp::Row> rows = parts.comingUp().rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().name, QStringLiteral("Enel Energia"));
    ASSERT_TRUE(rows.first().payable.has_value());

    QSignalSpy reloaded(&page.model, &LifeModel::reloaded);
    parts.comingUp().markPaid(rows.first().id);
    ASSERT_TRUE(reloaded.wait(10000));
    ASSERT_TRUE(waitFor([&] { return !parts.comingUp().marking(); }));
    const std::vector<Bill> listed = page.bills.listed();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed.front().status, Bill::Status::Paid);
    for (const ComingUp::Row &row : parts.comingUp().rows())
        EXPECT_FALSE(row.payable.has_value()) << row.name.toStdString();
}

} // namespace
} // namespace mivel
