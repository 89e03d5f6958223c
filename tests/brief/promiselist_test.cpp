// The dashboard's titled promise lists: the promises of one area in the dashboard's order, a row
// kept by the promise's key across searches (a settled one stays settled while its promise is
// listed), a change told only when the rows changed, and rows that settle with no undo offer.
#include "brief/promiselist.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

namespace mivel::brief {
namespace {

class CountingMarks final : public PromiseMarks
{
public:
    std::function<void()> setMarked(const Promise &, bool) override
    {
        ++marks;
        return [this] { --marks; };
    }
    int marks = 0;
};

Promise promise(const QString &text, std::optional<PromiseArea> area, const QString &bundle = {}, const QString &url = {})
{
    Promise p;
    p.id = QUuid::createUuid(); // a new id at each search
    p.text = text;
    p.to = QStringLiteral("Anna Rossi");
    p.area = area;
    p.bundleID = bundle;
    if (!url.isEmpty())
        p.url = url;
    p.at = QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone("Europe/Rome"));
    return p;
}

// The dashboard's list, as its searches replace it.
struct Dashboard : QObject {
    Q_OBJECT
public:
    QList<Promise> list;
    int reloads = 0;
    std::shared_ptr<CountingMarks> marks = std::make_shared<CountingMarks>();
    void search(QList<Promise> found)
    {
        list = std::move(found);
        Q_EMIT changed();
    }
    PromiseFeed feed()
    {
        PromiseFeed f;
        f.promises = [this] { return list; };
        f.watch = [this](QObject *receiver, std::function<void()> changed) {
            QObject::connect(this, &Dashboard::changed, receiver, changed);
        };
        f.marks = marks;
        f.reloadDashboard = [this] { ++reloads; };
        f.now = [] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone("Europe/Rome")); };
        return f;
    }
Q_SIGNALS:
    void changed();
};

QStringList mainTexts(const PromiseListModel &model)
{
    QStringList texts;
    for (QObject *row : model.rows())
        texts << qobject_cast<BriefPromiseRowModel *>(row)->promiseText();
    return texts;
}

QList<Promise> mixed()
{
    return {promise("I'll book the flat in Lisbon", PromiseArea::Trip),
            promise("I'll send the deck", PromiseArea::Work),
            promise("I'll call the plumber", PromiseArea::Life),
            promise("I'll bring the cake", std::nullopt, QStringLiteral("org.telegram.desktop")),
            promise("I'll pick up the keys", std::nullopt, {}, QStringLiteral("https://WEB.WhatsApp.com/send")),
            promise("I'll check the visa", std::nullopt, QStringLiteral("com.example.mail")),
            promise("I'll print the tickets", PromiseArea::Trip)};
}

TEST(PromiseList, EachAreaListsItsPromisesInTheDashboardsOrder)
{
    Dashboard dashboard;
    dashboard.list = mixed();
    const PromiseListModel life(PromiseArea::Life, dashboard.feed());
    const PromiseListModel trips(PromiseArea::Trip, dashboard.feed());
    EXPECT_EQ(mainTexts(life), (QStringList{"I'll call the plumber", "I'll bring the cake", "I'll pick up the keys"}));
    // A promise without an area is never a trip's, whatever it says.
    EXPECT_EQ(mainTexts(trips), (QStringList{"I'll book the flat in Lisbon", "I'll print the tickets"}));
    EXPECT_EQ(trips.count(), 2);
}

TEST(PromiseList, ARowIsKeptByItsPromiseAndASettledOneStaysSettled)
{
    Dashboard dashboard;
    dashboard.list = mixed();
    PromiseListModel trips(PromiseArea::Trip, dashboard.feed());
    QSignalSpy told(&trips, &PromiseListModel::rowsChanged);
    auto *flat = qobject_cast<BriefPromiseRowModel *>(trips.rows().first());
    QPointer<QObject> tickets = trips.rows().last();
    flat->settle(false);
    EXPECT_TRUE(flat->gone());
    EXPECT_EQ(dashboard.marks->marks, 1);
    EXPECT_EQ(dashboard.reloads, 1);

    // The next search finds the same promises (new ids): the same rows, nothing told.
    dashboard.search(mixed());
    EXPECT_EQ(told.count(), 0);
    ASSERT_EQ(trips.count(), 2);
    EXPECT_EQ(trips.rows().first(), flat);
    EXPECT_TRUE(flat->gone()) << "a settled row doesn't come back while its promise is listed";

    // A search without the tickets and with a new trip promise: its row goes, a new one comes.
    QList<Promise> next = mixed();
    next.removeLast();
    next.prepend(promise("I'll renew the passport", PromiseArea::Trip));
    dashboard.search(next);
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(mainTexts(trips), (QStringList{"I'll renew the passport", "I'll book the flat in Lisbon"}));
    EXPECT_EQ(trips.rows().last(), flat);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tickets.isNull()) << "the row of a promise no longer listed is deleted";

    // A change elsewhere in the dashboard's list tells nothing here.
    next.append(promise("I'll answer the landlord", PromiseArea::Life));
    dashboard.search(next);
    EXPECT_EQ(told.count(), 1);
}

TEST(PromiseList, RowsOfOneListAreOnePerPromise)
{
    Dashboard dashboard;
    dashboard.list = {promise("I'll call the plumber", PromiseArea::Life), promise("I'll call the plumber", PromiseArea::Life),
                      promise("[9:41 AM] I'll call the plumber", PromiseArea::Life)};
    const PromiseListModel life(PromiseArea::Life, dashboard.feed());
    EXPECT_EQ(life.count(), 1);
}

} // namespace
} // namespace mivel::brief

#include "promiselist_test.moc"
