// fuzz-sources: mail/senderauth.cpp mail/senderdomain.cpp mail/mailheader.cpp
// fuzz-packages: Qt6Core libpsl
// fuzz-libs: -lQCoro6Core
// fuzz-options: -max_len=32768
//
// libFuzzer target for the Authentication-Results fields of a mail's header block, text the
// sender's and the receiving servers wrote. The first line is the sender, the rest the header
// block. A verdict is only ever the sender's own registrable domain, never one a field names,
// and nothing is verified when no server is trusted; the collected values are one line each.
#include "mail/senderauth.h"
#include "mail/senderdomain.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype end = input.indexOf(QLatin1Char('\n'));
    const QString sender = end < 0 ? input : input.left(end);
    const QString header = end < 0 ? QString() : input.mid(end + 1);

    for (const QString &value : mivel::authenticationResults(header))
        if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
            std::abort();

    const QStringList trusted{QStringLiteral("mx.google.com"), QStringLiteral("mx.example.net")};
    if (const std::optional<QString> verified = mivel::verifiedDomain(header, sender, trusted)) {
        if (verified->isEmpty() || *verified != mivel::senderDomain(sender).toLower())
            std::abort();
        if (!mivel::sameSenderDomain(verified, sender))
            std::abort();
    }
    if (mivel::verifiedDomain(header, sender, {}))
        std::abort();
    if (const std::optional<QString> tag = mivel::resultTag(QStringLiteral("header.d"), header.toLower()))
        if (tag->isEmpty() || tag->contains(QLatin1Char('@')))
            std::abort();
    return 0;
}
