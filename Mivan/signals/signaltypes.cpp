#include "signals/signaltypes.h"

namespace mivel {

std::optional<Confidence> confidenceFromRaw(int raw)
{
    switch (raw) {
    case 0:
        return Confidence::Low;
    case 1:
        return Confidence::Medium;
    case 2:
        return Confidence::High;
    default:
        return std::nullopt;
    }
}

QString notRightTitle(NotRight reason, SignalKind kind)
{
    if (reason == NotRight::DontCare)
        return QStringLiteral("Don't show things like this");
    switch (kind) {
    case SignalKind::Trip:
        switch (reason) {
        case NotRight::WrongPerson:
            return QStringLiteral("Not my trip");
        case NotRight::NotReal:
            return QStringLiteral("Not a real booking");
        default:
            return QStringLiteral("Cancelled");
        }
    case SignalKind::Health:
        switch (reason) {
        case NotRight::WrongPerson:
            return QStringLiteral("Something else explains it");
        case NotRight::NotReal:
            return QStringLiteral("Doesn't match my life");
        default:
            return QStringLiteral("I already knew");
        }
    default:
        switch (reason) {
        case NotRight::WrongPerson:
            return QStringLiteral("Someone else said it");
        case NotRight::NotReal:
            return QStringLiteral("Not a promise");
        default:
            return QStringLiteral("Already done");
        }
    }
}

QString Maybe::id() const
{
    return rawValue(kind) + QLatin1Char(':') + key;
}

namespace json {

Result<Confidence> Codec<Confidence>::decode(const QJsonValue &v, const Options &)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d == 0)
            return Confidence::Low;
        if (d == 1)
            return Confidence::Medium;
        if (d == 2)
            return Confidence::High;
    }
    return std::unexpected(QStringLiteral("expected 0, 1 or 2"));
}

} // namespace json

} // namespace mivel
