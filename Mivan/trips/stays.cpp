#include "trips/stays.h"

#include <QChar>

namespace mivel {

namespace {

QString folded(const QString &city)
{
    QString text = city;
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x2019), QLatin1Char('\''));
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    return plain.trimmed().toCaseFolded();
}

} // namespace

Stays::Stays(std::optional<QString> file)
    : store(file, QList<MailSense::Stay>{})
{
    if (file)
        sweepInterruptedSaves(*file);
}

void Stays::add(QList<MailSense::Stay> &stays, const MailSense::Stay &stay, const QDateTime &now, const QTimeZone &zone)
{
    stays.removeIf([&](const MailSense::Stay &s) { return s.name == stay.name && s.checkIn == stay.checkIn; });
    stays << stay;
    const QDateTime cutoff = now.addSecs(-172800);
    stays.removeIf([&](const MailSense::Stay &s) {
        const auto end = parseDay(s.checkOut ? s.checkOut : s.checkIn, zone);
        return end && *end < cutoff;
    });
}

std::optional<MailSense::Stay> Stays::stayFor(const Trip &trip, const QTimeZone &zone) const
{
    const QDate first = trip.end().toTimeZone(zone).date();
    const QList<MailSense::Stay> stays = store.value();
    for (const MailSense::Stay &stay : stays) {
        const auto checkIn = parseDay(stay.checkIn, zone);
        if (!checkIn)
            continue;
        const qint64 days = first.daysTo(checkIn->date());
        if (days != 0 && days != 1)
            continue;
        if (!stay.city || stay.city->isEmpty() || trip.to.city.isEmpty() || sameCity(*stay.city, trip.to.city))
            return stay;
    }
    return std::nullopt;
}

bool Stays::sameCity(const QString &a, const QString &b)
{
    return folded(a) == folded(b);
}

} // namespace mivel
