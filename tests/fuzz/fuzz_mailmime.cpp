// fuzz-sources: mail/gmail/gmailmessage.cpp mail/gmail/gmailparts.cpp mail/gmail/gmailtext.cpp mail/gmail/gmailkeys.cpp mail/mailheader.cpp app/jsoncodec.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libxml-2.0 icu-uc gmime-3.0
// fuzz-options: -max_len=65536
//
// libFuzzer target for a Gmail message as the API sends it: the MIME part tree (types, names,
// headers, base64url bodies), read into the message's text, its files and its header. Every
// file name given is safe to create in a folder: no folders, "/" or "\", no control
// characters, no leading dot or blank, at most 200 characters.
#include "mail/gmail/gmailmessage.h"
#include "mail/gmail/gmailparts.h"

#include <cstdint>
#include <cstdlib>

namespace {

void checkName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name.front() == u'.' || name.front().isSpace())
        std::abort();
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            std::abort();
}

void walk(const mivel::gmail::Part &part, int depth)
{
    if (depth > 200)
        return;
    (void)mivel::gmail::charsetOf(part);
    if (mivel::gmail::isAttachment(part) || mivel::gmail::isFile(part))
        checkName(mivel::gmail::fileName(part));
    for (const auto &child : part.parts)
        walk(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel::gmail;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto message = decodeMessage(bytes);
    if (!message || !message->payload)
        return 0;
    const Part &payload = *message->payload;
    (void)partText(payload);
    walk(payload, 0);
    static const QSet<QString> kinds = normalisedKinds({QStringLiteral("pdf"), QStringLiteral(".ICS"), QStringLiteral("jpg")});
    for (const Part &file : fileParts(kinds, mimeTypes(kinds), 1 << 20, payload))
        checkName(fileName(file));
    const QList<Header> headers = payload.headers.value_or(QList<Header>());
    (void)decodeHeaderWords(headerValue(QStringLiteral("Subject"), headers));
    (void)parseMailDate(headerValue(QStringLiteral("Date"), headers));
    (void)senderOf(headerValue(QStringLiteral("From"), headers));
    (void)cleanMessageID(headerValue(QStringLiteral("Message-ID"), headers));
    (void)mailHeader(QStringLiteral("me@example.com"), *message);
    (void)threadMessage(QStringLiteral("me@example.com"), *message);
    return 0;
}
