#include "agent/tools/toolarguments.h"

#include <QJsonArray>
#include <QJsonObject>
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

namespace {

// The types a schema takes: its "type", a name or a list of names; empty when it says none.
QStringList schemaTypes(const QJsonObject &schema)
{
    const QJsonValue type = schema.value(QStringLiteral("type"));
    if (type.isString())
        return {type.toString()};
    QStringList types;
    for (const QJsonValue &name : type.toArray())
        if (name.isString())
            types << name.toString();
    return types;
}

QString wantedText(const QString &type)
{
    if (type == QLatin1String("string"))
        return QStringLiteral("a text");
    if (type == QLatin1String("number"))
        return QStringLiteral("a number");
    if (type == QLatin1String("integer"))
        return QStringLiteral("a whole number");
    if (type == QLatin1String("boolean"))
        return QStringLiteral("true or false");
    if (type == QLatin1String("array"))
        return QStringLiteral("a list");
    if (type == QLatin1String("object"))
        return QStringLiteral("an object");
    return type;
}

QString givenText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return QStringLiteral("the number %1").arg(value.toDouble());
    case QJsonValue::String:
        return QStringLiteral("the text \"%1\"").arg(value.toString().left(40));
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    default:
        return QStringLiteral("nothing");
    }
}

bool booleanText(const QString &text)
{
    static const QStringList words{QStringLiteral("true"), QStringLiteral("false"), QStringLiteral("yes"),
                                   QStringLiteral("no"),   QStringLiteral("1"),     QStringLiteral("0")};
    return words.contains(text.trimmed().toLower());
}

struct Misfit {
    QString where;
    QString wanted;
    QString given;
};

std::optional<Misfit> misfit(const QString &where, const QJsonValue &value, const QJsonObject &schema);

// Whether `value` is of `type` as the readers take it; a misfit inside it (a list's element, an
// object's property) is reported through `inner`.
bool fitsType(const QString &where, const QJsonValue &value, const QString &type, const QJsonObject &schema,
              std::optional<Misfit> &inner)
{
    if (type == QLatin1String("string"))
        return value.isString();
    if (type == QLatin1String("number") || type == QLatin1String("integer"))
        return value.isDouble() || (value.isString() && parseDecimal(value.toString().trimmed()));
    if (type == QLatin1String("boolean"))
        return value.isBool() || (value.isString() && booleanText(value.toString()));
    if (type == QLatin1String("null"))
        return value.isNull();
    if (type == QLatin1String("array")) {
        const QJsonObject items = schema.value(QStringLiteral("items")).toObject();
        if (value.isString()) {
            const QStringList types = schemaTypes(items);
            return types.isEmpty() || types.contains(QStringLiteral("string"));
        }
        if (!value.isArray())
            return false;
        const QJsonArray elements = value.toArray();
        for (qsizetype i = 0; i < elements.size() && !inner; ++i)
            inner = misfit(QStringLiteral("%1[%2]").arg(where).arg(i), elements.at(i), items);
        return true;
    }
    if (type == QLatin1String("object")) {
        if (!value.isObject())
            return false;
        const QJsonObject properties = schema.value(QStringLiteral("properties")).toObject();
        const QJsonObject object = value.toObject();
        for (auto it = properties.begin(); it != properties.end() && !inner; ++it)
            inner = misfit(where.isEmpty() ? it.key() : where + u'.' + it.key(), object.value(it.key()),
                           it.value().toObject());
        return true;
    }
    return true; // a type this check doesn't know is left to the tool
}

std::optional<Misfit> misfit(const QString &where, const QJsonValue &value, const QJsonObject &schema)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QStringList types = schemaTypes(schema);
    if (types.isEmpty())
        return std::nullopt;
    for (const QString &type : types) {
        std::optional<Misfit> inner;
        if (fitsType(where, value, type, schema, inner))
            return inner;
    }
    QStringList wanted;
    for (const QString &type : types)
        if (type != QLatin1String("null"))
            wanted << wantedText(type);
    return Misfit{where, wanted.join(QStringLiteral(" or ")), givenText(value)};
}

} // namespace

std::optional<QString> argumentTypeError(const QString &tool, const QJsonObject &schema, const ToolArguments &arguments)
{
    QJsonObject top = schema;
    top.insert(QStringLiteral("type"), QStringLiteral("object"));
    const std::optional<Misfit> found = misfit(QString(), arguments, top);
    if (!found)
        return std::nullopt;
    return QStringLiteral("%1 wasn't run: \"%2\" must be %3, not %4. Call it again with %3 there.")
        .arg(tool, found->where, found->wanted, found->given);
}

} // namespace mivel
