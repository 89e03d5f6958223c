#include "phone/phoneadvert.h"

#include "phone/linkjson.h"
#include "phone/pairedphones.h"
#include "phone/pairingoffer.h"

#include <QSet>
#include <QStringDecoder>

namespace mivel::phone {

namespace {

std::optional<QUuid> uuidOf(const QByteArray &value)
{
    const QString text = QString::fromLatin1(value);
    if (!isIdentifierText(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace

PhoneAdvert readPhoneAdvert(const QList<QByteArray> &txt)
{
    PhoneAdvert advert;
    QSet<QByteArray> seen;
    for (const QByteArray &entry : txt) {
        const qsizetype equals = entry.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = entry.left(equals).toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const QByteArray value = entry.mid(equals + 1);
        if (key == "device") {
            advert.device = uuidOf(value);
        } else if (key == "mac") {
            advert.mac = uuidOf(value);
        } else if (key == "pair") {
            advert.pairing = value == "1";
        } else if (key == "l") {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString tag = utf8.decode(value);
            if (!utf8.hasError())
                advert.listener = tag;
        }
    }
    return advert;
}

std::optional<QList<QByteArray>> txtEntries(QByteArrayView rdata)
{
    QList<QByteArray> entries;
    qsizetype i = 0;
    while (i < rdata.size()) {
        const qsizetype length = quint8(rdata.at(i));
        if (i + 1 + length > rdata.size())
            return std::nullopt;
        entries.append(rdata.sliced(i + 1, length).toByteArray());
        i += 1 + length;
    }
    return entries;
}

bool wantsToDial(const PhoneAdvert &advert, const QUuid &macID, const PairingOffer &offer, const PairedPhones &phones,
                 const QDateTime &now)
{
    if (advert.mac && *advert.mac != macID)
        return false;
    if (advert.pairing)
        return offer.accepts(now);
    return advert.device && phones.isPaired(*advert.device);
}

} // namespace mivel::phone
