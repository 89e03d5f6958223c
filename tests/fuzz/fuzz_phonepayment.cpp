// fuzz-sources: phone/requests/payments.cpp phone/linkjson.cpp app/jsoncodec.cpp money/moneytext.cpp money/moneywatch.cpp money/expense.cpp money/brands.cpp money/brandmark.cpp money/billkeys.cpp mail/senderdomain.cpp mail/mailsense.cpp money/subscriptioncard.cpp app/privatestore.cpp app/log.cpp platform/trash.cpp app/wallclock.cpp app/skeletondate.cpp app/environment.cpp
// fuzz-packages: Qt6Core Qt6Gui Qt6Concurrent icu-uc icu-i18n libpsl
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=4096
//
// libFuzzer target for a payment the phone logs: the first 8 bytes are the amount (a double as
// sent), the rest the payment's note text. Nothing read may crash; a payment that is booked is
// money out below the largest amount, with a merchant and an ISO currency code.
#include "phone/requests/payments.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    using namespace mivel::phone;
    if (size < sizeof(double))
        return 0;
    LogEntry entry;
    entry.kind = QStringLiteral("payment");
    std::memcpy(&entry.value, data, sizeof(double));
    entry.note = QString::fromUtf8(reinterpret_cast<const char *>(data + sizeof(double)), qsizetype(size - sizeof(double)));
    entry.date = Instant(1773820800.5);
    const std::optional<Expense> e = paymentExpense(entry, QStringLiteral("phone:X"), HomeRegion{QStringLiteral("IT"), {}});
    if (!e)
        return 0;
    if (!(e->amount < 0) || !(-e->amount < kLargestPayment) || !std::isfinite(e->amount))
        std::abort();
    if (e->merchant.trimmed().isEmpty() || e->currency.size() != 3 || e->currency != e->currency.toUpper())
        std::abort();
    return 0;
}
