// The bento's passes: figures built off the main thread for the current key, changes while a
// pass runs coalescing into one more, an older pass never replacing newer figures, a bento gone
// before its pass ends, and the budget editor's saves.

#include "lifecardstestsupport.h"

#include "app/settingsstore.h"
#include "life/cards/lifebento.h"
#include "money/moneystore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

using namespace mivel;
using namespace mivel::test;
using C = ExpenseCategory;

namespace {

const auto *const env = ::testing::AddGlobalTestEnvironment(new MoneyEnvironment);

QDateTime bentoNow()
{
    return at(2026, 9, 14, 12);
}

class Bento : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings = std::make_unique<SettingsStore>(folder.path(), "bento");
        settings->setValue("life.region", "IT");
        bento = std::make_unique<LifeBento>(money, *settings);
        bento->setClock(&bentoNow);
        bento->setFirstDay(Qt::Monday);
        bento->setLocale(QLocale("en_US"));
    }
    void settle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !bento->loading(); }, 60000));
    }
    void fill(int count)
    {
        QList<Expense> list;
        for (int i = 0; i < count; ++i) {
            Expense e = spend(QString("M%1").arg(i), -1.0 - i % 7, bentoNow().addSecs(-qint64(i) * 1800), "€",
                              allCategories()[size_t(i % 11)]);
            e.source = i % 3 ? QString("statement-%1.csv").arg(i % 4) : QString("Apple Pay");
            list << e;
        }
        ASSERT_EQ(*money.add(list), count);
    }

    TempFolder folder;
    MoneyStore money{std::nullopt};
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<LifeBento> bento;
};

} // namespace

TEST_F(Bento, AReloadBuildsTheFiguresOfTheCurrentKey)
{
    money.add({spend("Market", -20, at(2026, 9, 10), "€", C::Groceries)});
    EXPECT_FALSE(bento->ready());
    bento->reload();
    EXPECT_TRUE(bento->loading());
    settle();
    ASSERT_TRUE(bento->ready());
    EXPECT_DOUBLE_EQ(bento->numbers()->spent, 20);
    EXPECT_EQ(bento->accounts(), QStringList{"Added by hand"});
    EXPECT_TRUE(bento->hasRecords());
    EXPECT_EQ(bento->passes(), 1);
}

TEST_F(Bento, ChangesWhileAPassRunsMakeOneMorePass)
{
    fill(50000);
    bento->reload();
    ASSERT_TRUE(bento->loading());
    // Nothing can finish before the event loop runs again: every change lands during the pass.
    const QStringList ranges{"week", "quarter", "year", "week", "month", "year", "quarter", "week", "year", "quarter"};
    for (const QString &r : ranges) {
        bento->setRange(r);
        bento->setAccount(r == "year" ? QString("statement-1") : QString());
    }
    settle();
    EXPECT_EQ(bento->passes(), 2);
    ASSERT_TRUE(bento->ready());
    EXPECT_EQ(bento->numbers()->heading, "Spent this quarter");
    // The figures are those of the last key: the quarter over every account.
    const LifeNumbers expected = LifeNumbersBuild::build(money.stored(), lifeQuery(LifeRange::Quarter, bentoNow()));
    EXPECT_EQ(*bento->numbers(), expected);
}

TEST_F(Bento, AnOlderPassNeverReplacesNewerFigures)
{
    fill(2000);
    bento->setRange("week");
    settle();
    ASSERT_EQ(bento->numbers()->heading, "Spent this week");
    QSignalSpy changed(bento.get(), &LifeBento::numbersChanged);
    bento->setRange("year"); // a pass for the year starts
    bento->setRange("week"); // and the key goes back before it ends
    settle();
    // The year's figures were never shown: the week's stay, rebuilt once more.
    EXPECT_EQ(bento->numbers()->heading, "Spent this week");
    EXPECT_LE(changed.count(), 1);
}

TEST_F(Bento, ABentoGoneBeforeItsPassEndsIsNotTouched)
{
    fill(50000);
    bento->reload();
    bento.reset();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    SUCCEED();
}

TEST_F(Bento, TheSameKeyStartsNoPass)
{
    bento->reload();
    settle();
    const int passes = bento->passes();
    bento->setRange("month"); // already the month
    bento->setAccount("");
    bento->setRecentCount(0);
    EXPECT_EQ(bento->passes(), passes);
    EXPECT_FALSE(bento->loading());
    bento->setRecentCount(1); // the page saw a new record
    EXPECT_TRUE(bento->loading());
    settle();
}

TEST_F(Bento, TheBudgetEditorSavesInTheFiguresCurrencyAndRebuilds)
{
    for (int m = 6; m <= 8; ++m)
        money.add({spend("Market", -130, at(2026, m, 10), "€", C::Groceries)});
    bento->setLocale(QLocale("de_DE"));
    bento->reload();
    settle();
    ASSERT_EQ(bento->numbers()->budgets.size(), 1);
    EXPECT_FALSE(bento->numbers()->budgets[0].own);
    EXPECT_EQ(bento->budgetPrefill(bento->numbers()->budgets[0].budget), "130");
    // A typo changes nothing and says why.
    EXPECT_FALSE(bento->saveBudget("groceries", "1.234.56").isEmpty());
    EXPECT_FALSE(settings->contains("life.budgets"));
    EXPECT_FALSE(bento->loading());
    EXPECT_EQ(bento->saveBudget("holidays", "10"), "There's no category “holidays”.");
    // "1.234,56" in German.
    EXPECT_EQ(bento->saveBudget("groceries", "1.234,56"), "");
    settle();
    EXPECT_EQ(bento->numbers()->budgets[0], (BudgetRow{C::Groceries, 0, 1234.56, true}));
    EXPECT_EQ(Budgets::read(*settings->object("life.budgets"), "EUR"),
              (OwnBudgets{{C::Groceries, {1234.56, "EUR"}}}));
    // The editor opens again on the same amount, cents included: a Save without a change keeps it.
    const QString prefill = bento->budgetPrefill(bento->numbers()->budgets[0].budget);
    EXPECT_EQ(prefill, "1234,56");
    EXPECT_EQ(bento->saveBudget("groceries", prefill), "");
    settle();
    EXPECT_EQ(bento->numbers()->budgets[0], (BudgetRow{C::Groceries, 0, 1234.56, true}));
    EXPECT_EQ(bento->useUsual("groceries"), "");
    settle();
    EXPECT_EQ(bento->numbers()->budgets[0], (BudgetRow{C::Groceries, 0, 130, false}));
}

