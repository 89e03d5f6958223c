#include "mail/mailsources.h"

#include <fcntl.h>
// glib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")

#include <functional>
#include <memory>
#include <mutex>

namespace mivel::mailsources {

namespace {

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

constexpr qsizetype kLongestExtension = 16;

const QSet<QString> kImageKinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("heic")};

// Calls `visit` for every leaf part in source order, forwarded mails included. `visit` returns
// false to stop.
bool walk(GMimeObject *object, const std::function<bool(GMimePart *)> &visit, int depth = 0)
{
    if (!object || depth > 32)
        return true;
    if (GMIME_IS_MULTIPART(object)) {
        GMimeMultipart *multipart = GMIME_MULTIPART(object);
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            if (!walk(g_mime_multipart_get_part(multipart, i), visit, depth + 1))
                return false;
        }
        return true;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return inner ? walk(g_mime_message_get_mime_part(inner), visit, depth + 1) : true;
    }
    if (GMIME_IS_PART(object))
        return visit(GMIME_PART(object));
    return true;
}

QString mimeTypeOf(GMimeObject *object)
{
    GMimeContentType *type = g_mime_object_get_content_type(object);
    if (!type)
        return QString();
    char *text = g_mime_content_type_get_mime_type(type);
    QString result = text ? QString::fromUtf8(text).toLower() : QString();
    g_free(text);
    return result;
}

QByteArray decoded(GMimePart *part)
{
    GMimeDataWrapper *wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return QByteArray();
    Owned<GMimeStream> memory(g_mime_stream_mem_new());
    if (g_mime_data_wrapper_write_to_stream(wrapper, memory.get()) < 0)
        return QByteArray();
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
    return bytes ? QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len)) : QByteArray();
}

QList<Attachment> collect(GMimeMessage *message, const QSet<QString> &wanted, int maximum)
{
    QList<Attachment> found;
    if (!message || wanted.isEmpty() || maximum <= 0)
        return found;
    walk(g_mime_message_get_mime_part(message), [&](GMimePart *part) {
        GMimeObject *object = GMIME_OBJECT(part);
        const char *rawName = g_mime_part_get_filename(part);
        const QString name = safeName(rawName ? QString::fromUtf8(rawName) : QString());
        const QString ext = extension(name);
        QString kind = kindOfType(mimeTypeOf(object));
        if (!wanted.contains(ext) && !wanted.contains(kind))
            return true;
        if (wanted.contains(ext))
            kind = ext;
        const bool image = kImageKinds.contains(kind);
        if (image) {
            GMimeContentDisposition *disposition = g_mime_object_get_content_disposition(object);
            const char *how = disposition ? g_mime_content_disposition_get_disposition(disposition) : nullptr;
            if (how && g_ascii_strcasecmp(how, "inline") == 0)
                return true;
            if (g_mime_object_get_content_id(object))
                return true;
        }
        QByteArray data = decoded(part);
        if (data.isEmpty())
            return true;
        if (image && data.size() < kImageMinimum)
            return true;
        if (kind == QLatin1String("pdf") && !data.startsWith("%PDF"))
            return true;
        QString fileName = name;
        if (fileName.isEmpty())
            fileName = QStringLiteral("attachment.") + kind;
        else if (ext.isEmpty())
            fileName += u'.' + kind;
        found << Attachment{fileName, std::move(data)};
        return found.size() < maximum;
    });
    return found;
}

Owned<GMimeMessage> parseStream(GMimeStream *stream)
{
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream));
    return Owned<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

Owned<GMimeMessage> parseFile(const QString &path)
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
    return parseStream(stream.get());
}

const QString kUnreadable = QStringLiteral("That mail's file can't be read.");

} // namespace

const QSet<QString> &readerKinds()
{
    static const QSet<QString> kinds = {QStringLiteral("pdf"), QStringLiteral("csv"),  QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("heic"),
                                        QStringLiteral("pkpass")};
    return kinds;
}

QString extension(const QString &name)
{
    const qsizetype slash = name.lastIndexOf(u'/');
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot < slash || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1).toLower();
}

