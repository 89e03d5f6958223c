// fuzz-sources: paperwork/carrieranswers.cpp
// fuzz-packages: Qt6Core Qt6Network
// fuzz-options: -max_len=65536
//
// libFuzzer target for the carriers' tracking answers: the body a carrier's endpoint sends,
// read by each of the four readers (Poste Italiane and SDA, La Poste / Colissimo, InPost,
// PostNL), and the dates inside it. Nothing read may crash or hang, every date read is valid,
// and an answer that isn't a JSON object or array gives no update.
#include "paperwork/carriertracking.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool json = !QJsonDocument::fromJson(body).isNull();
    for (const char *carrier : {"poste", "colissimo", "inpost", "postnl"}) {
        const std::optional<LiveTracking::Update> update = LiveTracking::readAnswer(QString::fromLatin1(carrier), body);
        if (update && !json)
            std::abort();
        if (update && ((update->at && !update->at->isValid()) || (update->eta && !update->eta->isValid())))
            std::abort();
    }
    // The same bytes as one text value.
    if (const std::optional<QDateTime> d = LiveTracking::dateFrom(QJsonValue(QString::fromUtf8(body))); d && !d->isValid())
        std::abort();
    return 0;
}
