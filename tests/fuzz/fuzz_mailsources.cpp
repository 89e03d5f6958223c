// fuzz-sources: mail/mailsources.cpp
// fuzz-packages: Qt6Core gmime-3.0
// fuzz-options: -max_len=131072
//
// libFuzzer target for the attachments of a local mail's raw source (GMime's parse of any
// bytes: boundaries, transfer encodings, RFC 2231 and RFC 2047 names, forwarded mails) and for
// an attachment a mail service names. The first byte picks the most attachments taken (0..7).
// Whatever the bytes, no more than that come back; every name is non-empty, safe as the last
// piece of a file name (no "/" or "\", no control characters, no leading dot); a file named as a
// PDF starts with "%PDF", one named as an image is at least the least image size; a service's
// attachment kept ends in a wanted kind.
#include "mail/mailsources.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace mivel::mailsources;

void checkName(const QString &name)
{
    if (name.isEmpty() || name.front() == u'.')
        std::abort();
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int maximum = data[0] % 8;
    const QByteArray source(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QSet<QString> &wanted = readerKinds();
    const QList<Attachment> found = attachmentsInSource(source, wanted, maximum);
    if (found.size() > maximum)
        std::abort();
    for (const Attachment &a : found) {
        checkName(a.name);
        const QString kind = extension(a.name);
        if (a.data.isEmpty())
            std::abort();
        if (kind == QLatin1String("pdf") && !a.data.startsWith("%PDF"))
            std::abort();
        if ((kind == QLatin1String("jpg") || kind == QLatin1String("jpeg") || kind == QLatin1String("png")
             || kind == QLatin1String("heic"))
            && a.data.size() < kImageMinimum)
            std::abort();
    }
    // The same bytes as a service's attachment: its name is the first line, its type the second.
    const qsizetype first = source.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : source.indexOf('\n', first + 1);
    if (second > 0) {
        const QString name = QString::fromUtf8(source.left(first));
        const QString type = QString::fromUtf8(source.mid(first + 1, second - first - 1));
        if (const std::optional<Attachment> kept = wantedAttachment(name, type, source.mid(second + 1), wanted))
        {
            checkName(kept->name);
            if (!wanted.contains(extension(kept->name)))
                std::abort();
        }
    }
    return 0;
}