QString kindOfType(const QString &mimeType)
{
    const QString type = mimeType.toLower();
    if (type.contains(QLatin1String("application/pdf")))
        return QStringLiteral("pdf");
    if (type.contains(QLatin1String("text/csv")) || type.contains(QLatin1String("application/csv")))
        return QStringLiteral("csv");
    if (type.contains(QLatin1String("image/jpeg")))
        return QStringLiteral("jpg");
    if (type.contains(QLatin1String("image/png")))
        return QStringLiteral("png");
    if (type.contains(QLatin1String("image/heic")))
        return QStringLiteral("heic");
    if (type.contains(QLatin1String("application/vnd.apple.pkpass")))
        return QStringLiteral("pkpass");
    return QString();
}

QString safeName(const QString &name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            result += u'_';
        else
            result += c;
    }
    result = result.trimmed();
    while (result.startsWith(u'.'))
        result.remove(0, 1);
    if (result.size() > 200) {
        // A long name keeps its extension, when it is one (a short word after the last dot): a
        // "dot" far into the name cut before the name itself would leave a hidden ".name".
        const qsizetype ext = extension(result).size();
        result = ext > 0 && ext <= kLongestExtension ? result.left(200 - ext - 1) + result.right(ext + 1) : result.left(200);
    }
    return result;
}

std::optional<Attachment> wantedAttachment(const QString &name, const QString &mimeType, const QByteArray &data,
                                           const QSet<QString> &wanted)
{
    const QString clean = safeName(name);
    if (wanted.contains(extension(clean)))
        return Attachment{clean, data};
    QString kind;
    if (mimeType.contains(QLatin1String("pdf")) || data.left(1024).contains("%PDF"))
        kind = QStringLiteral("pdf");
    else if (mimeType.contains(QLatin1String("csv")))
        kind = QStringLiteral("csv");
    else if (mimeType.contains(QLatin1String("jpeg")))
        kind = QStringLiteral("jpg");
    else if (mimeType.contains(QLatin1String("png")))
        kind = QStringLiteral("png");
    else if (mimeType.contains(QLatin1String("heic")))
        kind = QStringLiteral("heic");
    else if (mimeType.contains(QLatin1String("pkpass")))
        kind = QStringLiteral("pkpass");
    if (kind.isEmpty() || !wanted.contains(kind))
        return std::nullopt;
    return Attachment{(clean.isEmpty() ? QStringLiteral("attachment") : clean) + u'.' + kind, data};
}

QList<Attachment> attachmentsInSource(const QByteArray &source, const QSet<QString> &wanted, int maximum)
{
    initialise();
    // The stream reads the caller's bytes in place (no copy; the parser never writes), and parts
    // refer to ranges of it, so only decoded attachments take memory of their own.
    GByteArray *bytes = g_byte_array_new_take(reinterpret_cast<guint8 *>(const_cast<char *>(source.constData())),
                                              gsize(source.size()));
    QList<Attachment> found;
    {
        Owned<GMimeStream> stream(g_mime_stream_mem_new_with_byte_array(bytes));
        g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
        Owned<GMimeMessage> message = parseStream(stream.get());
        found = collect(message.get(), wanted, maximum);
    }
    g_byte_array_free(bytes, FALSE); // the bytes stay the caller's
    return found;
}

std::expected<QList<Attachment>, QString> attachmentsInFile(const QString &path, const QSet<QString> &wanted,
                                                            int maximum)
{
    Owned<GMimeMessage> message = parseFile(path);
    if (!message)
        return std::unexpected(kUnreadable);
    return collect(message.get(), wanted, maximum);
}

std::expected<QStringList, QString> attachmentNames(const QString &path)
{
    Owned<GMimeMessage> message = parseFile(path);
    if (!message)
        return std::unexpected(kUnreadable);
    QStringList names;
    walk(g_mime_message_get_mime_part(message.get()), [&](GMimePart *part) {
        if (const char *name = g_mime_part_get_filename(part))
            names << safeName(QString::fromUtf8(name));
        return true;
    });
    return names;
}

} // namespace mivel::mailsources
