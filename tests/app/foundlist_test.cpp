#include "app/foundlist.h"

#include "support/filesizelimit.h"
#include "support/testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace mivel;

namespace {

// A found item shaped like a bill: the same shop and reference are the same thing.
struct Receipt {
    QString id;
    QString shop;
    QString ref;
    std::optional<double> amount;
    std::optional<QString> note;

    [[nodiscard]] QString key() const { return shop.toLower() + QLatin1Char('|') + ref.toLower(); }
    [[nodiscard]] Receipt merged(const Receipt &other) const
    {
        Receipt r = *this;
        if (!r.amount)
            r.amount = other.amount;
        if (!r.note)
            r.note = other.note;
        return r;
    }
    // Bills without a reference are one bill when shop and amount agree.
    static bool sameBill(const Receipt &kept, const Receipt &later)
    {
        return kept.shop.compare(later.shop, Qt::CaseInsensitive) == 0 && kept.amount && kept.amount == later.amount;
    }
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Receipt::id), json::field("shop", &Receipt::shop),
                          json::field("ref", &Receipt::ref), json::field("amount", &Receipt::amount),
                          json::field("note", &Receipt::note)};
    }
    friend bool operator==(const Receipt &, const Receipt &) = default;
};

// A found item shaped like an order, with a shipping notice from a carrier.
struct Parcel {
    QString id;
    QString merchant;
    QString number;
    std::optional<QString> tracking;

    [[nodiscard]] QString key() const { return merchant.toLower() + QLatin1Char('|') + number.toLower(); }
    [[nodiscard]] Parcel merged(const Parcel &other) const
    {
        Parcel p = *this;
        if (!p.tracking)
            p.tracking = other.tracking;
        return p;
    }
    [[nodiscard]] std::optional<QString> trackingNumber() const
    {
        return tracking && !tracking->isEmpty() ? tracking : std::nullopt;
    }
    [[nodiscard]] bool fromCarrier() const { return merchant == QLatin1String("Carrier"); }
    static bool sameOrder(const Parcel &kept, const Parcel &later)
    {
        return kept.fromCarrier() != later.fromCarrier() && kept.number.compare(later.number, Qt::CaseInsensitive) == 0;
    }
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &Parcel::id), json::field("merchant", &Parcel::merchant),
                          json::field("number", &Parcel::number), json::field("tracking", &Parcel::tracking)};
    }
    friend bool operator==(const Parcel &, const Parcel &) = default;
};

static_assert(FoundItem<Receipt>);
static_assert(FoundItem<Parcel>);
static_assert(!FoundItem<int>);

Receipt receipt(const QString &id, const QString &shop, const QString &ref, std::optional<double> amount = {},
                std::optional<QString> note = {})
{
    return {id, shop, ref, amount, note};
}

Finding<Receipt> finding(const Receipt &r, double score)
{
    return {r, score, QStringLiteral("seen in mail from ") + r.shop};
}

QStringList ids(const std::vector<Receipt> &items)
{
    QStringList out;
    for (const Receipt &r : items)
        out << r.id;
    return out;
}

QJsonObject readJson(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

} // namespace

TEST(FoundList, ScoreDecidesKeptMaybeOrDropped)
{
    FoundList<Receipt> list(std::nullopt);
    const auto result = list.add({finding(receipt("a", "Acme", "1"), 0.75), finding(receipt("b", "Acme", "2"), 0.5),
                                  finding(receipt("c", "Acme", "3"), 0.49), finding(receipt("d", "Acme", "4"), 1.0)});
    EXPECT_EQ(ids(result.added), (QStringList{"d", "a"})); // best first
    EXPECT_EQ(ids(result.maybes), QStringList{"b"});
    EXPECT_TRUE(result.changed.empty());
    const auto kept = list.store().value();
    EXPECT_EQ(ids(kept.list), (QStringList{"d", "a"}));
    EXPECT_EQ(ids(kept.maybes), QStringList{"b"});
}

