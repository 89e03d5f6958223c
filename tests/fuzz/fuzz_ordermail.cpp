// fuzz-sources: paperwork/ordersmail.cpp paperwork/order.cpp paperwork/carriers.cpp paperwork/ordertexts.cpp mail/senderdomain.cpp mail/mailsense.cpp money/billkeys.cpp money/moneytext.cpp money/brands.cpp money/subscriptioncard.cpp money/moneywatch.cpp app/jsoncodec.cpp app/privatestore.cpp app/log.cpp money/brandmark.cpp platform/trash.cpp app/wallclock.cpp app/skeletondate.cpp app/environment.cpp
// fuzz-packages: Qt6Core Qt6Gui Qt6Concurrent icu-uc icu-i18n libpsl
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=16384
//
// libFuzzer target for orders read from mail: the AI's reading of one order or parcel mail
// (JSON), a zero byte, then the mail's sender. A reading that makes an order gives a finite
// total, a score of 0.6 or 0.8, an order whose JSON form reads back the same, and adding the
// same finding twice changes nothing the second time.
#include "app/jsoncodec.h"
#include "paperwork/ordersmail.h"

#include <QTimeZone>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype zero = input.indexOf('\0');
    const QByteArray answer = zero < 0 ? input : input.left(zero);
    const QString sender = zero < 0 ? QString() : QString::fromUtf8(input.mid(zero + 1));
    const json::Result<MailSense::Reading> reading = json::decode<MailSense::Reading>(answer);
    if (!reading)
        return 0;
    const QDateTime received = QDateTime::fromSecsSinceEpoch(1'772'000'000, QTimeZone::utc());
    const std::optional<Finding<Order>> finding = ordersmail::fromReading(*reading, sender, received);
    if (!finding)
        return 0;
    if (finding->score != 0.6 && finding->score != 0.8)
        std::abort();
    if (finding->item.total && !std::isfinite(*finding->item.total))
        std::abort();
    const json::Result<QByteArray> encoded = json::encode(finding->item);
    if (!encoded)
        std::abort();
    const json::Result<Order> back = json::decode<Order>(*encoded);
    if (!back || !(*back == finding->item))
        std::abort();
    Orders orders(std::nullopt);
    ordersmail::addFindings(orders, {*finding});
    const FoundList<Order>::AddResult again = ordersmail::addFindings(orders, {*finding});
    if (!again.added.empty() || !again.changed.empty() || !again.maybes.empty())
        std::abort();
    return 0;
}
