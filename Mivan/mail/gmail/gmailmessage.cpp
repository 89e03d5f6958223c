#include <gmime/gmime.h>

#include "mail/gmail/gmailmessage.h"
#include "mail/gmail/gmailtext.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <mutex>

namespace mivel::gmail {

namespace {

void initialiseGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

Failure decodingFailure(const QString &what)
{
    return {Failure::Kind::Decoding, QStringLiteral("Gmail's answer could not be read (%1).").arg(what), 0};
}

// A member that may be absent or null; present with another type is a failure.
struct Reader {
    QString failure;

    std::optional<QString> text(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            failure = QString::fromLatin1(key);
            return std::nullopt;
        }
        return v.toString();
    }
    QString required(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isString()) {
            failure = QString::fromLatin1(key);
            return {};
        }
        return v.toString();
    }
    std::optional<QJsonArray> array(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isArray()) {
            failure = QString::fromLatin1(key);
            return std::nullopt;
        }
        return v.toArray();
    }
    std::optional<QJsonObject> object(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isObject()) {
            failure = QString::fromLatin1(key);
            return std::nullopt;
        }
        return v.toObject();
    }
    QJsonObject element(const QJsonValue &v, const char *list)
    {
        if (!v.isObject())
            failure = QString::fromLatin1(list);
        return v.toObject();
    }

    Part part(const QJsonObject &o, int depth)
    {
        Part p;
        if (depth > 64) { // a tree deeper than any mail: refuse rather than recurse on
            failure = QStringLiteral("parts");
            return p;
        }
        p.mimeType = text(o, "mimeType");
        p.filename = text(o, "filename");
        if (auto headers = array(o, "headers")) {
            QList<Header> list;
            for (const QJsonValue &h : *headers) {
                const QJsonObject ho = element(h, "headers");
                list.push_back({required(ho, "name"), required(ho, "value")});
            }
            p.headers = list;
        }
        if (auto body = object(o, "body")) {
            Body b;
            const QJsonValue size = body->value(u"size");
            // A whole number of bytes: a negative, fractional or out-of-range size is refused as
            // a size of the wrong type is (converting 5e41 to qint64 is undefined).
            const double n = size.toDouble();
            if (size.isDouble() && n >= 0 && n < 9.0e18 && n == std::floor(n))
                b.size = qint64(n);
            else if (!size.isUndefined() && !size.isNull())
                failure = QStringLiteral("size");
            b.data = text(*body, "data");
            b.attachmentId = text(*body, "attachmentId");
            p.body = b;
        }
        if (auto parts = array(o, "parts"))
            for (const QJsonValue &child : *parts)
                p.parts.push_back(part(element(child, "parts"), depth + 1));
        return p;
    }
};

Result<QJsonObject> objectOf(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::unexpected(decodingFailure(QStringLiteral("not a JSON object")));
    return document.object();
}

QString stripped(QString text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == u'<' || c == u'>' || c == u'"'
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        out.push_back(c);
    }
    return out.simplified();
}

} // namespace

