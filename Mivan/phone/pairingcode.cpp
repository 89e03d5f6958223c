#include "phone/pairingcode.h"

#include "app/crypto.h"
#include "app/hashing.h"
#include "phone/linklabels.h"

#include <limits>

namespace mivel::phone::pairing {

namespace {

bool inAlphabet(QChar c)
{
    for (int i = 0; i < kAlphabetSize; ++i)
        if (c.unicode() == kAlphabet[i])
            return true;
    return false;
}

} // namespace

RandomSource systemRandom()
{
    return [](qsizetype n) { return crypto::randomBytes(n); };
}

std::optional<quint64> uniformBelow(quint64 bound, const RandomSource &random)
{
    if (bound == 0 || !random)
        return std::nullopt;
    // 2^64 mod bound draws at the top are thrown away: the draws up to `last` fall evenly on
    // every value below `bound`.
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    const quint64 last = kMax - (kMax % bound + 1) % bound;
    for (int attempt = 0; attempt < 1024; ++attempt) {
        const std::optional<QByteArray> bytes = random(8);
        if (!bytes || bytes->size() != 8)
            return std::nullopt;
        quint64 draw = 0;
        for (const char b : *bytes)
            draw = (draw << 8) | quint8(b);
        if (draw <= last)
            return draw % bound;
    }
    return std::nullopt; // a source that never gives a usable draw is a failed source
}

std::optional<QString> generate(const RandomSource &random)
{
    QString code;
    code.reserve(kCodeLength);
    for (int i = 0; i < kCodeLength; ++i) {
        const std::optional<quint64> index = uniformBelow(kAlphabetSize, random);
        if (!index)
            return std::nullopt;
        code.append(QChar(kAlphabet[*index]));
    }
    return code;
}

QString normalized(const QString &typed)
{
    const QString upper = typed.toUpper();
    QString out;
    out.reserve(upper.size());
    for (const QChar c : upper)
        if (inAlphabet(c))
            out.append(c);
    return out;
}

QByteArray key(const QString &code)
{
    QByteArray text(labels::kPairing.data(), qsizetype(labels::kPairing.size()));
    text.append(normalized(code).toUtf8());
    return sha256(text);
}

} // namespace mivel::phone::pairing
