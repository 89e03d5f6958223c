// The coming-up card's model under QAbstractItemModelTester: rows keyed by payment id, change-only
// updates, and "Mark paid" over a real bills store: the row's own bill marked in "bills.json"
// (read back with jq) and the life model asked to reload; a save that fails, or a bill that left
// the list meanwhile, said on the card with nothing marked.

#include "lifecardstestsupport.h"

#include "life/cards/comingupmodel.h"
#include "money/bills.h"
#include "support/testenv.h"
#include "support/wait.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;
using Kind = MoneyWatch::Outgoing::Kind;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QDateTime clockNow()
{
    return at(2026, 12, 20, 15);
}

QString jq(const QString &filter, const QString &file)
{
    QProcess p;
    p.start("jq", {"-c", filter, file});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

MoneyWatch::Outgoing pay(const QString &id, const QString &name, double amount, const QDateTime &date,
                         Kind kind = Kind::Expected)
{
    MoneyWatch::Outgoing o;
    o.id = id;
    o.name = name;
    o.amount = amount;
    o.currency = "EUR";
    o.date = date;
    o.kind = kind;
    return o;
}

QStringList column(const ComingUpModel &model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data(role).toString();
    return out;
}

// A model over a real bills store in its own folder, fed the way the life model's reload feeds
// it: the money watch's payments over the stored bills.
class MarkPaid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        billsFolder = folder.file("data");
        bills = std::make_unique<Bills>(billsFolder);
        model.setClock(&clockNow);
        model.setLocale(QLocale("en_US"));
        model.setRegion("IT");
        model.setBills(bills.get(), [this] {
            ++reloads;
            reload();
        });
    }

    Bill add(const QString &payee, const QString &ref, const QDateTime &due, double amount)
    {
        Bill b;
        b.id = QUuid::createUuid();
        b.payee = payee;
        b.ref = ref;
        b.due = due;
        b.amount = amount;
        b.currency = "EUR";
        b.status = Bill::Status::Due;
        const auto stored = bills->upsert(b);
        EXPECT_TRUE(stored.has_value());
        return stored.value_or(b);
    }

    void reload()
    {
        const std::vector<Bill> listed = bills->listed();
        model.setFeed({MoneyWatch::outgoing(30, clockNow(), {}, {}, listed, HomeRegion{"IT", std::nullopt}), listed, {}});
    }

    int rowOf(const Bill &b) const
    {
        return int(column(model, ComingUpModel::IdRole).indexOf("bill:" + b.id.toString(QUuid::WithoutBraces).toUpper()));
    }

    TempFolder folder;
    QString billsFolder;
    std::unique_ptr<Bills> bills;
    ComingUpModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    int reloads = 0;
};

} // namespace

TEST(ComingUpModel, RowsFollowTheFeedChangeOnly)
{
    ComingUpModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setClock(&clockNow);
    model.setLocale(QLocale("en_US"));
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(model.note(), "next 30 days");

    const QDateTime now = clockNow();
    ComingUp::Feed feed{{pay("exp:a", "Gas", 70, now.addDays(4)), pay("exp:b", "Water", 30, now.addDays(1))}, {}, {}};
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy notes(&model, &ComingUpModel::noteChanged);
    QSignalSpy empties(&model, &ComingUpModel::emptyChanged);
    model.setFeed(feed);
    EXPECT_EQ(column(model, ComingUpModel::NameRole), (QStringList{"Water", "Gas"}));
    EXPECT_EQ(column(model, ComingUpModel::AmountRole), (QStringList{"€30.00", "€70.00"}));
    EXPECT_EQ(model.note(), QString::fromUtf8("next 30 days · €100"));
    EXPECT_EQ(empties.size(), 1);

    // The same lists again: nobody is told.
    resets.clear();
    notes.clear();
    model.setFeed(feed);
    model.refresh();
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(notes.size(), 0);

    // The same payments with a new amount: only that row changes, in place.
    feed.outgoing[0].amount = 75;
    model.setFeed(feed);
    EXPECT_EQ(resets.size(), 0);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first().at(0).toModelIndex().row(), 1);
    EXPECT_EQ(model.index(1).data(ComingUpModel::AmountRole).toString(), "€75.00");

    // A new soonest payment reorders the rows; five show three.
    feed.outgoing << pay("exp:c", "Rent", 900, now.addSecs(60)) << pay("exp:d", "Phone", 20, now.addDays(9))
                  << pay("exp:e", "Car", 200, now.addDays(12));
    model.setFeed(feed);
    EXPECT_EQ(column(model, ComingUpModel::NameRole), (QStringList{"Rent", "Water", "Gas"}));
    EXPECT_EQ((QList<bool>{model.index(0).data(ComingUpModel::FirstRole).toBool(),
                           model.index(1).data(ComingUpModel::FirstRole).toBool()}),
              (QList<bool>{true, false}));
    EXPECT_EQ(model.note(), QString::fromUtf8("next 30 days · €1,225"));

    model.setFeed({});
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(empties.size(), 2);
    EXPECT_EQ(model.note(), "next 30 days");
}

TEST(ComingUpModel, NoButtonWithoutTheBillsStore)
{
    ComingUpModel model;
    model.setClock(&clockNow);
    Bill b;
    b.id = QUuid::createUuid();
    b.payee = "Enel";
    b.due = clockNow().addDays(1);
    model.setFeed({{pay("bill:" + b.id.toString(QUuid::WithoutBraces).toUpper(), "Enel", 40, *b.due, Kind::Bill)}, {b}, {}});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.index(0).data(ComingUpModel::CanMarkPaidRole).toBool());
    model.markPaid(model.index(0).data(ComingUpModel::IdRole).toString()); // does nothing, safely
    EXPECT_FALSE(model.marking());
}

