#include "paperwork/ordertexts.h"

#include "money/moneywatch.h"
#include "paperwork/order.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace mivel {

QString dayMonthText(const QDateTime &when, const QLocale &locale)
{
    if (!when.isValid())
        return {};
    const QString fallback = locale.toString(when.toLocalTime().date(), QStringLiteral("d MMM"));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale place(locale.name().toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(place, status));
    if (U_FAILURE(status) || !generator)
        return fallback;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("dMMM"), status);
    icu::SimpleDateFormat format(pattern, place, status);
    if (U_FAILURE(status))
        return fallback;
    icu::UnicodeString text;
    format.format(UDate(when.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString orderMoneyText(const Order &order, const QString &homeCurrency)
{
    if (!order.total)
        return {};
    return moneyString(*order.total, order.currency.value_or(homeCurrency));
}

} // namespace mivel