TEST(FoundList, SameThingTwiceInOneBatchIsMergedWithARaisedScore)
{
    const auto grouped = FoundList<Receipt>::groupByKey(
        {finding(receipt("lo", "Acme", "7", 12.5), 0.6), finding(receipt("x", "Other", "1"), 0.9),
         finding(receipt("hi", "ACME", "7", std::nullopt, "paper"), 0.72)});
    ASSERT_EQ(grouped.size(), 2u);
    // Stays where its key first appeared; the higher score is the base, gaps filled from the other.
    EXPECT_EQ(grouped[0].item, receipt("hi", "ACME", "7", 12.5, "paper"));
    EXPECT_DOUBLE_EQ(grouped[0].score, 0.77);
    EXPECT_EQ(grouped[0].evidence, QStringLiteral("seen in mail from ACME"));

    // 0.72 and 0.6 become 0.77: kept at once rather than asked.
    FoundList<Receipt> list(std::nullopt);
    const auto result =
        list.add({finding(receipt("lo", "Acme", "7", 12.5), 0.6), finding(receipt("hi", "Acme", "7"), 0.72)});
    EXPECT_EQ(result.added, std::vector<Receipt>{receipt("hi", "Acme", "7", 12.5)});
    EXPECT_TRUE(result.maybes.empty());

    // Capped at 1; on a tie the earlier finding is the base.
    const auto capped = FoundList<Receipt>::groupByKey(
        {finding(receipt("first", "Acme", "7", std::nullopt, "one"), 0.98),
         finding(receipt("second", "Acme", "7", 3.0, "two"), 0.98)});
    ASSERT_EQ(capped.size(), 1u);
    EXPECT_EQ(capped[0].score, 1.0);
    EXPECT_EQ(capped[0].item, receipt("first", "Acme", "7", 3.0, "one"));
}

TEST(FoundList, AtMostFiveNewMaybesPerCallTheBestOnes)
{
    FoundList<Receipt> list(std::nullopt);
    std::vector<Finding<Receipt>> batch;
    const double scores[] = {0.51, 0.7, 0.55, 0.69, 0.6, 0.65, 0.52};
    for (int i = 0; i < 7; ++i)
        batch.push_back(finding(receipt(QString::number(i), "Shop", QString::number(i)), scores[i]));
    const auto result = list.add(batch);
    EXPECT_EQ(ids(result.maybes), (QStringList{"1", "3", "5", "4", "2"}));

    // An unsure finding of a thing already asked about updates that maybe without using the cap.
    const auto again = list.add({finding(receipt("new-id", "Shop", "1", 9.0), 0.6)}, 0);
    EXPECT_TRUE(again.maybes.empty());
    EXPECT_EQ(list.store().value().maybes.front(), receipt("1", "Shop", "1", 9.0));
}

TEST(FoundList, EqualScoresKeepTheirBatchOrderUnderTheCap)
{
    // Enough findings that an unstable sort would reorder equal scores.
    std::vector<Finding<Receipt>> batch;
    for (int i = 0; i < 40; ++i)
        batch.push_back(finding(receipt(QString::number(i), "Shop", QString::number(i)), i % 2 ? 0.6 : 0.55));
    for (int run = 0; run < 3; ++run) {
        FoundList<Receipt> list(std::nullopt);
        EXPECT_EQ(ids(list.add(batch).maybes), (QStringList{"1", "3", "5", "7", "9"}));
    }
}

TEST(FoundList, KeptEntryIsFilledInButNeverDuplicated)
{
    FoundList<Receipt> list(std::nullopt);
    list.add({finding(receipt("kept", "Acme", "9"), 0.9)});

    // Nothing new: no change, not reported.
    auto result = list.add({finding(receipt("other-id", "acme", "9"), 0.95)});
    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.changed.empty());

    // A missing field filled in: reported as changed, under the kept id.
    result = list.add({finding(receipt("other-id", "Acme", "9", 20.0), 0.3)});
    EXPECT_EQ(result.changed, std::vector<Receipt>{receipt("kept", "Acme", "9", 20.0)});

    // Same id under a new key is the same entry too.
    result = list.add({finding(receipt("kept", "Acme", "renamed", std::nullopt, "note"), 0.8)});
    EXPECT_EQ(result.changed, std::vector<Receipt>{receipt("kept", "Acme", "9", 20.0, "note")});
    EXPECT_EQ(list.store().value().list.size(), 1u);
}

