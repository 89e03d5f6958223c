#include "ui/listcardlogic.h"
#include "ui/planprogress.h"

#include <gtest/gtest.h>

namespace mivel {
namespace {

TEST(ListCard, CollapsesToItsFirstRowsWithAToggle)
{
    struct Case {
        int rows, collapsed;
        bool showAll;
        int visible;
        bool toggle;
        const char *text;
    } cases[] = {
        {0, 8, false, 0, false, nullptr},
        {8, 8, false, 8, false, nullptr},
        {5, 8, false, 5, false, nullptr},
        {12, 8, false, 8, true, "Show 4 more"},
        {12, 8, true, 12, true, "Show fewer"},
        {9, 8, false, 8, true, "Show 1 more"},
        {3, 0, false, 0, true, "Show 3 more"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ListCardLogic::visibleRows(c.rows, c.collapsed, c.showAll), c.visible) << c.rows << "/" << c.collapsed;
        EXPECT_EQ(ListCardLogic::hasToggle(c.rows, c.collapsed), c.toggle) << c.rows << "/" << c.collapsed;
        if (c.text) {
            EXPECT_EQ(ListCardLogic::toggleText(c.rows, c.collapsed, c.showAll), QLatin1String(c.text));
        }
    }
}

TEST(PlanCard, CountsDoneSteps)
{
    EXPECT_EQ(PlanProgress::text({}), QStringLiteral("0 of 0"));
    EXPECT_EQ(PlanProgress::text({QStringLiteral("done"), QStringLiteral("running"), QStringLiteral("done"),
                                  QStringLiteral("pending"), QStringLiteral("failed")}),
              QStringLiteral("2 of 5"));
}

TEST(PlanCard, EachStatusHasItsLook)
{
    using S = PlanProgress::Status;
    using T = PlanProgress::MarkTint;
    const auto pending = PlanProgress::look(S::Pending);
    EXPECT_EQ(pending.markSymbol, QStringLiteral("circle"));
    EXPECT_EQ(pending.markTint, T::Dimmed);
    EXPECT_TRUE(pending.dimmed);
    const auto running = PlanProgress::look(S::Running);
    EXPECT_TRUE(running.spinner);
    EXPECT_TRUE(running.semibold);
    EXPECT_FALSE(running.dimmed);
    const auto done = PlanProgress::look(S::Done);
    EXPECT_EQ(done.markSymbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(done.markTint, T::Green);
    const auto failed = PlanProgress::look(S::Failed);
    EXPECT_EQ(failed.markSymbol, QStringLiteral("xmark.circle.fill"));
    EXPECT_EQ(failed.markTint, T::Red);
    const auto skipped = PlanProgress::look(S::Skipped);
    EXPECT_EQ(skipped.markSymbol, QStringLiteral("minus.circle"));
    EXPECT_TRUE(skipped.struck);
    EXPECT_TRUE(skipped.dimmed);
    EXPECT_EQ(PlanProgress::statusFrom(QStringLiteral("skipped")), S::Skipped);
    EXPECT_EQ(PlanProgress::statusFrom(QStringLiteral("Done")), S::Pending);
    EXPECT_EQ(PlanProgress::statusFrom(QStringLiteral("")), S::Pending);
}

} // namespace
} // namespace mivel