std::optional<QString> Part::header(const QString &name) const
{
    if (!headers)
        return std::nullopt;
    for (const Header &h : *headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    return std::nullopt;
}

namespace {

Message messageOf(Reader &r, const QJsonObject *object)
{
    Message m;
    m.id = r.required(*object, "id");
    if (auto labels = r.array(*object, "labelIds"))
        for (const QJsonValue &l : *labels)
            m.labelIds.push_back(l.toString());
    m.internalDate = r.text(*object, "internalDate");
    if (auto payload = r.object(*object, "payload"))
        m.payload = r.part(*payload, 0);
    return m;
}

} // namespace

Result<Message> decodeMessage(const QByteArray &bytes)
{
    auto object = objectOf(bytes);
    if (!object)
        return std::unexpected(object.error());
    Reader r;
    Message m = messageOf(r, &*object);
    if (!r.failure.isEmpty())
        return std::unexpected(decodingFailure(r.failure));
    return m;
}

Result<QList<Message>> decodeThreadPage(const QByteArray &bytes)
{
    auto object = objectOf(bytes);
    if (!object)
        return std::unexpected(object.error());
    Reader r;
    QList<Message> messages;
    if (auto list = r.array(*object, "messages")) {
        for (const QJsonValue &v : *list) {
            const QJsonObject o = r.element(v, "messages");
            messages.push_back(messageOf(r, &o));
        }
    }
    if (!r.failure.isEmpty())
        return std::unexpected(decodingFailure(r.failure));
    return messages;
}

Result<ListPage> decodeListPage(const QByteArray &bytes)
{
    auto object = objectOf(bytes);
    if (!object)
        return std::unexpected(object.error());
    Reader r;
    ListPage page;
    if (auto messages = r.array(*object, "messages")) {
        for (const QJsonValue &v : *messages) {
            const QJsonObject o = r.element(v, "messages");
            page.messages.push_back({r.required(o, "id"), r.text(o, "threadId")});
        }
    }
    page.nextPageToken = r.text(*object, "nextPageToken");
    if (!r.failure.isEmpty())
        return std::unexpected(decodingFailure(r.failure));
    return page;
}

Result<Profile> decodeProfile(const QByteArray &bytes)
{
    auto object = objectOf(bytes);
    if (!object)
        return std::unexpected(object.error());
    Reader r;
    Profile profile{r.text(*object, "emailAddress"), r.text(*object, "historyId")};
    if (!r.failure.isEmpty())
        return std::unexpected(decodingFailure(r.failure));
    return profile;
}

Result<QString> decodeAttachmentData(const QByteArray &bytes)
{
    auto object = objectOf(bytes);
    if (!object)
        return std::unexpected(object.error());
    Reader r;
    const auto data = r.text(*object, "data");
    if (!r.failure.isEmpty())
        return std::unexpected(decodingFailure(r.failure));
    return data.value_or(QString());
}

QString headerValue(const QString &name, const QList<Header> &headers)
{
    for (const Header &h : headers)
        if (h.name.compare(name, Qt::CaseInsensitive) == 0)
            return h.value;
    return {};
}

std::optional<QDateTime> parseMailDate(const QString &text)
{
    QString t = text;
    while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
        t.remove(0, 1);
    while (!t.isEmpty() && (t.back() == u' ' || t.back() == u'\t'))
        t.chop(1);
    const qsizetype comment = t.indexOf(QStringLiteral(" ("));
    if (comment >= 0)
        t = t.left(comment);
    if (t.isEmpty())
        return std::nullopt;
    // The day, month and year decide: a weekday name that doesn't match them goes, and the names
    // may be written in any case ("tue, 14 nov 2023"), as careless senders write them.
    static const QStringList weekdays{QStringLiteral("mon"), QStringLiteral("tue"), QStringLiteral("wed"),
                                      QStringLiteral("thu"), QStringLiteral("fri"), QStringLiteral("sat"),
                                      QStringLiteral("sun")};
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    if (t.size() > 4 && t.at(3) == u',' && weekdays.contains(t.left(3).toLower())) {
        t.remove(0, 4);
        while (!t.isEmpty() && (t.front() == u' ' || t.front() == u'\t'))
            t.remove(0, 1);
    }
    {
        qsizetype at = 0;
        while (at < t.size() && t.at(at).isDigit() && t.at(at).unicode() < 128)
            ++at;
        qsizetype month = at;
        while (month < t.size() && (t.at(month) == u' ' || t.at(month) == u'\t'))
            ++month;
        if (at > 0 && month > at && month + 3 <= t.size()
            && (month + 3 == t.size() || t.at(month + 3) == u' ' || t.at(month + 3) == u'\t')) {
            for (const QString &name : months)
                if (QStringView(t).mid(month, 3).compare(name, Qt::CaseInsensitive) == 0)
                    t.replace(month, 3, name);
        }
    }
    // RFC 5322 dates, with or without weekday and seconds, numeric zones and the obsolete zone
    // names (GMT, UT, EST...).
    QDateTime parsed = QDateTime::fromString(t, Qt::RFC2822Date);
    if (!parsed.isValid()) {
        // A zone written as a name: those of RFC 5322 and the usual European ones.
        static const QHash<QString, QString> zones{
            {"UT", "+0000"},  {"UTC", "+0000"}, {"GMT", "+0000"}, {"Z", "+0000"},   {"EST", "-0500"},
            {"EDT", "-0400"}, {"CST", "-0600"}, {"CDT", "-0500"}, {"MST", "-0700"}, {"MDT", "-0600"},
            {"PST", "-0800"}, {"PDT", "-0700"}, {"CET", "+0100"}, {"CEST", "+0200"}, {"WET", "+0000"},
            {"WEST", "+0100"}, {"EET", "+0200"}, {"EEST", "+0300"}};
        const qsizetype blank = t.lastIndexOf(u' ');
        const QString zone = blank < 0 ? QString() : t.mid(blank + 1).toUpper();
        if (zones.contains(zone))
            parsed = QDateTime::fromString(t.left(blank + 1) + zones.value(zone), Qt::RFC2822Date);
    }
    if (!parsed.isValid())
        return std::nullopt;
    return parsed;
}

QString cleanMessageID(const QString &value)
{
    QString t = value.trimmed();
    if (t.size() >= 2 && t.startsWith(u'<') && t.endsWith(u'>'))
        t = t.mid(1, t.size() - 2);
    return t.trimmed();
}

QString decodeHeaderWords(const QString &value)
{
    initialiseGMime();
    const QByteArray raw = value.toUtf8();
    char *decoded = g_mime_utils_header_decode_text(nullptr, raw.constData());
    if (!decoded)
        return value;
    QString text = QString::fromUtf8(decoded);
    g_free(decoded);
    return text;
}

namespace {

// The first mailbox of a raw address list: (decoded name, address).
std::optional<std::pair<QString, QString>> firstMailbox(const QString &rawFrom)
{
    initialiseGMime();
    const QByteArray raw = rawFrom.toUtf8();
    InternetAddressList *list = internet_address_list_parse(nullptr, raw.constData());
    if (!list)
        return std::nullopt;
    std::optional<std::pair<QString, QString>> found;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count && !found; ++i) {
        InternetAddress *address = internet_address_list_get_address(list, i);
        if (!INTERNET_ADDRESS_IS_MAILBOX(address))
            continue;
        const char *addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        const char *name = internet_address_get_name(address);
        if (addr && *addr)
            found = std::pair{QString::fromUtf8(name ? name : ""), QString::fromUtf8(addr)};
    }
    g_object_unref(list);
    return found;
}

} // namespace

