#include "mail/mailtext.h"

#include <QFile>
#include <QTextDocumentFragment>
#include <QTimeZone>

#include <fcntl.h>
// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <mutex>

namespace mivel::mailtext {

namespace {

const QString kUnreadable = QStringLiteral("That mail's file can't be read.");

struct Unref {
    void operator()(gpointer p) const
    {
        if (p)
            g_object_unref(p);
    }
};
template<class T>
using Owned = std::unique_ptr<T, Unref>;

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// The first text part of `object` whose type is text/<subtype>, not an attachment.
GMimeTextPart *textPart(GMimeObject *object, const char *subtype)
{
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            if (GMimeTextPart *found = textPart(g_mime_multipart_get_part(multipart, i), subtype))
                return found;
        }
        return nullptr;
    }
    if (GMIME_IS_MESSAGE_PART(object)) // a forwarded mail is read as part of this one
        return textPart(g_mime_message_get_mime_part(g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))),
                        subtype);
    if (!GMIME_IS_TEXT_PART(object))
        return nullptr;
    GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
    if (disposition && g_mime_content_disposition_is_attachment(disposition))
        return nullptr;
    GMimeContentType *type = g_mime_object_get_content_type(object);
    return type && g_mime_content_type_is_type(type, "text", subtype) ? GMIME_TEXT_PART(object) : nullptr;
}

QString partText(GMimeTextPart *part)
{
    char *text = g_mime_text_part_get_text(part);
    QString result = text ? QString::fromUtf8(text) : QString();
    g_free(text);
    return result;
}

Owned<GMimeMessage> parse(const QString &path)
{
    initialise();
    const QByteArray local = path.toLocal8Bit();
    GError *error = nullptr;
    Owned<GMimeStream> stream(g_mime_stream_fs_open(local.constData(), O_RDONLY, 0, &error));
    if (!stream) {
        if (error)
            g_error_free(error);
        return nullptr;
    }
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return Owned<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

} // namespace

std::expected<Envelope, QString> envelope(const QString &path)
{
    Owned<GMimeMessage> message = parse(path);
    if (!message)
        return std::unexpected(kUnreadable);
    Envelope envelope;
    const char *subject = g_mime_message_get_subject(message.get());
    envelope.subject = subject ? QString::fromUtf8(subject) : QString();
    if (InternetAddressList *from = g_mime_message_get_from(message.get())) {
        char *text = internet_address_list_to_string(from, nullptr, FALSE);
        envelope.sender = text ? QString::fromUtf8(text) : QString();
        g_free(text);
    }
    if (GDateTime *date = g_mime_message_get_date(message.get()))
        envelope.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(date), QTimeZone::utc());
    return envelope;
}

std::expected<QString, QString> content(const QString &path)
{
    Owned<GMimeMessage> message = parse(path);
    if (!message)
        return std::unexpected(kUnreadable);
    GMimeObject *body = g_mime_message_get_mime_part(message.get());
    if (!body)
        return QString();
    if (GMimeTextPart *plain = textPart(body, "plain"))
        return partText(plain);
    if (GMimeTextPart *html = textPart(body, "html"))
        return QTextDocumentFragment::fromHtml(partText(html)).toPlainText();
    return QString();
}

std::expected<QString, QString> headers(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(kUnreadable);
    // Header blocks are small; a file without an empty line is all header, up to 1 MiB.
    QByteArray block;
    while (!file.atEnd() && block.size() < 1024 * 1024) {
        const QByteArray line = file.readLine(64 * 1024);
        if (line == "\n" || line == "\r\n")
            break;
        block += line;
    }
    while (block.endsWith('\n') || block.endsWith('\r'))
        block.chop(1);
    return QString::fromUtf8(block);
}

std::expected<QString, QString> source(const QString &path, qsizetype limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(kUnreadable);
    // A UTF-8 character is at most four bytes: read no more than the limit can use.
    const QByteArray bytes = file.read(std::min<qint64>(file.size(), qint64(limit) * 4));
    QString text = QString::fromUtf8(bytes);
    if (text.size() > limit) {
        qsizetype cut = limit;
        if (cut > 0 && text.at(cut - 1).isHighSurrogate())
            --cut;
        text.truncate(cut);
    }
    return text;
}

} // namespace mivel::mailtext
