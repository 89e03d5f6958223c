// fuzz-sources: mail/gmail/gmailtext.cpp mail/gmail/gmailkeys.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libxml-2.0 icu-uc
// fuzz-options: -max_len=65536
//
// libFuzzer target for reading a mail's text: RFC 2047 encoded words in headers, body bytes in
// the charset the mail declares, and HTML bodies turned into text. The first byte picks what is
// read. Encoded words never come out longer than they went in (decoding shrinks), a body's text
// is never longer than its bytes, and the same HTML always reads the same (it is read in pieces
// side by side when long).
#include "mail/gmail/gmailtext.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0: {
        const QString header = QString::fromUtf8(bytes);
        const QString decoded = mivel::gmail::decodeWords(header);
        if (!header.contains(QStringLiteral("=?")) && decoded != header.trimmed())
            std::abort();
        if (decoded.size() > header.size())
            std::abort();
        (void)mivel::gmail::leadingCharacters(decoded, mivel::gmail::characterCount(decoded) / 2);
        break;
    }
    case 1: {
        // "charset\n" then the body.
        const qsizetype line = bytes.indexOf('\n');
        const std::optional<QString> charset =
            line < 0 ? std::nullopt : std::optional(QString::fromLatin1(bytes.left(line)));
        const QByteArray body = line < 0 ? bytes : bytes.mid(line + 1);
        const QString text = mivel::gmail::decodeBodyText(body, charset);
        if (text.size() > body.size())
            std::abort();
        const QString tidy = mivel::gmail::tidyPlainText(text, true);
        if (tidy.size() > text.size())
            std::abort();
        break;
    }
    default: {
        const QString html = QString::fromUtf8(bytes);
        const QString text = mivel::gmail::htmlToText(html);
        if (text != mivel::gmail::htmlToText(html))
            std::abort();
        break;
    }
    }
    return 0;
}