QString senderOf(const QString &rawFrom)
{
    const auto mailbox = firstMailbox(rawFrom);
    if (!mailbox)
        return stripped(decodeHeaderWords(rawFrom));
    const QString address = stripped(mailbox->second).remove(u' ');
    const QString name = stripped(mailbox->first);
    if (name.isEmpty() || name.compare(address, Qt::CaseInsensitive) == 0)
        return address;
    return name + QStringLiteral(" <") + address + u'>';
}

MailHeader mailHeader(const QString &account, const Message &message)
{
    const QList<Header> headers =
        message.payload && message.payload->headers ? *message.payload->headers : QList<Header>();
    MailHeader header;
    header.ref = MailHeader::Gmail{qualifiedID(account, message.id)};
    std::optional<QDateTime> received;
    if (message.internalDate && !message.internalDate->isEmpty() && !message.internalDate->front().isSpace()) {
        bool ok = false;
        const double ms = QLocale::c().toDouble(*message.internalDate, &ok);
        if (ok && std::isfinite(ms) && std::abs(ms) < 1e15)
            received = QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
    }
    if (!received)
        received = parseMailDate(headerValue(QStringLiteral("Date"), headers));
    header.received = received.value_or(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    header.messageID = cleanMessageID(headerValue(QStringLiteral("Message-ID"), headers));
    header.subject = decodeWords(headerValue(QStringLiteral("Subject"), headers));
    header.sender = senderOf(headerValue(QStringLiteral("From"), headers));
    return header;
}

} // namespace mivel::gmail
