#include "voice/contentrange.h"

#include <QByteArray>

namespace mivel {

namespace {

// A run of decimal digits, at most 18 of them (no overflow).
std::optional<qint64> number(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::optional<ContentRange> parseContentRange(QByteArrayView header)
{
    const QByteArray text = header.toByteArray().trimmed();
    const QByteArray unit = "bytes ";
    if (!text.startsWith(unit))
        return std::nullopt;
    const QByteArray rest = text.mid(unit.size()).trimmed();
    const qsizetype dash = rest.indexOf('-');
    const qsizetype slash = rest.indexOf('/');
    if (dash <= 0 || slash <= dash + 1)
        return std::nullopt;
    const auto first = number(QByteArrayView(rest).first(dash));
    const auto last = number(QByteArrayView(rest).sliced(dash + 1, slash - dash - 1));
    const auto total = number(QByteArrayView(rest).sliced(slash + 1));
    if (!first || !last || !total || *first > *last || *last >= *total)
        return std::nullopt;
    return ContentRange{*first, *last, *total};
}

} // namespace mivel
