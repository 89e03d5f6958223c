// The promise row's model: a verdict recorded, the row hidden, the undo offer and what running it
// brings back, the dashboard reload, and the sample runs' fold-out.
#include "brief/briefpromiserow.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <memory>

namespace mivel::brief {
namespace {

// Keeps the verdicts as the signal marks would, and removes them when undone.
class RecordingMarks final : public PromiseMarks
{
public:
    struct Mark {
        QUuid promise;
        bool notNeeded = false;
    };
    std::function<void()> setMarked(const Promise &promise, bool notNeeded) override
    {
        marks.push_back({promise.id, notNeeded});
        const QUuid id = promise.id;
        return [this, id] { std::erase_if(marks, [&](const Mark &m) { return m.promise == id; }); };
    }
    std::vector<Mark> marks;
};

Promise deck()
{
    Promise promise;
    promise.text = QStringLiteral("I'll send the deck");
    promise.to = QStringLiteral("Anna Rossi");
    promise.source = QStringLiteral("Messages");
    promise.at = QDateTime::currentDateTime().addSecs(-3600);
    return promise;
}

struct Owner {
    RecordingMarks marks;
    std::vector<Undoable> offers;
    int reloads = 0;

    BriefPromiseRowServices services(bool takesUndo = true)
    {
        BriefPromiseRowServices s;
        s.marks = &marks;
        s.reloadDashboard = [this] { ++reloads; };
        if (takesUndo)
            s.settled = [this](Undoable offer) { offers.push_back(std::move(offer)); };
        return s;
    }
};

TEST(BriefPromiseRow, SettlingRecordsHidesOffersUndoAndReloads)
{
    for (const bool notNeeded : {false, true}) {
        SCOPED_TRACE(notNeeded);
        Owner owner;
        BriefPromiseRowModel row(deck(), owner.services());
        row.settle(notNeeded);
        ASSERT_EQ(owner.marks.marks.size(), 1u);
        EXPECT_EQ(owner.marks.marks[0].promise, row.promise().id);
        EXPECT_EQ(owner.marks.marks[0].notNeeded, notNeeded);
        EXPECT_TRUE(row.gone());
        EXPECT_TRUE(row.animateGone());
        EXPECT_EQ(owner.reloads, 1);
        ASSERT_EQ(owner.offers.size(), 1u);
        EXPECT_EQ(owner.offers[0].title,
                  notNeeded ? QStringLiteral("Send the deck — not needed") : QStringLiteral("Send the deck — done"));

        // A second click while the row leaves records nothing more.
        row.settle(!notNeeded);
        EXPECT_EQ(owner.marks.marks.size(), 1u);
        EXPECT_EQ(owner.offers.size(), 1u);

        // Undo: the mark goes and the row comes back at once.
        ASSERT_TRUE(owner.offers[0].run().has_value());
        EXPECT_TRUE(owner.marks.marks.empty());
        EXPECT_FALSE(row.gone());
        EXPECT_FALSE(row.animateGone());

        // Settled again, it leaves with its movement once more and makes a new offer.
        row.settle(notNeeded);
        EXPECT_TRUE(row.animateGone());
        ASSERT_EQ(owner.offers.size(), 2u);
        EXPECT_NE(owner.offers[0].id, owner.offers[1].id);
    }
}

TEST(BriefPromiseRow, WithoutAnUndoSlotItStillRecordsHidesAndReloads)
{
    Owner owner;
    BriefPromiseRowModel row(deck(), owner.services(false));
    row.settle(false);
    EXPECT_EQ(owner.marks.marks.size(), 1u);
    EXPECT_TRUE(row.gone());
    EXPECT_EQ(owner.reloads, 1);
    EXPECT_TRUE(owner.offers.empty());
}

// The undo bar may keep the offer after the list dropped the row.
TEST(BriefPromiseRow, AnOfferOutlivingItsRowStillRemovesTheMark)
{
    Owner owner;
    auto row = std::make_unique<BriefPromiseRowModel>(deck(), owner.services());
    row->settle(false);
    row.reset();
    ASSERT_EQ(owner.offers.size(), 1u);
    ASSERT_TRUE(owner.offers[0].run().has_value());
    EXPECT_TRUE(owner.marks.marks.empty());
}

TEST(BriefPromiseRow, ASampleOpensBySelfOnlyWithTheLaunchFlag)
{
    const struct {
        const char *source;
        bool flag;
        bool opens;
    } cases[] = {
        {"Messages (sample)", true, true},
        {"Messages (sample)", false, false},
        {"Messages", true, false},
        {"(sample) Messages", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        Owner owner;
        BriefPromiseRowServices services = owner.services();
        services.sampleOpenAfter = std::chrono::milliseconds(30);
        if (c.flag)
            services.arguments = {QStringLiteral("mivel"), QStringLiteral("--show-brief-sample")};
        Promise promise = deck();
        promise.source = QString::fromUtf8(c.source);
        BriefPromiseRowModel row(promise, services);
        row.cameIntoView();
        EXPECT_FALSE(row.open());
        if (c.opens) {
            ASSERT_TRUE(test::waitUntil([&] { return row.open(); }, std::chrono::seconds(5)));
        } else {
            QTest::qWait(150);
            EXPECT_FALSE(row.open());
        }
    }
}

TEST(BriefPromiseRow, FoldingByHandStopsTheSampleOpening)
{
    Owner owner;
    BriefPromiseRowServices services = owner.services();
    services.sampleOpenAfter = std::chrono::milliseconds(60);
    services.arguments = {QStringLiteral("--show-brief-sample")};
    Promise promise = deck();
    promise.source = QStringLiteral("Slack (sample)");
    BriefPromiseRowModel row(promise, services);
    row.cameIntoView();
    row.toggleOpen();
    row.toggleOpen();
    QTest::qWait(200);
    EXPECT_FALSE(row.open());
}

} // namespace
} // namespace mivel::brief
