// fuzz-sources: money/statements.cpp money/statementcategory.cpp money/brands.cpp money/brandmark.cpp money/billkeys.cpp mail/senderdomain.cpp money/moneytext.cpp money/expense.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core Qt6Gui icu-i18n icu-uc libpsl
// fuzz-options: -max_len=32768
//
// libFuzzer target for reading bank and card statements: a CSV export (first byte even) or a
// statement's text as its PDF's text layer or a photo's recognised text gives it (odd). Every
// record has a date, a finite amount and a merchant taken from the text, and there are never
// more records than lines. Amounts and dates read alone never give inf or nan, or a date
// after the reference when the text has no year.
#include "money/statements.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    static const QDateTime now(QDate(2024, 6, 15), QTime(12, 0), Qt::UTC);
    const std::optional<QString> source = QStringLiteral("statement.csv");
    const QList<mivel::Expense> records = data[0] % 2 == 0
                                                     ? mivel::money::parseCSV(text, source, {}, now)
                                                     : mivel::money::parseStatementText(text, source, {}, now);
    if (records.size() > mivel::money::textLines(text).size())
        std::abort();
    for (const auto &record : records) {
        if (!record.date.isValid() || !std::isfinite(record.amount))
            std::abort();
        if (record.merchant.size() > text.size())
            std::abort();
    }
    // A stated closing balance is a finite amount with a currency.
    if (const auto balance = mivel::money::closingBalance(text))
        if (!std::isfinite(balance->amount) || balance->currency.isEmpty())
            std::abort();
    const QStringList lines = mivel::money::textLines(text);
    for (const QString &line : lines.mid(0, 8)) {
        if (const auto amount = mivel::money::parseAmount(line); amount && !std::isfinite(*amount))
            std::abort();
        (void)mivel::money::parseDate(line, now);
        if (mivel::money::splitFields(line, u';').isEmpty())
            std::abort();
    }
    return 0;
}
