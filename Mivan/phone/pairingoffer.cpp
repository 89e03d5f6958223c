#include "phone/pairingoffer.h"

#include <QUrl>

namespace mivel::phone {

QString pairingUrl(const QString &code, const QUuid &macID, const QString &computerName)
{
    const auto item = [](const char *name, const QString &value) {
        return QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    return QStringLiteral("mivan://pair?") + item("code", code) + QLatin1Char('&')
           + item("mac", macID.toString(QUuid::WithoutBraces).toUpper()) + QLatin1Char('&') + item("name", computerName);
}

QString spacedCode(const QString &code)
{
    if (code.size() <= 4)
        return code;
    return code.left(4) + QLatin1Char(' ') + code.mid(4);
}

PairingOffer::PairingOffer(pairing::RandomSource random, QObject *parent)
    : QObject(parent)
    , m_random(std::move(random))
{
}

std::optional<QString> PairingOffer::begin(const QDateTime &now)
{
    std::optional<QString> code = pairing::generate(m_random);
    m_code = code;
    m_until = code ? now.addSecs(kOfferLifetime.count()) : QDateTime();
    m_misses = 0;
    m_justPaired.reset();
    Q_EMIT changed();
    return code;
}

void PairingOffer::withdraw()
{
    // A pairing that went through is done with the offer: it isn't told again later.
    if (!m_code && !m_justPaired)
        return;
    m_justPaired.reset();
    m_code.reset();
    m_until = QDateTime();
    m_misses = 0;
    Q_EMIT changed();
}

bool PairingOffer::accepts(const QDateTime &now) const
{
    return m_code && now < m_until;
}

std::optional<QByteArray> PairingOffer::key(const QDateTime &now) const
{
    if (!accepts(now))
        return std::nullopt;
    return pairing::key(*m_code);
}

bool PairingOffer::miss()
{
    if (!m_code)
        return false;
    ++m_misses;
    if (m_misses > kMissesKept) {
        withdraw();
        return true;
    }
    Q_EMIT changed();
    return false;
}

void PairingOffer::paired(const PairedPhone &phone)
{
    m_code.reset();
    m_until = QDateTime();
    m_misses = 0;
    m_justPaired = phone;
    Q_EMIT changed();
}

} // namespace mivel::phone