TEST(FoundList, SureFindingReplacesTheMaybe)
{
    FoundList<Receipt> list(std::nullopt);
    list.add({finding(receipt("m", "Acme", "5"), 0.6), finding(receipt("n", "Acme", "6"), 0.6)});
    const auto result = list.add({finding(receipt("k", "ACME", "5", 3.0), 0.8)});
    EXPECT_EQ(ids(result.added), QStringList{"k"});
    const auto kept = list.store().value();
    EXPECT_EQ(ids(kept.list), QStringList{"k"});
    EXPECT_EQ(ids(kept.maybes), QStringList{"n"});
}

TEST(FoundList, DismissedKeysStayAwayAndTheOldestAreForgotten)
{
    FoundList<Receipt> list(std::nullopt);
    list.add({finding(receipt("a", "Acme", "1"), 0.9), finding(receipt("b", "Acme", "2"), 0.6)});
    list.dismiss(receipt("a", "Acme", "1"));
    list.dismiss(receipt("b", "Acme", "2"));
    auto kept = list.store().value();
    EXPECT_TRUE(kept.list.empty());
    EXPECT_TRUE(kept.maybes.empty());
    EXPECT_EQ(kept.dismissed, (QStringList{"acme|1", "acme|2"}));

    const auto result = list.add({finding(receipt("a2", "Acme", "1"), 1.0), finding(receipt("b2", "ACME", "2"), 0.6)});
    EXPECT_TRUE(result.added.empty());
    EXPECT_TRUE(result.maybes.empty());

    FoundKept<Receipt> many;
    for (int i = 0; i < 3001; ++i)
        many.dismiss(receipt(QString::number(i), "Shop", QString::number(i)));
    many.dismiss(receipt("again", "Shop", "5")); // already there: not added twice
    ASSERT_EQ(many.dismissed.size(), 3000);
    EXPECT_EQ(many.dismissed.front(), QStringLiteral("shop|1"));
    EXPECT_EQ(many.dismissed.back(), QStringLiteral("shop|3000"));
}

TEST(FoundList, ConfirmMovesTheMaybeOnce)
{
    FoundKept<Receipt> kept;
    kept.maybes = {receipt("m", "Acme", "1"), receipt("o", "Acme", "2")};
    kept.confirm(receipt("m", "Acme", "1"));
    EXPECT_EQ(ids(kept.list), QStringList{"m"});
    EXPECT_EQ(ids(kept.maybes), QStringList{"o"});

    kept.maybes.push_back(receipt("m2", "acme", "1"));
    kept.confirm(receipt("m2", "acme", "1"));
    EXPECT_EQ(ids(kept.list), QStringList{"m"});
    EXPECT_EQ(ids(kept.maybes), QStringList{"o"});
}

TEST(FoundList, FileKeepsAllThreeArraysAndReadsMissingOnesAsEmpty)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("bills.json"));
    {
        FoundList<Receipt> list(path);
        int saves = 0;
        list.store().setOnChange([&saves] { ++saves; });
        list.add({}); // saved even when nothing changed
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(readJson(path), (QJsonObject{{"list", QJsonArray{}}, {"maybes", QJsonArray{}}, {"dismissed", QJsonArray{}}}));

        list.add({finding(receipt("a", "Acme", "1", 4.5), 0.9), finding(receipt("b", "Acme", "2"), 0.6)});
        list.dismiss(receipt("x", "Gone", "0"));
    }
    FoundList<Receipt> reopened(path);
    const auto kept = reopened.store().value();
    EXPECT_EQ(kept.list, std::vector<Receipt>{receipt("a", "Acme", "1", 4.5)});
    EXPECT_EQ(ids(kept.maybes), QStringList{"b"});
    EXPECT_EQ(kept.dismissed, QStringList{"gone|0"});

    const QString partial = folder.write(QStringLiteral("orders.json"), R"({"dismissed":["k"]})");
    const auto read = FoundList<Receipt>(partial).store().value();
    EXPECT_TRUE(read.list.empty());
    EXPECT_TRUE(read.maybes.empty());
    EXPECT_EQ(read.dismissed, QStringList{"k"});
}

