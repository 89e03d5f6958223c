// The week window as the life area opens it: one card per part of the week that holds something,
// in its order, its rows by date with a divider between them, and Done as the window's prominent
// button, which Return presses.

#include "life/weekbrief/qml/weekbriefwindow.h"
#include "life/weekbrief/weekbrief.h"

#include "support/finditem.h"
#include "support/wait.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace mivel;

namespace {

QDateTime day(int d, int hour = 9)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, 0), Qt::UTC);
}

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name && item->isVisible())
        out << item;
    for (QQuickItem *child : item->childItems())
        collect(child, name, out);
}

QList<QQuickItem *> shown(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> out;
    collect(window->contentItem(), name, out);
    return out;
}

WeekBrief brief()
{
    WeekBrief b;
    b.start = day(5, 0);
    b.trips = {{QStringLiteral("t1"), QStringLiteral("airplane"), QStringLiteral("<b>Flight</b> to Lisbon"),
                QStringLiteral("Mon 9 Mar"), day(9)}};
    b.money = {{QStringLiteral("b1"), QStringLiteral("creditcard"), QStringLiteral("Rent"), QStringLiteral("Fri"), day(6)},
               {QStringLiteral("b2"), QStringLiteral("creditcard"), QStringLiteral("Water"), {}, std::nullopt},
               {QStringLiteral("s1"), QStringLiteral("repeat"), QStringLiteral("Music"), QStringLiteral("Thu"), day(5)}};
    b.spending = QStringLiteral("€120 last week");
    return b;
}

} // namespace

TEST(WeekWindow, ShowsTheWeeksPartsInOrderAndDoneIsItsProminentButtonThatReturnPresses)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    WeekBriefWindow week;
    week.show(brief());
    QPointer<QQuickWindow> window = week.window();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    // The parts that hold something, in their order; the rows of each by date, undated last.
    const auto top = [&](const QString &name) {
        QQuickItem *item = qobject_cast<QQuickItem *>(test::find(window.data(), name));
        return item && item->isVisible() ? item->mapToScene(QPointF(0, 0)).y() : -1.0;
    };
    EXPECT_GE(top(QStringLiteral("section_Travel")), 0);
    EXPECT_GT(top(QStringLiteral("section_To pay")), top(QStringLiteral("section_Travel")));
    for (const char *empty : {"section_Parcels and returns", "section_Renewals and upkeep", "section_Health",
                              "section_Waiting for you"})
        EXPECT_LT(top(QString::fromLatin1(empty)), 0) << empty;
    EXPECT_GE(top(QStringLiteral("item_s1")), 0);
    EXPECT_GT(top(QStringLiteral("item_b1")), top(QStringLiteral("item_s1")));
    EXPECT_GT(top(QStringLiteral("item_b2")), top(QStringLiteral("item_b1")));
    // Three rows to pay: two dividers, none above the first; one trip: none.
    EXPECT_EQ(shown(window.data(), QStringLiteral("divider")).size(), 2);

    QObject *done = test::find(window.data(), QStringLiteral("done"));
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->property("prominent").toBool());
    EXPECT_EQ(done->property("text").toString(), QStringLiteral("Done"));
    window->requestActivate();
    QTest::keyClick(window.data(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return !window || !window->isVisible(); }));
}