TEST_F(Bento, ABudgetForFiguresInACurrencyWithoutACodeIsRefusedInWords)
{
    for (int m = 6; m <= 8; ++m)
        money.add({spend("Arcade", -40, at(2026, m, 10), "tokens", C::Entertainment)});
    bento->reload();
    settle();
    ASSERT_EQ(bento->numbers()->currency, "tokens");
    ASSERT_EQ(bento->numbers()->budgets.size(), 1);
    EXPECT_EQ(bento->saveBudget("entertainment", "50"), "Budgets are kept in a currency, and “tokens” isn't one Mivel knows.");
    EXPECT_FALSE(settings->contains("life.budgets"));
}

TEST_F(Bento, ABudgetChangedElsewhereRebuildsToo)
{
    bento->reload();
    settle();
    const int passes = bento->passes();
    settings->setValue("life.budgets", QVariantMap{{"cash", 50}});
    settle();
    EXPECT_EQ(bento->passes(), passes + 1);
    EXPECT_EQ(bento->numbers()->budgets, (QList<BudgetRow>{{C::Cash, 0, 50, true}}));
}

TEST_F(Bento, ANewDayBuildsTheFiguresAgain)
{
    QDateTime clock = at(2026, 9, 14, 23, 59, 59);
    bento->setClock([&clock] { return clock; });
    money.add({spend("Market", -20, at(2026, 9, 14, 9), "€", C::Groceries)});
    bento->reload();
    settle();
    ASSERT_EQ(bento->numbers()->weekDays.last(), QDate(2026, 9, 14));
    EXPECT_DOUBLE_EQ(bento->numbers()->week[6], 20);
    clock = at(2026, 9, 15, 0, 0, 2);
    // Without anything else changing, the next day's figures come within a few seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bento->numbers()->weekDays.last() == QDate(2026, 9, 15); }, 30000));
    EXPECT_DOUBLE_EQ(bento->numbers()->week[5], 20);
    EXPECT_DOUBLE_EQ(bento->numbers()->week[6], 0);
}

TEST_F(Bento, AWakeFromSleepAfterMidnightBuildsTheNewDayAtOnce)
{
    // The midnight timer was armed at noon and stood still through the night's sleep: it would
    // fire hours late. The wake tells the bento, which builds the day it is now.
    QDateTime clock = at(2026, 9, 14, 12);
    bento->setClock([&clock] { return clock; });
    money.add({spend("Market", -20, at(2026, 9, 14, 9), "€", C::Groceries)});
    bento->reload();
    settle();
    ASSERT_EQ(bento->numbers()->weekDays.last(), QDate(2026, 9, 14));
    clock = at(2026, 9, 15, 7, 30);
    bento->clockMoved();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bento->numbers()->weekDays.last() == QDate(2026, 9, 15); }, 5000));
    EXPECT_DOUBLE_EQ(bento->numbers()->week[5], 20);
}

TEST_F(Bento, ANewDaySeenByTheMinutesLookBuildsItToo)
{
    // Flown west over midnight, or woken with nobody to say so: the minute's look finds the new
    // day the timer would reach only hours later.
    QDateTime clock = at(2026, 9, 14, 12);
    bento->setClock([&clock] { return clock; });
    bento->reload();
    settle();
    bento->checkClock(); // the clock the bento was made with is not this one: it looks again
    settle();
    ASSERT_EQ(bento->numbers()->weekDays.last(), QDate(2026, 9, 14));
    clock = at(2026, 9, 15, 6);
    bento->checkClock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bento->numbers()->weekDays.last() == QDate(2026, 9, 15); }, 5000));
}

TEST_F(Bento, TheAlertsSwitchWritesItsSetting)
{
    EXPECT_TRUE(bento->alerts()); // on while unset
    QSignalSpy spy(bento.get(), &LifeBento::alertsChanged);
    bento->setAlerts(false);
    EXPECT_EQ(settings->object("life.moneyAlerts"), QVariant(false));
    EXPECT_FALSE(bento->alerts());
    settings->setValue("life.moneyAlerts", true);
    EXPECT_TRUE(bento->alerts());
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(Bento, PaymentsForSafeToSpendComeAsTheWatchsMaps)
{
    bento->setOutgoing(QVariantList{QVariantMap{{"id", "bill:1"}, {"name", "Power"}, {"amount", 60}, {"currency", "EUR"},
                                                {"date", at(2026, 9, 20)}, {"kind", "bill"}},
                                    QVariantMap{{"id", "bill:2"}, {"name", "No date"}, {"amount", 5}}});
    EXPECT_EQ(bento->outgoing().size(), 2);
    for (int m = 6; m <= 8; ++m)
        money.add({spend("Market", -300, at(2026, m, 10), "€", C::Groceries)});
    bento->reload();
    settle();
    const QVariantList rows = bento->safeView().value("rows").toList();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].toMap().value("value").toString(), "−€60");
}
