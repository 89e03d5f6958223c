#include "mail/gmail/gmailparts.h"
#include "mail/gmail/gmailtext.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

namespace mivel::gmail {

namespace {

QString typeOf(const Part &part)
{
    return part.mimeType.value_or(QString()).toLower();
}

QString disposition(const Part &part)
{
    return part.header(QStringLiteral("Content-Disposition")).value_or(QString()).toLower();
}

void collect(const QSet<QString> &extensions, const QSet<QString> &types, qint64 limit, const Part &part,
             QList<Part> &out, int depth)
{
    if (depth > 64)
        return;
    if (isFile(part)) {
        const auto size = part.body ? part.body->size : std::nullopt;
        const bool fits = size ? *size <= limit : limit >= 0;
        const QString name = part.filename.value_or(QString());
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
        if (fits && (extensions.contains(extension) || types.contains(typeOf(part))))
            out.push_back(part);
    }
    for (const Part &child : part.parts)
        collect(extensions, types, limit, child, out, depth + 1);
}

} // namespace

bool isAttachment(const Part &part)
{
    return !part.filename.value_or(QString()).isEmpty() || disposition(part).startsWith(u"attachment");
}

bool isFile(const Part &part)
{
    const QString type = typeOf(part);
    if (type.startsWith(u"multipart/") || !part.parts.isEmpty())
        return false;
    if ((type == u"text/plain" || type == u"text/html") && !isAttachment(part))
        return false;
    if (type.startsWith(u"image/") && !disposition(part).startsWith(u"attachment")) {
        if (part.header(QStringLiteral("Content-ID")) || disposition(part).startsWith(u"inline"))
            return false;
    }
    return part.body && (part.body->data || part.body->attachmentId);
}

QList<Part> fileParts(const QSet<QString> &extensions, const QSet<QString> &mimeTypes, qint64 limit, const Part &part)
{
    QList<Part> out;
    collect(extensions, mimeTypes, limit, part, out, 0);
    return out;
}

QSet<QString> normalisedKinds(const QStringList &kinds)
{
    QSet<QString> out;
    for (QString kind : kinds) {
        kind = kind.toLower();
        while (!kind.isEmpty() && (kind.front() == u'.' || kind.front() == u' '))
            kind.remove(0, 1);
        while (!kind.isEmpty() && (kind.back() == u'.' || kind.back() == u' '))
            kind.chop(1);
        if (!kind.isEmpty())
            out.insert(kind);
    }
    return out;
}

QSet<QString> mimeTypes(const QSet<QString> &kinds)
{
    static const QHash<QString, QStringList> fixed{
        {QStringLiteral("pdf"), {QStringLiteral("application/pdf"), QStringLiteral("application/x-pdf")}},
        {QStringLiteral("csv"), {QStringLiteral("text/csv"), QStringLiteral("application/csv"), QStringLiteral("text/comma-separated-values")}},
        {QStringLiteral("xls"), {QStringLiteral("application/vnd.ms-excel")}},
        {QStringLiteral("xlsx"), {QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")}},
        {QStringLiteral("txt"), {QStringLiteral("text/plain")}},
    };
    QSet<QString> out;
    const QMimeDatabase database;
    for (const QString &kind : kinds) {
        if (fixed.contains(kind)) {
            for (const QString &type : fixed.value(kind))
                out.insert(type);
            continue;
        }
        const QMimeType type = database.mimeTypeForFile(QStringLiteral("x.") + kind, QMimeDatabase::MatchExtension);
        if (type.isValid() && !type.isDefault())
            out.insert(type.name().toLower());
    }
    return out;
}

QString safeFileName(const QString &name, const QString &mimeType)
{
    QString cleaned;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            cleaned.push_back(u'_');
        else
            cleaned.push_back(c);
    }
    cleaned = cleaned.trimmed();
    while (!cleaned.isEmpty() && (cleaned.front() == u'.' || cleaned.front() == u'_' || cleaned.front() == u' '
                                  || cleaned.front() == u'-'))
        cleaned.remove(0, 1);
    if (cleaned.size() > 200) {
        const qsizetype dot = cleaned.lastIndexOf(u'.');
        const QString extension = dot > 0 && cleaned.size() - dot <= 16 ? cleaned.mid(dot) : QString();
        cleaned = cleaned.left(200 - extension.size()) + extension;
    }
    if (!cleaned.isEmpty())
        return cleaned;
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType.toLower());
    const QString extension = type.isValid() && !type.preferredSuffix().isEmpty() ? type.preferredSuffix() : QStringLiteral("bin");
    return QStringLiteral("attachment.") + extension;
}

QString fileName(const Part &part)
{
    return safeFileName(decodeWords(part.filename.value_or(QString())), part.mimeType.value_or(QString()));
}

QString sniffedType(const QByteArray &bytes, const QString &claimed)
{
    const QString fallback = claimed.isEmpty() ? QStringLiteral("application/octet-stream") : claimed;
    const QMimeDatabase database;
    const QMimeType seen = database.mimeTypeForData(bytes);
    if (!seen.isValid() || seen.isDefault() || seen.name() == u"text/plain")
        return fallback;
    const QMimeType said = database.mimeTypeForName(claimed.toLower());
    if (said.isValid() && (said == seen || said.inherits(seen.name()) || seen.inherits(said.name())))
        return fallback;
    return seen.name();
}

ThreadMessage threadMessage(const QString &account, const Message &message)
{
    const MailHeader header = mailHeader(account, message);
    ThreadMessage m;
    m.id = qualifiedID(account, message.id);
    m.from = header.sender;
    m.subject = header.subject;
    m.messageID = header.messageID;
    m.sent = message.labelIds.contains(QStringLiteral("SENT"));
    m.date = header.received;
    if (message.payload && message.payload->headers)
        for (const Header &h : *message.payload->headers)
            if (h.name.toLower() == u"list-unsubscribe" || h.name.toLower() == u"list-id")
                m.mailingList = true;
    return m;
}

QString inboxQuery(int days)
{
    return QStringLiteral("in:inbox newer_than:%1d -category:promotions -category:social -category:updates "
                          "-category:forums -from:me")
        .arg(days);
}

std::optional<QString> charsetOf(const Part &part)
{
    const auto type = part.header(QStringLiteral("Content-Type"));
    if (!type)
        return std::nullopt;
    const QStringList pieces = type->split(u';', Qt::SkipEmptyParts);
    if (pieces.size() < 2)
        return std::nullopt;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf(u'=');
        if (equals <= 0 || equals == pieces[i].size() - 1)
            continue;
        QString key = pieces[i].left(equals);
        while (!key.isEmpty() && (key.front() == u' ' || key.front() == u'\t'))
            key.remove(0, 1);
        while (!key.isEmpty() && (key.back() == u' ' || key.back() == u'\t'))
            key.chop(1);
        if (key.toLower() != u"charset")
            continue;
        QString value = pieces[i].mid(equals + 1);
        while (!value.isEmpty() && QStringLiteral("\"' \t").contains(value.front()))
            value.remove(0, 1);
        while (!value.isEmpty() && QStringLiteral("\"' \t").contains(value.back()))
            value.chop(1);
        return value;
    }
    return std::nullopt;
}

