#include "agent/tools/toolarguments.h"

#include <QJsonArray>
#include <QJsonValue>

#include <charconv>
#include <cmath>
#include <string>

namespace mivel {

std::optional<QString> stringArg(const QString &key, const ToolArguments &arguments)
{
    const QJsonValue value = arguments.value(key);
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<bool> boolArg(const QString &key, const ToolArguments &arguments)
{
    const QJsonValue value = arguments.value(key);
    if (value.isBool())
        return value.toBool();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().toLower();
    return text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("1");
}

QStringList stringListArg(const QString &key, const ToolArguments &arguments)
{
    const QJsonValue value = arguments.value(key);
    if (value.isArray()) {
        QStringList texts;
        for (const QJsonValue &element : value.toArray())
            if (element.isString())
                texts << element.toString();
        return texts;
    }
    if (auto text = stringArg(key, arguments))
        return {*text};
    return {};
}

std::optional<double> parseDecimal(QStringView text)
{
    // The grammar is checked by hand: the standard parsers also take "inf", "nan", hex floats
    // or a locale's decimal comma, none of which a tool argument may be.
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto digitAt = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype intStart = i;
    while (digitAt(i))
        ++i;
    const qsizetype intDigits = i - intStart;
    qsizetype fracDigits = 0;
    qsizetype firstNonZero = -1; // position of the first significant digit, to tell underflow from overflow
    qsizetype pointAt = i;
    if (i < n && text[i] == u'.') {
        pointAt = i;
        ++i;
        const qsizetype fracStart = i;
        while (digitAt(i))
            ++i;
        fracDigits = i - fracStart;
    }
    if (intDigits == 0 && fracDigits == 0)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        if (!digitAt(i))
            return std::nullopt;
        while (digitAt(i)) {
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ++i;
        }
        if (negative)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    for (qsizetype k = 0; k < n; ++k)
        ascii.push_back(char(text[k].unicode()));
    // std::from_chars takes no leading "+".
    const char *begin = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    double value = 0;
    const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), value);
    if (error == std::errc() && end == ascii.data() + ascii.size() && std::isfinite(value))
        return value;
    if (error != std::errc::result_out_of_range)
        return std::nullopt;

    // Out of range: far too small is zero (as any decimal reader rounds it), far too large has
    // no finite value.
    for (qsizetype k = intStart; k < n && firstNonZero < 0; ++k) {
        if (text[k] >= u'1' && text[k] <= u'9')
            firstNonZero = k;
        else if (text[k] != u'0' && text[k] != u'.')
            break;
    }
    if (firstNonZero < 0)
        return 0.0;
    // The decimal exponent of the first significant digit.
    const long long magnitude = (firstNonZero < pointAt ? (pointAt - firstNonZero - 1) : -(firstNonZero - pointAt))
                                + exponent;
    if (magnitude < 0)
        return text.startsWith(u'-') ? -0.0 : 0.0;
    return std::nullopt;
}

std::optional<double> numberArg(const QString &key, const ToolArguments &arguments)
{
    const QJsonValue value = arguments.value(key);
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return std::nullopt;
        return number;
    }
    if (value.isString())
        return parseDecimal(value.toString());
    return std::nullopt;
}

std::optional<qint64> truncatedWhole(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(whole);
}


} // namespace mivel

namespace mivel {

std::optional<qint64> wholeNumberArg(const QString &key, const ToolArguments &arguments, qint64 lowest,
                                     qint64 highest)
{
    const std::optional<double> value = numberArg(key, arguments);
    if (!value)
        return std::nullopt;
    const double cut = std::trunc(*value);
    if (cut <= double(lowest))
        return lowest;
    if (cut >= double(highest))
        return highest;
    return qint64(cut);
}

} // namespace mivel
