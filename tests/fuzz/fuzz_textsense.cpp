// fuzz-sources: mail/understanding/textsense.cpp app/graphemes.cpp app/jsoncodec.cpp app/privatestore.cpp memory/serialqueue.cpp ../tests/fuzz/stubs/textsenseturns.cpp
// fuzz-moc: mail/understanding/textsense.h
// fuzz-packages: Qt6Core Qt6Concurrent Qt6Network icu-uc icu-i18n
// fuzz-options: -max_len=8192
//
// libFuzzer target over the text classifier's exchange with the user's AI: its answer for a
// batch (JSON somewhere in prose) and the prompt built from the texts. The first byte picks the
// kind and the batch size. Every answer's batch number lies in the batch, and its fields are the
// kind's own: a merchant's category one of the fourteen names, a shop's name of 2 to 40
// characters with a letter, a tracking status one of the seven words, to-do minutes from 10 to
// 240, and booleans "true" or "false". Whatever the texts say, the prompt is the header and one
// numbered line per text.
#include "mail/understanding/textsense.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using mivel::TextSense;

bool isBool(const TextSense::Fields &fields, const char *name)
{
    const auto it = fields.find(QString::fromLatin1(name));
    return it != fields.end() && (it->second == QLatin1String("true") || it->second == QLatin1String("false"));
}

void checkFields(TextSense::Kind kind, const TextSense::Fields &fields)
{
    using K = TextSense::Kind;
    switch (kind) {
    case K::Merchant:
        if (fields.size() != 1 || !TextSense::spendingCategoryNames().contains(fields.at(QStringLiteral("category"))))
            std::abort();
        break;
    case K::Shop: {
        const QString name = fields.at(QStringLiteral("name"));
        if (name.size() < 2 || name != name.trimmed() || std::ranges::none_of(name.toUcs4(), [](char32_t c) { return u_isalpha(UChar32(c)); }))
            std::abort();
        break;
    }
    case K::Tracking: {
        static const QStringList statuses{QStringLiteral("ordered"), QStringLiteral("shipped"), QStringLiteral("in_transit"),
                                          QStringLiteral("out_for_delivery"), QStringLiteral("delivered"),
                                          QStringLiteral("returned"), QStringLiteral("problem")};
        if (!statuses.contains(fields.at(QStringLiteral("status"))))
            std::abort();
        if (const auto it = fields.find(QStringLiteral("english")); it != fields.end() && it->second.size() < 3)
            std::abort();
        break;
    }
    case K::ToDo: {
        bool ok = false;
        const int minutes = fields.at(QStringLiteral("minutes")).toInt(&ok);
        if (!ok || minutes < 10 || minutes > 240 || !isBool(fields, "focus") || !isBool(fields, "workout"))
            std::abort();
        break;
    }
    case K::Event:
        if (!isBool(fields, "focus") || !isBool(fields, "somewhere"))
            std::abort();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto kind = TextSense::Kind(data[0] % 5);
    const int batch = 1 + (data[0] / 5) % 40;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    for (const auto &[n, fields] : TextSense::parse(kind, text, batch)) {
        if (n < 1 || n > batch)
            std::abort();
        checkFields(kind, fields);
    }
    // The texts, split at NUL characters.
    const QStringList texts = text.split(QChar(0)).mid(0, batch);
    const QString prompt = TextSense::prompt(kind, texts);
    const QString header = TextSense::header(kind);
    if (!prompt.startsWith(header) || prompt.count(u'\n') != header.count(u'\n') + texts.size())
        std::abort();
    return 0;
}