namespace {

bool bears(const Part &part, const char *type, int depth)
{
    if (isAttachment(part) || depth > 64)
        return false;
    if (typeOf(part) == QLatin1String(type))
        return true;
    return std::any_of(part.parts.begin(), part.parts.end(), [&](const Part &child) { return bears(child, type, depth + 1); });
}

QString textOf(const Part &part, int depth)
{
    if (isAttachment(part) || depth > 64)
        return {};
    const QString type = typeOf(part);
    if (type == u"text/plain" || type == u"text/html") {
        std::optional<QByteArray> bytes;
        if (part.body && part.body->data)
            bytes = base64URLDecoded(*part.body->data);
        const QString decoded = bytes ? decodeBodyText(*bytes, charsetOf(part)) : QString();
        return type == u"text/plain" ? tidyPlainText(decoded, false) : htmlToText(decoded);
    }
    if (type == u"multipart/alternative") {
        QString plain;
        for (const Part &child : part.parts) {
            if (bears(child, "text/plain", depth + 1)) {
                plain = textOf(child, depth + 1);
                break;
            }
        }
        if (characterCount(plain) >= 160)
            return plain;
        const Part *html = nullptr;
        for (auto it = part.parts.rbegin(); it != part.parts.rend() && !html; ++it)
            if (bears(*it, "text/html", depth + 1) && !bears(*it, "text/plain", depth + 1))
                html = &*it;
        for (auto it = part.parts.rbegin(); it != part.parts.rend() && !html; ++it)
            if (bears(*it, "text/html", depth + 1))
                html = &*it;
        return pickBodyText(plain, html ? textOf(*html, depth + 1) : QString());
    }
    QStringList texts;
    for (const Part &child : part.parts) {
        const QString text = textOf(child, depth + 1);
        if (!text.isEmpty())
            texts.push_back(text);
    }
    return texts.join(QStringLiteral("\n\n"));
}

} // namespace

QString pickBodyText(const QString &plain, const QString &html)
{
    const qsizetype p = characterCount(plain);
    const qsizetype h = characterCount(html);
    if (p == 0)
        return html;
    if (p >= 160)
        return plain;
    if (p < 100)
        return h > 400 ? html : plain;
    return h > 4 * p ? html : plain;
}

QString partText(const Part &part)
{
    return textOf(part, 0);
}

} // namespace mivel::gmail
