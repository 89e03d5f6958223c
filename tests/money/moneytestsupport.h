#pragma once

// What the money tests share: a fixed locale and time zone (tests never depend on the machine's),
// records made in one line, and running Python peers.

#include "money/expense.h"

#include <QDateTime>
#include <QLocale>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>

namespace mivel::test {

// United States English and Rome time for every test of the process.
class MoneyEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("TZ", "Europe/Rome");
        ::tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

inline QDateTime at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::systemTimeZone());
}

inline Expense spend(const QString &merchant, double amount, const QDateTime &date, const QString &currency = "€",
                     ExpenseCategory category = ExpenseCategory::Other, std::optional<QString> ref = std::nullopt,
                     std::optional<QString> source = std::nullopt)
{
    Expense e;
    e.merchant = merchant;
    e.amount = amount;
    e.date = date;
    e.currency = currency;
    e.category = category;
    e.ref = std::move(ref);
    e.source = std::move(source);
    return e;
}

// Runs python3 with `script`, `input` on its standard input; its standard output, trimmed.
inline QString python(const QString &script, const QByteArray &input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start("/usr/bin/python3", {"-c", script});
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QByteArray err = p.readAllStandardError();
    if (!err.isEmpty())
        ADD_FAILURE() << err.constData();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace mivel::test

