// fuzz-sources: trips/visaanswer.cpp app/regions.cpp app/jsoncodec.cpp
// fuzz-packages: Qt6Core icu-uc icu-i18n
// fuzz-options: -max_len=8192
//
// libFuzzer target for the AI's entry-rules reply (text from a web turn) and for a stored
// answer of "visas.json". Reading never crashes; an answer read keeps only an https page with a
// host as its source, is unsure unless it has one, and written to the file's form reads back the
// same.
#include "app/jsoncodec.h"
#include "trips/visaanswer.h"

#include <QTimeZone>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace mivel;
    using namespace mivel::VisaCheck;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime checked(QDate(2026, 4, 10), QTime(0, 0), QTimeZone::utc());
    if (const auto answer = parseAnswer(QString::fromUtf8(input), checked)) {
        if (answer->source) {
            const QUrl url(*answer->source);
            if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
                std::abort();
        } else if (answer->need != Need::Unsure) {
            std::abort();
        }
        const auto bytes = json::encode(*answer);
        if (!bytes)
            std::abort();
        const auto back = json::decode<Answer>(*bytes);
        if (!back || *back != *answer)
            std::abort();
        Question question{QStringLiteral("DE"), QStringLiteral("US"), checked, 3, false};
        (void)headline(*answer, question);
    }
    // The same bytes as a stored answers file.
    if (const auto stored = json::decode<std::map<QString, Answer>>(input)) {
        const auto bytes = json::encode(*stored);
        if (!bytes)
            std::abort();
        const auto back = json::decode<std::map<QString, Answer>>(*bytes);
        if (!back || *back != *stored)
            std::abort();
    }
    return 0;
}
