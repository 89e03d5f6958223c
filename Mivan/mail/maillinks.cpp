#include "mail/maillinks.h"

#include "platform/mailclient.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace mivel {

namespace {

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

std::optional<QUrl> messageURL(const std::optional<QString> &messageID)
{
    if (!messageID)
        return std::nullopt;
    const QString trimmed = trimmedOf(*messageID, QStringLiteral("<> \t"));
    if (!trimmed.contains(u'@'))
        return std::nullopt;
    // Unreserved characters and "@" stay; everything else, as UTF-8 bytes, becomes %XX.
    const QByteArray encoded = trimmed.toUtf8().toPercentEncoding("@", QByteArray(), '%');
    const QUrl url(QStringLiteral("mid:") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl mailProgramLink(const std::optional<QString> &messageID)
{
    QUrl link(QStringLiteral("mivel://mail"));
    // Every character but the unreserved ones is percent-encoded, so none can end the value. The
    // header's text goes as it is: the "mid:" link made of it trims it the one way it always does.
    if (messageURL(messageID))
        link.setQuery(QStringLiteral("mid=") + QString::fromLatin1(QUrl::toPercentEncoding(*messageID)));
    return link;
}

std::optional<QString> mailProgramLinkMessage(const QUrl &link)
{
    if (link.scheme() != QLatin1String("mivel") || link.host() != QLatin1String("mail"))
        return std::nullopt;
    const QUrlQuery query(link);
    if (!query.hasQueryItem(QStringLiteral("mid")))
        return std::nullopt;
    // Decoded here as UTF-8 whole: Qt's own decoding turns the bytes of a noncharacter into
    // replacement characters, and the id would no longer be the header's.
    const QString encoded = query.queryItemValue(QStringLiteral("mid"), QUrl::FullyEncoded);
    const QString id = QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    if (!messageURL(id))
        return std::nullopt;
    return id;
}

std::optional<QUrl> gmailWebURL(const QString &reference, const GmailAddressOf &addressOf)
{
    static const QRegularExpression messageId(QStringLiteral(R"(^[A-Za-z0-9_-]{1,128}$)"));
    const qsizetype slash = reference.indexOf(u'/');
    const QString account = slash >= 0 ? reference.left(slash) : QStringLiteral("gmail");
    const QString id = slash >= 0 ? reference.mid(slash + 1) : reference;
    if (!messageId.match(id).hasMatch())
        return std::nullopt;
    const QString address = addressOf ? addressOf(account).trimmed() : QString();
    QString user;
    if (!address.isEmpty() && address.contains(u'@'))
        user = QString::fromLatin1(QUrl::toPercentEncoding(address, "@"));
    else if (account == QLatin1String("gmail"))
        user = QStringLiteral("0");
    else
        return std::nullopt;
    const QUrl url(QStringLiteral("https://mail.google.com/mail/u/%1/#all/%2").arg(user, id), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<MailOpened> openMessage(MailClient &client, std::optional<QString> messageID,
                                    std::optional<QString> gmailID, GmailAddressOf addressOf)
{
    if (gmailID) {
        const std::optional<QUrl> web = gmailWebURL(*gmailID, addressOf);
        if (web && client.openUrl(*web))
            co_return MailOpened::GmailWeb;
    }
    if (const std::optional<QUrl> link = messageURL(messageID)) {
        // xdg-open with no program for "mid:" would fail unseen: ask first.
        auto asking = client.handlerFor(QStringLiteral("mid"));
        const QString handler = co_await std::move(asking);
        if (!handler.isEmpty() && client.openUrl(*link))
            co_return MailOpened::MailClient;
    }
    auto starting = openMailApp(client);
    const bool started = co_await std::move(starting);
    co_return started ? MailOpened::MailApp : MailOpened::Nothing;
}

QCoro::Task<bool> openMailApp(MailClient &client)
{
    auto asking = client.handlerFor(QStringLiteral("mailto"));
    const QString handler = co_await std::move(asking);
    if (handler.isEmpty())
        co_return false;
    co_return client.launchApplication(handler);
}

} // namespace mivel
