#include "promises/promisepayload.h"

#include <cmath>

namespace mivel::promises {

namespace {

QJsonValue timeValue(const QDateTime &when)
{
    return double(when.toMSecsSinceEpoch()) / 1000.0;
}

std::optional<QDateTime> timeFrom(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Years 1 to 9999 only: anything else is no time.
    if (!std::isfinite(seconds) || seconds < -62135596800.0 || seconds > 253402300799.0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

QString textFrom(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional(v.toString()) : std::nullopt;
}

const char *areaName(brief::PromiseArea area)
{
    switch (area) {
    case brief::PromiseArea::Work:
        return "work";
    case brief::PromiseArea::Life:
        return "life";
    case brief::PromiseArea::Trip:
        return "trip";
    }
    return "work";
}

const char *confidenceName(FindingConfidence c)
{
    switch (c) {
    case FindingConfidence::Low:
        return "low";
    case FindingConfidence::Medium:
        return "medium";
    case FindingConfidence::High:
        return "high";
    }
    return "high";
}

} // namespace

QJsonObject promisePayload(const brief::Promise &p)
{
    QJsonObject o{{QStringLiteral("id"), p.id.toString(QUuid::WithoutBraces).toUpper()},
                  {QStringLiteral("text"), p.text},
                  {QStringLiteral("source"), p.source},
                  {QStringLiteral("at"), timeValue(p.at)},
                  {QStringLiteral("to"), p.to},
                  {QStringLiteral("app"), p.app},
                  {QStringLiteral("bundleID"), p.bundleID},
                  {QStringLiteral("excerpt"), p.excerpt},
                  {QStringLiteral("author"), p.author},
                  {QStringLiteral("confidence"), QLatin1String(confidenceName(p.confidence))}};
    if (p.url)
        o.insert(QStringLiteral("url"), *p.url);
    if (p.due && p.due->isValid())
        o.insert(QStringLiteral("due"), timeValue(*p.due));
    if (p.clear)
        o.insert(QStringLiteral("clear"), *p.clear);
    if (p.area)
        o.insert(QStringLiteral("area"), QLatin1String(areaName(*p.area)));
    if (p.reply)
        o.insert(QStringLiteral("reply"), *p.reply);
    return o;
}

std::optional<brief::Promise> promiseFromPayload(const QJsonObject &o)
{
    const QJsonValue text = o.value(QStringLiteral("text"));
    const std::optional<QDateTime> at = timeFrom(o.value(QStringLiteral("at")));
    if (!text.isString() || !at)
        return std::nullopt;
    brief::Promise p;
    if (const QUuid id(textFrom(o, "id")); !id.isNull())
        p.id = id;
    p.text = text.toString();
    p.at = *at;
    p.source = textFrom(o, "source");
    p.to = textFrom(o, "to");
    p.app = textFrom(o, "app");
    p.bundleID = textFrom(o, "bundleID");
    p.excerpt = textFrom(o, "excerpt");
    p.author = textFrom(o, "author");
    p.url = optionalText(o, "url");
    p.due = timeFrom(o.value(QStringLiteral("due")));
    p.clear = optionalText(o, "clear");
    p.reply = optionalText(o, "reply");
    const QString area = textFrom(o, "area");
    if (area == QLatin1String("work"))
        p.area = brief::PromiseArea::Work;
    else if (area == QLatin1String("life"))
        p.area = brief::PromiseArea::Life;
    else if (area == QLatin1String("trip"))
        p.area = brief::PromiseArea::Trip;
    const QString confidence = textFrom(o, "confidence");
    p.confidence = confidence == QLatin1String("low")      ? FindingConfidence::Low
                   : confidence == QLatin1String("medium") ? FindingConfidence::Medium
                                                           : FindingConfidence::High;
    return p;
}

} // namespace mivel::promises
