// fuzz-sources: mail/gmail/gmailkeys.cpp mail/gmail/gmailtext.cpp app/graphemes.cpp
// fuzz-packages: Qt6Core Qt6Concurrent libxml-2.0 icu-uc
// fuzz-options: -max_len=8192
//
// libFuzzer target for what Google sends back when a sign-in or a call fails: the protobuf
// (base64url) in the sign-in page's authError parameter, that page's address, and the JSON
// error body of an API answer. The first byte picks which. Fields read from the protobuf are
// never longer than the bytes they came from.
#include "mail/gmail/gmailkeys.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    switch (data[0] % 3) {
    case 0: {
        const QString value = QString::fromLatin1(bytes);
        const auto [code, description] = mivel::gmail::authErrorFields(value);
        const auto decoded = mivel::gmail::base64URLDecoded(value);
        if ((!code.isEmpty() || !description.isEmpty()) && !decoded)
            std::abort();
        if (decoded && code.size() + description.size() > decoded->size())
            std::abort();
        break;
    }
    case 1: {
        const QUrl page(QString::fromUtf8(bytes));
        if (const auto problem = mivel::gmail::signInProblem(page, QStringLiteral("accounts.google.com")))
            if (problem->isEmpty())
                std::abort();
        break;
    }
    default: {
        const auto [reason, message] = mivel::gmail::googleError(bytes);
        (void)mivel::gmail::apiProblem(400 + (bytes.size() % 200), reason, message);
        break;
    }
    }
    return 0;
}
