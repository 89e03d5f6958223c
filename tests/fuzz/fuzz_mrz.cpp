// fuzz-sources: paperwork/mrz.cpp paperwork/document.cpp app/regions.cpp app/jsoncodec.cpp app/log.cpp app/skeletondate.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=4096
//
// libFuzzer target for the machine-readable zone reader over recognised text (outside input:
// whatever a scan or photo gives). Nothing may crash; a zone read has a non-empty number of
// letters, digits and inner fillers only, a valid expiry, one of the four zone kinds, a two-letter
// nationality when it has one, and reading the same text again gives the same zone.
#include "paperwork/mrz.h"

#include <QByteArray>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QTimeZone zone("Europe/Rome");
    const auto mrz = mivel::MRZ::parse(text, zone);
    if (!mrz)
        return 0;
    using Kind = mivel::LifeDocument::Kind;
    if (mrz->number.isEmpty() || mrz->number.startsWith(QLatin1Char('<')) || mrz->number.endsWith(QLatin1Char('<')))
        std::abort();
    for (QChar c : mrz->number)
        if (!(c == QLatin1Char('<') || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            std::abort();
    if (!mrz->expires.isValid() || mrz->expires.toTimeZone(zone).date().startOfDay(zone) != mrz->expires)
        std::abort();
    if (mrz->kind != Kind::Passport && mrz->kind != Kind::IdCard && mrz->kind != Kind::ResidencePermit && mrz->kind != Kind::Visa)
        std::abort();
    if (mrz->nationality && mrz->nationality->size() != 2)
        std::abort();
    if (mrz->surname.contains(QLatin1Char('<')) || mrz->given.contains(QLatin1Char('<')))
        std::abort();
    if (mivel::MRZ::parse(text, zone) != mrz)
        std::abort();
    return 0;
}