TEST_F(MarkPaid, MarksTheRowsOwnBillAndReloads)
{
    // Two open bills of one payee, both due within three days.
    const Bill first = add("Enel", "INV-1", clockNow().addDays(1), 40);
    const Bill second = add("Enel", "INV-2", clockNow().addDays(2), 55.5);
    const Bill later = add("Acea", "A-9", clockNow().addDays(10), 20);
    reload();
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.note(), QString::fromUtf8("next 30 days · €116"));
    const int row = rowOf(second);
    ASSERT_EQ(row, 1);
    EXPECT_TRUE(model.index(row).data(ComingUpModel::CanMarkPaidRole).toBool());
    EXPECT_FALSE(model.index(rowOf(later)).data(ComingUpModel::CanMarkPaidRole).toBool());

    model.markPaid(model.index(row).data(ComingUpModel::IdRole).toString());
    EXPECT_TRUE(model.marking());
    model.markPaid(model.index(0).data(ComingUpModel::IdRole).toString()); // waits for the first
    ASSERT_TRUE(waitUntil([&] { return !model.marking(); }));
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(model.error().isEmpty());

    const QString file = QDir(billsFolder).filePath("bills.json");
    EXPECT_EQ(jq("[.list[] | select(.status == \"paid\") | .ref]", file), "[\"INV-2\"]");
    EXPECT_EQ(jq("[.list[] | select(.status == \"paid\") | .paidOn != null]", file), "[true]");
    EXPECT_EQ(jq("[.list[] | select(.ref == \"INV-1\") | .status]", file), "[\"due\"]");
    // The reload took the paid bill off the card and out of the total.
    EXPECT_EQ(column(model, ComingUpModel::NameRole), (QStringList{"Enel", "Acea"}));
    EXPECT_EQ(rowOf(first), 0);
    EXPECT_EQ(model.note(), QString::fromUtf8("next 30 days · €60.00"));
}

TEST_F(MarkPaid, ASaveThatFailsIsSaidAndNothingIsMarked)
{
    const Bill b = add("Enel", "INV-1", clockNow().addDays(1), 40);
    reload();
    ASSERT_EQ(model.rowCount(), 1);
    // The data folder becomes a file: the bills can't be written any more.
    ASSERT_TRUE(QDir(billsFolder).removeRecursively());
    QFile blocker(billsFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    model.markPaid(model.index(0).data(ComingUpModel::IdRole).toString());
    ASSERT_TRUE(waitUntil([&] { return !model.marking(); }));
    EXPECT_TRUE(model.error().startsWith("Couldn't save your bills, so Enel isn't marked paid")) << model.error().toStdString();
    EXPECT_FALSE(bills->listed().front().isPaid());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_TRUE(model.index(0).data(ComingUpModel::CanMarkPaidRole).toBool());
    EXPECT_EQ(rowOf(b), 0);
}

TEST_F(MarkPaid, ABillThatLeftTheListMeanwhileIsSaid)
{
    const Bill b = add("Enel", "INV-1", clockNow().addDays(1), 40);
    const Bill other = add("Acea", "A-1", clockNow().addDays(1), 10);
    reload();
    // Another part of the app removes the bill after the card was fed.
    bills->list().store().modify([&](FoundKept<Bill> &kept) { std::erase_if(kept.list, [&](const Bill &x) { return x.id == b.id; }); });
    ASSERT_TRUE(bills->list().store().save().has_value());

    model.markPaid(model.index(rowOf(b)).data(ComingUpModel::IdRole).toString());
    ASSERT_TRUE(waitUntil([&] { return !model.marking(); }));
    EXPECT_EQ(model.error(), "That bill isn't in your bills any more.");
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(jq("[.list[] | .status]", QDir(billsFolder).filePath("bills.json")), "[\"due\"]");
    EXPECT_EQ(column(model, ComingUpModel::NameRole), (QStringList{"Acea"}));
    EXPECT_EQ(rowOf(other), 0);

    // The next mark that works clears the message.
    model.markPaid(model.index(0).data(ComingUpModel::IdRole).toString());
    ASSERT_TRUE(waitUntil([&] { return !model.marking(); }));
    EXPECT_TRUE(model.error().isEmpty());
    EXPECT_TRUE(model.empty());
}

TEST(ComingUpModel, AnOpenCardMovesOnAtMidnight)
{
    // A clock a second before midnight that runs on with real time.
    QElapsedTimer running;
    running.start();
    const QDateTime start = at(2026, 12, 20, 23, 59, 59);
    ComingUpModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setClock([&] { return start.addMSecs(running.elapsed()); });
    model.setLocale(QLocale("en_US"));
    model.setFeed({{pay("b", "Enel", 40, at(2026, 12, 21, 9), Kind::Bill), pay("y", "Gym", 30, at(2026, 12, 20, 8))}, {}, {}});
    EXPECT_EQ(column(model, ComingUpModel::DetailRole), (QStringList{"expected", "due tomorrow"}));
    EXPECT_EQ(model.nextRead(), at(2026, 12, 21, 0));
    // After midnight yesterday's payment has gone and the bill is due today, with nothing fed.
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(column(model, ComingUpModel::DetailRole), (QStringList{"due today"}));
}
