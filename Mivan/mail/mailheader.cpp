#include "mail/mailheader.h"

#include <QSet>

#include <algorithm>

namespace mivel {

QString MailHeader::id() const
{
    if (const Gmail *gmail = std::get_if<Gmail>(&ref))
        return QStringLiteral("gmail:") + gmail->id;
    const Local &l = std::get<Local>(ref);
    return QStringLiteral("local:%1:%2").arg(l.box).arg(l.id);
}

QString MailHeader::messageKey() const
{
    const auto trimmed = [](QChar c) { return c == u'<' || c == u'>' || c == u' ' || c == u'\t'; };
    qsizetype from = 0;
    qsizetype to = messageID.size();
    while (from < to && trimmed(messageID.at(from)))
        ++from;
    while (to > from && trimmed(messageID.at(to - 1)))
        --to;
    const QString key = messageID.mid(from, to - from).toLower();
    return key.isEmpty() ? id() : key;
}

QList<MailHeader> MailHeader::deduplicated(const QList<MailHeader> &headers)
{
    QList<MailHeader> kept;
    QSet<QString> seen;
    for (const MailHeader &header : headers) {
        const QString key = header.messageKey();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << header;
    }
    return kept;
}

QList<MailHeader> MailHeader::newestFirst(QList<MailHeader> headers)
{
    std::stable_sort(headers.begin(), headers.end(),
                     [](const MailHeader &a, const MailHeader &b) { return a.received > b.received; });
    return headers;
}

namespace json {

Result<QJsonValue> Codec<MailHeader>::encode(const MailHeader &header, const Options &options)
{
    QJsonObject object;
    if (const MailHeader::Gmail *gmail = std::get_if<MailHeader::Gmail>(&header.ref)) {
        object.insert(QStringLiteral("gmail"), gmail->id);
    } else {
        const MailHeader::Local &local = std::get<MailHeader::Local>(header.ref);
        object.insert(QStringLiteral("local"), local.id);
        object.insert(QStringLiteral("box"), local.box);
    }
    object.insert(QStringLiteral("messageID"), header.messageID);
    object.insert(QStringLiteral("subject"), header.subject);
    object.insert(QStringLiteral("sender"), header.sender);
    Result<QJsonValue> received = Codec<QDateTime>::encode(header.received, options);
    if (!received)
        return std::unexpected(received.error());
    object.insert(QStringLiteral("received"), *received);
    return QJsonValue(object);
}

Result<MailHeader> Codec<MailHeader>::decode(const QJsonValue &value, const Options &options)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("a mail header must be an object"));
    const QJsonObject object = value.toObject();
    MailHeader header;
    const QJsonValue gmail = object.value(QStringLiteral("gmail"));
    if (!gmail.isUndefined() && !gmail.isNull()) {
        if (!gmail.isString())
            return std::unexpected(QStringLiteral("\"gmail\" must be a string"));
        header.ref = MailHeader::Gmail{gmail.toString()};
    } else {
        Result<qint64> id = Codec<qint64>::decode(object.value(QStringLiteral("local")), options);
        Result<qint64> box = Codec<qint64>::decode(object.value(QStringLiteral("box")), options);
        if (!id || !box)
            return std::unexpected(QStringLiteral("a mail header needs \"gmail\", or \"local\" and \"box\" as integers"));
        header.ref = MailHeader::Local{*id, *box};
    }
    for (const auto &[key, member] : {std::pair{"messageID", &MailHeader::messageID},
                                      std::pair{"subject", &MailHeader::subject},
                                      std::pair{"sender", &MailHeader::sender}}) {
        const QJsonValue text = object.value(QLatin1String(key));
        if (text.isUndefined() || text.isNull())
            continue;
        if (!text.isString())
            return std::unexpected(QStringLiteral("\"%1\" must be a string").arg(QLatin1String(key)));
        header.*member = text.toString();
    }
    const QJsonValue received = object.value(QStringLiteral("received"));
    if (received.isUndefined())
        return std::unexpected(QStringLiteral("a mail header needs \"received\""));
    Result<QDateTime> when = Codec<QDateTime>::decode(received, options);
    if (!when)
        return std::unexpected(when.error());
    header.received = *when;
    return header;
}

} // namespace json

} // namespace mivel
