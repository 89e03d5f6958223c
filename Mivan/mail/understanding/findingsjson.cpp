#include "mail/understanding/findingsjson.h"

namespace mivel::findings {

std::optional<QList<MailSense::Reading>> decodeFindings(const QByteArray &text)
{
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->isArray())
        return std::nullopt;
    const QJsonArray array = parsed->toArray();
    QList<MailSense::Reading> readings;
    readings.reserve(array.size());
    const json::Options options;
    for (const QJsonValue &item : array) {
        auto reading = OnePass<MailSense::Reading>::decode(item, options);
        if (!reading)
            return std::nullopt;
        readings.push_back(std::move(*reading));
    }
    return readings;
}

} // namespace mivel::findings
