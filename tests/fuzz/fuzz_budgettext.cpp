// fuzz-sources: life/cards/budgettext.cpp
// fuzz-packages: Qt6Core
// fuzz-options: -max_len=256
//
// libFuzzer target: the budget editor's amount reader over any text in five locales. It must
// never crash, and what it reads must be a finite amount from 0 to 10^12, the same for the same
// text with blanks around it, and the same again when read twice; the editor's starting text
// for that amount must read back as the same amount to the cent.
#include "life/cards/budgettext.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany),
                                      QLocale(QLocale::French, QLocale::France),
                                      QLocale(QLocale::German, QLocale::Switzerland),
                                      QLocale(QLocale::Italian, QLocale::Italy)};
    const QLocale &locale = locales[data[0] % 5];
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const mivel::BudgetText read = mivel::readBudgetText(text, locale);
    if (read.reading == mivel::BudgetText::Reading::Amount &&
        (!std::isfinite(read.amount) || read.amount < 0 || read.amount > 1e12))
        std::abort();
    const mivel::BudgetText again = mivel::readBudgetText(QStringLiteral("  ") + text + QStringLiteral(" \t"), locale);
    if (again.reading != read.reading || (read.reading == mivel::BudgetText::Reading::Amount && again.amount != read.amount))
        std::abort();
    if (read.reading == mivel::BudgetText::Reading::Amount) {
        const mivel::BudgetText shown = mivel::readBudgetText(mivel::budgetPrefill(read.amount, locale), locale);
        if (shown.reading != mivel::BudgetText::Reading::Amount ||
            std::round(shown.amount * 100) != std::round(read.amount * 100))
            std::abort();
    }
    return 0;
}