// A batch the disk can't take is reported as not saved; the file keeps the list it had.
TEST(FoundList, AddSaysWhenTheListCouldntBeSaved)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("bills.json"));
    FoundList<Receipt> list(path);
    ASSERT_TRUE(list.add({finding(receipt("a", "Acme", "1"), 0.9)}).saved);
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    std::vector<Finding<Receipt>> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(finding(receipt(QString::number(i + 100), QStringLiteral("Shop"), QString::number(i)), 0.9));
    FoundList<Receipt>::AddResult result;
    {
        test::FileSizeLimit limit(std::size_t(before.size()) + 100);
        result = list.add(many);
    }
    ASSERT_FALSE(result.saved) << "a list the disk couldn't take was reported as saved";
    EXPECT_TRUE(result.saved.error().startsWith(QStringLiteral("Couldn't save bills.json: "))) << result.saved.error().toStdString();
    EXPECT_EQ(result.added.size(), 200u);
    EXPECT_EQ(ids(FoundList<Receipt>(path).store().value().list), QStringList{"a"});
    ASSERT_TRUE(list.add({}).saved);
    EXPECT_EQ(FoundList<Receipt>(path).store().value().list.size(), 201u);
}

TEST(FoundList, MergingOrdersByTrackingNumberOrPurchase)
{
    test::TempFolder folder;
    const QString path = folder.file(QStringLiteral("orders.json"));
    FoundList<Parcel> list(path);
    int saves = 0;
    list.store().setOnChange([&saves] { ++saves; });
    list.store().setValue({{{"1", "Shop", "A-1", "1z999"},
                            {"2", "Shop", "B-2", std::nullopt},
                            {"3", "Carrier", "x", "1Z999"},
                            {"4", "Carrier", "b-2", "JD0002"},
                            {"5", "Other", "C-3", "1z999"}},
                           {},
                           {}});
    EXPECT_EQ(list.mergeDuplicateOrders(), 3);
    EXPECT_EQ(saves, 1);
    const auto merged = list.store().value().list;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], (Parcel{"1", "Shop", "A-1", "1z999"}));
    EXPECT_EQ(merged[1], (Parcel{"2", "Shop", "B-2", "JD0002"}));
    EXPECT_EQ(FoundList<Parcel>(path).store().value().list, merged);

    // Nothing left to merge: nothing is written.
    EXPECT_EQ(list.mergeDuplicateOrders(), 0);
    EXPECT_EQ(saves, 1);
}

TEST(FoundList, MergingBillsFoldsLaterOnesIntoTheEarliest)
{
    FoundList<Receipt> list(std::nullopt);
    list.store().setValue({{receipt("1", "Power", "", 50.0), receipt("2", "Water", "", 20.0),
                            receipt("3", "power", "", 50.0, "late notice")},
                           {},
                           {}});
    EXPECT_EQ(list.mergeDuplicateBills(), 1);
    EXPECT_EQ(list.store().value().list,
              (std::vector<Receipt>{receipt("1", "Power", "", 50.0, "late notice"), receipt("2", "Water", "", 20.0)}));
}

TEST(FoundList, RewriteRunsOnTheCurrentListAndUsesTheGivenSave)
{
    FoundList<Receipt> list(std::nullopt);
    list.store().setValue({{receipt("1", "A", "1"), receipt("2", "B", "2")}, {}, {}});
    int saves = 0;
    const auto dropB = [](const std::vector<Receipt> &entries) {
        std::vector<Receipt> out;
        for (const Receipt &r : entries)
            if (r.shop != QLatin1String("B"))
                out.push_back(r);
        return std::pair{out, int(entries.size() - out.size())};
    };
    EXPECT_EQ(list.rewrite(dropB, [&saves] { ++saves; }), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(ids(list.store().value().list), QStringList{"1"});
    EXPECT_EQ(list.rewrite(dropB, [&saves] { ++saves; }), 0);
    EXPECT_EQ(saves, 1);
}

TEST(FoundList, ConcurrentAddsAreEachAtomic)
{
    test::TempFolder folder;
    FoundList<Receipt> list(folder.file(QStringLiteral("vault.json")));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 25; ++i) {
                const QString id = QStringLiteral("%1-%2").arg(t).arg(i);
                list.add({finding(receipt(id, "Shop", id), 0.9), finding(receipt(id + "m", "Shop", id + "m"), 0.6)});
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    const auto kept = list.store().value();
    EXPECT_EQ(kept.list.size(), 200u);
    EXPECT_EQ(kept.maybes.size(), 200u);
    EXPECT_EQ(FoundList<Receipt>(folder.file(QStringLiteral("vault.json"))).store().value(), kept);
}
