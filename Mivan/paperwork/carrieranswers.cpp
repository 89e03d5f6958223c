#include "paperwork/carriertracking.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>
#include <cmath>

// The carriers' requests and the readers of their answers (no network here).

namespace mivel {

namespace {

using Status = Order::Status;

const QDateTime &distantPast()
{
    static const QDateTime past = QDateTime::fromSecsSinceEpoch(-62'135'596'800LL, QTimeZone::utc());
    return past;
}

QString textOf(const QJsonObject &o, const char *name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isString() ? v.toString() : QString();
}

// The first of `objects` with the latest date under `name` (missing dates: the distant past).
std::optional<QJsonObject> latest(const QList<QJsonObject> &objects, const QString &name)
{
    if (objects.isEmpty())
        return std::nullopt;
    QJsonObject current = objects.front();
    for (qsizetype i = 1; i < objects.size(); ++i)
        if (LiveTracking::isEarlier(current, objects[i], name))
            current = objects[i];
    return current;
}

QList<QJsonObject> objectsIn(const QJsonValue &value)
{
    QList<QJsonObject> found;
    if (!value.isArray())
        return found;
    for (const QJsonValue &v : value.toArray())
        if (v.isObject())
            found.append(v.toObject());
    return found;
}

QString capitalisedWords(QString word)
{
    word.replace(QLatin1Char('_'), QLatin1Char(' '));
    QStringList parts = word.split(QLatin1Char(' '));
    for (QString &p : parts)
        if (!p.isEmpty())
            p = p.left(1).toUpper() + p.mid(1).toLower();
    return parts.join(QLatin1Char(' '));
}

bool isInternetDateTime(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    return shape.match(text).hasMatch();
}

} // namespace

namespace LiveTracking {

QString Endpoints::hostFor(const QString &carrier) const
{
    if (carrier == QLatin1String("poste") || carrier == QLatin1String("sda"))
        return poste;
    if (carrier == QLatin1String("colissimo"))
        return colissimo;
    if (carrier == QLatin1String("inpost"))
        return inpost;
    if (carrier == QLatin1String("postnl"))
        return postnl;
    return {};
}

bool supports(const std::optional<QString> &carrier, const std::optional<QString> &postcode)
{
    if (!carrier)
        return false;
    if (*carrier == QLatin1String("poste") || *carrier == QLatin1String("sda") || *carrier == QLatin1String("colissimo")
        || *carrier == QLatin1String("inpost"))
        return true;
    return *carrier == QLatin1String("postnl") && postcode.has_value();
}

std::optional<QString> postcodeIn(const QString &address)
{
    static const QRegularExpression postcode(QStringLiteral("\\b(\\d{4})\\s?([A-Z]{2})\\b"));
    const QRegularExpressionMatch m = postcode.match(address.toUpper());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1) + m.captured(2);
}

std::optional<HttpRequest> request(const QString &carrier, const QString &tracking,
                                   const std::optional<QString> &postcode, const Endpoints &endpoints)
{
    const QString code = tracking.trimmed().toUpper();
    if (code.isEmpty())
        return std::nullopt;
    const QString host = endpoints.hostFor(carrier);
    // A host is a name with an optional port: nothing that would change the address's shape.
    static const QRegularExpression hostShape(QStringLiteral("^[A-Za-z0-9.-]+(:\\d{1,5})?$"));
    if (host.isEmpty() || !hostShape.match(host).hasMatch())
        return std::nullopt;
    const QString encoded = QString::fromLatin1(code.toUtf8().toPercentEncoding("", "-._~"));
    const QString base = QStringLiteral("https://") + host;
    HttpRequest r;
    if (carrier == QLatin1String("poste") || carrier == QLatin1String("sda")) {
        r.url = QUrl(base + QStringLiteral("/online/dovequando/DQ-REST/ricercasemplice"), QUrl::StrictMode);
        r.verb = "POST";
        r.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
        r.body = QJsonDocument(QJsonObject{{QStringLiteral("tipoRichiedente"), QStringLiteral("WEB")},
                                           {QStringLiteral("codiceSpedizione"), code},
                                           {QStringLiteral("periodoRicerca"), 1}})
                     .toJson(QJsonDocument::Compact);
    } else if (carrier == QLatin1String("colissimo")) {
        r.url = QUrl(base + QStringLiteral("/ssu/sun/back/suivi-unifie/") + encoded + QStringLiteral("?lang=en"),
                     QUrl::StrictMode);
    } else if (carrier == QLatin1String("inpost")) {
        r.url = QUrl(base + QStringLiteral("/v1/tracking/") + encoded, QUrl::StrictMode);
    } else if (carrier == QLatin1String("postnl")) {
        if (!postcode)
            return std::nullopt;
        r.url = QUrl(base + QStringLiteral("/track-and-trace/api/trackAndTrace/") + encoded + QStringLiteral("-NL-")
                         + *postcode + QStringLiteral("?language=en"),
                     QUrl::StrictMode);
    } else {
        return std::nullopt;
    }
    if (!r.url.isValid() || r.url.host().isEmpty())
        return std::nullopt;
    r.headers.append({QByteArray("Accept"), QByteArray("application/json, text/plain, */*")});
    r.headers.append({QByteArray("User-Agent"), QByteArray("Mivel parcel tracking")});
    return r;
}

std::optional<QDateTime> dateFrom(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double n = value.toDouble();
        if (!std::isfinite(n))
            return std::nullopt;
        if (n > 1e12)
            return n / 1000.0 < 1e14 ? std::optional(QDateTime::fromMSecsSinceEpoch(qint64(n), QTimeZone::utc()))
                                     : std::nullopt;
        if (n > 1e9 && n < 1e14)
            return QDateTime::fromMSecsSinceEpoch(qint64(n * 1000.0), QTimeZone::utc());
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.size() < 10 || !text.front().isNumber())
        return std::nullopt;
    if (isInternetDateTime(text)) {
        const QDateTime d = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (d.isValid())
            return d;
    }
    static const QRegularExpression fullDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (fullDate.match(text).hasMatch()) {
        const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            return QDateTime(day, QTime(0, 0), QTimeZone::utc());
    }
    for (const char *format : {"yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        QDateTime d = QDateTime::fromString(text, QLatin1String(format));
        if (d.isValid()) {
            d.setTimeZone(QTimeZone::systemTimeZone());
            return d;
        }
    }
    return std::nullopt;
}

bool isEarlier(const QJsonObject &a, const QJsonObject &b, const QString &name)
{
    return dateFrom(a.value(name)).value_or(distantPast()) < dateFrom(b.value(name)).value_or(distantPast());
}

void collectEvents(const QJsonValue &value, QList<std::pair<QString, std::optional<QDateTime>>> &events)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        const bool allObjects = !array.isEmpty() && std::all_of(array.begin(), array.end(), [](const QJsonValue &v) {
            return v.isObject();
        });
        if (allObjects) {
            for (const QJsonValue &element : array) {
                const QJsonObject object = element.toObject();
                std::optional<QDateTime> date;
                QString text;
                for (auto it = object.begin(); it != object.end(); ++it) {
                    const std::optional<QDateTime> d = dateFrom(it.value());
                    if (d && (!date || *d > *date))
                        date = d;
                    if (it.value().isString() && !d) {
                        const QString s = it.value().toString();
                        const QString name = it.key();
                        if (s.size() >= 4 && name != QLatin1String("id") && name != QLatin1String("code")
                            && name != QLatin1String("codice") && name != QLatin1String("idTracciatura")
                            && s.size() > text.size())
                            text = s;
                    }
                }
                if (!text.isEmpty() || date)
                    events.append({text, date});
                for (auto it = object.begin(); it != object.end(); ++it)
                    collectEvents(it.value(), events);
            }
            return;
        }
        for (const QJsonValue &element : array)
            collectEvents(element, events);
        return;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectEvents(it.value(), events);
    }
}

