#include "mail/senderauth.h"

#include "mail/localmail.h"
#include "mail/senderdomain.h"

#include <QRegularExpression>

namespace mivel {

namespace {

constexpr qsizetype kHeaderLimit = 20000;

// The authserv-id of one field value: its first word before the first ";" (a version number may
// follow it), lower-cased.
QString authServId(const QString &value)
{
    const QString head = value.section(u';', 0, 0).trimmed();
    return head.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0).toLower();
}

QString trimmedOf(const QString &text, const QString &characters)
{
    qsizetype start = 0, end = text.size();
    while (start < end && characters.contains(text.at(start)))
        ++start;
    while (end > start && characters.contains(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

QStringList authenticationResults(const QString &headerText)
{
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\r|\\n"));
    static const QLatin1String field("authentication-results:");
    QStringList values;
    bool inside = false;
    for (const QString &line : headerText.split(lineEnd)) {
        if (line.trimmed().isEmpty())
            break;
        if (line.at(0).isSpace()) {
            if (inside && !values.isEmpty())
                values.last() += u' ' + line.trimmed();
            continue;
        }
        inside = line.toLower().startsWith(field);
        if (inside)
            values.append(line.mid(field.size()).trimmed());
    }
    return values;
}

std::optional<QString> resultTag(const QString &name, const QString &methodResult)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QString prefix = name + u'=';
    for (const QString &piece : methodResult.split(space, Qt::SkipEmptyParts)) {
        if (!piece.startsWith(prefix))
            continue;
        const QString value = trimmedOf(piece.mid(prefix.size()), QStringLiteral("\"()"));
        const QStringList parts = value.split(u'@', Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return std::nullopt;
        return parts.last();
    }
    return std::nullopt;
}

bool sameSenderDomain(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b || a->isEmpty() || b->isEmpty())
        return false;
    return senderDomain(*a) == senderDomain(*b);
}

std::optional<QString> verifiedDomain(const QString &headerText, const QString &sender,
                                      const QStringList &trustedServers)
{
    const QString from = senderDomain(sender).toLower();
    if (from.isEmpty())
        return std::nullopt;
    QStringList trusted;
    for (const QString &server : trustedServers)
        if (!server.trimmed().isEmpty())
            trusted.append(server.trimmed().toLower());
    if (trusted.isEmpty())
        return std::nullopt;

    // Only the topmost field counts: the receiving server adds its own on top. Any field below it
    // was already in the message when it arrived, whatever server it names.
    const QStringList fields = authenticationResults(headerText);
    if (fields.isEmpty() || !trusted.contains(authServId(fields.first())))
        return std::nullopt;
    bool verified = false;
    QStringList pieces = fields.first().split(u';', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    pieces.removeFirst();
    for (QString result : std::as_const(pieces)) {
        result = result.toLower().trimmed();
        if (result.startsWith(QLatin1String("dmarc=fail")))
            return std::nullopt;
        std::optional<QString> domain;
        if (result.startsWith(QLatin1String("dmarc=pass"))) {
            domain = resultTag(QStringLiteral("header.from"), result);
        } else if (result.startsWith(QLatin1String("dkim=pass"))) {
            domain = resultTag(QStringLiteral("header.d"), result);
            if (!domain)
                domain = resultTag(QStringLiteral("header.i"), result);
        }
        if (domain && senderDomain(*domain) == from)
            verified = true;
    }
    if (verified)
        return from;
    return std::nullopt;
}

QStringList gmailAuthServers()
{
    return {QStringLiteral("mx.google.com")};
}

QCoro::Task<std::optional<QString>> verifiedSenderDomain(MailHeader header, SenderCheckSources sources)
{
    if (sources.testRun || !sources.trustedServers)
        co_return std::nullopt;
    const QStringList trusted = sources.trustedServers(header);
    if (trusted.isEmpty())
        co_return std::nullopt;
    QString text;
    if (const auto *gmail = std::get_if<MailHeader::Gmail>(&header.ref)) {
        if (!sources.gmailResults || gmail->id.isEmpty())
            co_return std::nullopt;
        const QString reference = gmail->id;
        auto asked = sources.gmailResults(reference);
        const std::optional<QString> lines = co_await std::move(asked);
        if (!lines)
            co_return std::nullopt;
        text = *lines;
    } else {
        const MailHeader::Local *local = header.local();
        // Files and calendar events read as mail carry no message: never ask the store for them.
        if (!sources.local || !local || local->id <= 0)
            co_return std::nullopt;
        QList<MailHeader> wanted{header};
        auto reading = sources.local->bodies(wanted, false, true);
        const QHash<QString, QString> blocks = co_await std::move(reading);
        const auto found = blocks.constFind(header.id());
        if (found == blocks.constEnd())
            co_return std::nullopt;
        text = found->left(kHeaderLimit);
    }
    co_return verifiedDomain(text, header.sender, trusted);
}

} // namespace mivel
