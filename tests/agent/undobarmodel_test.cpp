// The undo bar's model: each offer's own time, replacing offers, undoing, and failed undos.
#include "agent/tools/undobarmodel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;
using namespace std::chrono_literals;

namespace {

// The bar's eight seconds, scaled down.
constexpr auto kShowFor = 1000ms;

Undoable offerOf(const QString &title, int *undone, std::expected<void, QString> outcome = {})
{
    Undoable item;
    item.title = title;
    item.run = [undone, outcome]() -> std::expected<void, QString> {
        ++*undone;
        return outcome;
    };
    return item;
}

} // namespace

TEST(UndoBarModel, AnOfferHidesByItselfAfterItsTime)
{
    UndoBarModel bar(nullptr, kShowFor);
    int undone = 0;
    EXPECT_FALSE(bar.shown());
    bar.offer(offerOf("Marked paid", &undone));
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.title(), "Marked paid");
    QTest::qWait(int(kShowFor.count() * 0.7));
    EXPECT_TRUE(bar.shown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.shown(); }, int(kShowFor.count())));
    EXPECT_EQ(undone, 0);
}

TEST(UndoBarModel, ANewerOfferReplacesTheOldAndGetsItsFullTime)
{
    UndoBarModel bar(nullptr, kShowFor);
    int undone = 0;
    bar.offer(offerOf("First", &undone));
    QTest::qWait(int(kShowFor.count() * 0.4));
    bar.offer(offerOf("Second", &undone));
    QTest::qWait(int(kShowFor.count() * 0.8)); // past the first offer's time
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.title(), "Second");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.shown(); }, int(kShowFor.count())));
}

TEST(UndoBarModel, UndoRunsTheOfferAndClosesAtOnce)
{
    UndoBarModel bar(nullptr, kShowFor);
    QSignalSpy undoneSpy(&bar, &UndoBarModel::undone);
    int undone = 0;
    const Undoable item = offerOf("Closed loose end", &undone);
    bar.offer(item);
    QTest::qWait(int(kShowFor.count() * 0.8));
    bar.undo();
    EXPECT_EQ(undone, 1);
    EXPECT_FALSE(bar.shown());
    ASSERT_EQ(undoneSpy.count(), 1);
    EXPECT_EQ(undoneSpy[0][0].value<QUuid>(), item.id);
    bar.undo(); // nothing left to undo
    EXPECT_EQ(undone, 1);
}

TEST(UndoBarModel, AFailedUndoSaysSoAndCanBeTriedAgain)
{
    UndoBarModel bar(nullptr, kShowFor);
    QSignalSpy undoneSpy(&bar, &UndoBarModel::undone);
    int tries = 0;
    bar.offer(offerOf("Marked paid", &tries, std::unexpected(QString("The bill is no longer there."))));
    QTest::qWait(int(kShowFor.count() * 0.8));
    bar.undo();
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(bar.shown());
    EXPECT_EQ(bar.error(), "The bill is no longer there.");
    EXPECT_EQ(undoneSpy.count(), 0);
    // The failure gets its own time to be read.
    QTest::qWait(int(kShowFor.count() * 0.5));
    EXPECT_TRUE(bar.shown());
    bar.undo();
    EXPECT_EQ(tries, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.shown(); }, int(kShowFor.count() * 2)));
    EXPECT_TRUE(bar.error().isEmpty());
}

TEST(UndoBarModel, DismissClosesWithoutUndoing)
{
    UndoBarModel bar(nullptr, kShowFor);
    QSignalSpy changed(&bar, &UndoBarModel::changed);
    int undone = 0;
    bar.offer(offerOf("Done", &undone));
    bar.dismiss();
    EXPECT_FALSE(bar.shown());
    EXPECT_EQ(undone, 0);
    EXPECT_EQ(changed.count(), 2);
}