std::optional<Update> readPoste(const QJsonValue &answer)
{
    QList<std::pair<QString, std::optional<QDateTime>>> events;
    collectEvents(answer, events);
    if (events.isEmpty())
        return std::nullopt;
    std::pair<QString, std::optional<QDateTime>> current = events.front();
    for (qsizetype i = 1; i < events.size(); ++i)
        if (current.second.value_or(distantPast()) < events[i].second.value_or(distantPast()))
            current = events[i];
    if (current.first.isEmpty())
        return std::nullopt;
    return Update{std::nullopt, current.first, current.second, std::nullopt};
}

std::optional<Update> readColissimo(const QJsonValue &answer)
{
    if (!answer.isObject() || !answer.toObject().value(QLatin1String("shipment")).isObject())
        return std::nullopt;
    const QJsonObject shipment = answer.toObject().value(QLatin1String("shipment")).toObject();
    const std::optional<QJsonObject> event = latest(objectsIn(shipment.value(QLatin1String("event"))), QStringLiteral("date"));
    const QString code = event ? textOf(*event, "code").toUpper() : QString();
    const QJsonValue labelValue = event ? event->value(QLatin1String("label")) : QJsonValue();
    const std::optional<QString> label = labelValue.isString() ? std::optional(labelValue.toString()) : std::nullopt;
    const std::optional<QDateTime> at = event ? dateFrom(event->value(QLatin1String("date"))) : std::nullopt;

    std::optional<Status> status;
    if (code.startsWith(QLatin1String("DI")))
        status = Status::Delivered;
    else if (shipment.value(QLatin1String("isFinal")) == QJsonValue(true) && shipment.contains(QLatin1String("deliveryDate")))
        status = Status::Delivered;
    else if (code.startsWith(QLatin1String("MD")) || code == QLatin1String("ET4"))
        status = Status::OutForDelivery;
    else if (code.startsWith(QLatin1String("RE")))
        status = Status::Returned;
    else if (code.startsWith(QLatin1String("PC")) || code == QLatin1String("DR1"))
        status = Status::Shipped;
    else if (!code.isEmpty())
        status = Status::InTransit;
    if (!status && !label)
        return std::nullopt;
    std::optional<QDateTime> eta = dateFrom(shipment.value(QLatin1String("estimDate")));
    if (!eta) {
        const QJsonValue context = shipment.value(QLatin1String("contextData"));
        if (context.isObject())
            eta = dateFrom(context.toObject().value(QLatin1String("deliveryChoice")));
    }
    return Update{status, label, at, eta};
}

std::optional<Update> readInPost(const QJsonValue &answer)
{
    if (!answer.isObject() || !answer.toObject().value(QLatin1String("status")).isString())
        return std::nullopt;
    const QJsonObject o = answer.toObject();
    const QString word = o.value(QLatin1String("status")).toString();
    const std::optional<QJsonObject> detail =
        latest(objectsIn(o.value(QLatin1String("tracking_details"))), QStringLiteral("datetime"));
    auto among = [&word](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(), [&word](const char *w) { return word == QLatin1String(w); });
    };
    Status status = Status::InTransit;
    if (among({"delivered", "collected_from_locker", "picked_up"}))
        status = Status::Delivered;
    else if (among({"out_for_delivery", "ready_to_pickup", "ready_to_pickup_from_branch", "pickup_reminder_sent",
                    "stack_in_box_machine"}))
        status = Status::OutForDelivery;
    else if (among({"returned_to_sender", "canceled"}))
        status = Status::Returned;
    else if (among({"created", "offers_prepared", "offer_selected", "confirmed"}))
        status = Status::Ordered;
    else if (among({"adopted_at_source_branch", "taken_by_courier", "collected_from_sender", "dispatched_by_sender"}))
        status = Status::Shipped;
    const QString event = word == QLatin1String("ready_to_pickup") ? QStringLiteral("Ready to collect at the locker")
                                                                   : capitalisedWords(word);
    std::optional<QDateTime> at = detail ? dateFrom(detail->value(QLatin1String("datetime"))) : std::nullopt;
    if (!at)
        at = dateFrom(o.value(QLatin1String("updated_at")));
    return Update{status, event, at, std::nullopt};
}

std::optional<Update> readPostNL(const QJsonValue &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonValue colli = answer.toObject().value(QLatin1String("colli"));
    if (!colli.isObject() || colli.toObject().isEmpty())
        return std::nullopt;
    const QJsonValue first = colli.toObject().begin().value();
    if (!first.isObject())
        return std::nullopt;
    const QJsonObject parcel = first.toObject();
    std::optional<QString> message;
    if (const QJsonValue phase = parcel.value(QLatin1String("statusPhase")); phase.isObject())
        if (const QJsonValue m = phase.toObject().value(QLatin1String("message")); m.isString())
            message = m.toString();
    std::optional<QDateTime> at = dateFrom(parcel.value(QLatin1String("lastObservation")));
    if (!at)
        for (const QJsonObject &observation : objectsIn(parcel.value(QLatin1String("observations"))))
            if (const std::optional<QDateTime> d = dateFrom(observation.value(QLatin1String("observationDate"))))
                if (!at || *d > *at)
                    at = d;
    std::optional<Status> status;
    if (parcel.value(QLatin1String("isDelivered")) == QJsonValue(true))
        status = Status::Delivered;
    else if (message)
        status = Status::Shipped;
    std::optional<QDateTime> eta;
    if (const QJsonValue e = parcel.value(QLatin1String("eta")); e.isObject())
        eta = dateFrom(e.toObject().value(QLatin1String("start")));
    return Update{status, message, at, eta};
}

std::optional<Update> readAnswer(const QString &carrier, const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return std::nullopt;
    const QJsonValue answer = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    if (carrier == QLatin1String("colissimo"))
        return readColissimo(answer);
    if (carrier == QLatin1String("inpost"))
        return readInPost(answer);
    if (carrier == QLatin1String("postnl"))
        return readPostNL(answer);
    return readPoste(answer);
}

} // namespace LiveTracking

} // namespace mivel
