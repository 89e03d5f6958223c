#include "app/jsontext.h"

#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mivel {
namespace {

class Writer
{
public:
    bool value(const QJsonValue &v)
    {
        switch (v.type()) {
        case QJsonValue::Null:
            m_out += QLatin1String("null");
            return true;
        case QJsonValue::Bool:
            m_out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
            return true;
        case QJsonValue::Double:
            return number(v.toDouble());
        case QJsonValue::String:
            return string(v.toString());
        case QJsonValue::Array:
            return array(v.toArray());
        case QJsonValue::Object:
            return object(v.toObject());
        case QJsonValue::Undefined:
            break;
        }
        m_error = QStringLiteral("a value with no JSON form");
        return false;
    }

    [[nodiscard]] QString text() && { return std::move(m_out); }
    [[nodiscard]] const QString &error() const { return m_error; }

private:
    bool number(double d)
    {
        if (!std::isfinite(d)) {
            m_error = QStringLiteral("a number that is not finite");
            return false;
        }
        char buffer[32];
        std::to_chars_result written;
        // Whole numbers are written without a fraction or exponent while they are exact.
        if (std::trunc(d) == d && std::fabs(d) < 1e16)
            written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(d));
        else
            written = std::to_chars(buffer, buffer + sizeof buffer, d);
        m_out += QLatin1String(buffer, written.ptr - buffer);
        return true;
    }

    bool string(const QString &s)
    {
        // Unpaired surrogates have no UTF-8 form.
        for (qsizetype i = 0; i < s.size(); ++i) {
            const QChar c = s[i];
            if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            if (c.isSurrogate()) {
                m_error = QStringLiteral("a text that is not valid Unicode");
                return false;
            }
        }
        m_out += u'"';
        for (const QChar c : s) {
            const char16_t u = c.unicode();
            switch (u) {
            case u'"': m_out += QLatin1String("\\\""); break;
            case u'\\': m_out += QLatin1String("\\\\"); break;
            case u'\b': m_out += QLatin1String("\\b"); break;
            case u'\f': m_out += QLatin1String("\\f"); break;
            case u'\n': m_out += QLatin1String("\\n"); break;
            case u'\r': m_out += QLatin1String("\\r"); break;
            case u'\t': m_out += QLatin1String("\\t"); break;
            default:
                if (u < 0x20)
                    m_out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
                else
                    m_out += c;
            }
        }
        m_out += u'"';
        return true;
    }

    bool array(const QJsonArray &a)
    {
        m_out += u'[';
        bool first = true;
        for (const QJsonValue &element : a) {
            if (!first)
                m_out += u',';
            first = false;
            if (!value(element))
                return false;
        }
        m_out += u']';
        return true;
    }

    bool object(const QJsonObject &o)
    {
        // QJsonObject keeps its keys in UTF-16 order, which differs from code-point order only
        // when a key holds characters beyond the basic plane.
        QStringList keys = o.keys();
        const bool astral = std::any_of(keys.cbegin(), keys.cend(), [](const QString &k) {
            return std::any_of(k.cbegin(), k.cend(), [](QChar c) { return c.isSurrogate(); });
        });
        if (astral)
            std::sort(keys.begin(), keys.end(),
                      [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
        m_out += u'{';
        bool first = true;
        for (const QString &key : std::as_const(keys)) {
            if (!first)
                m_out += u',';
            first = false;
            if (!string(key)) {
                m_error += QStringLiteral(" (a key)");
                return false;
            }
            m_out += u':';
            if (!value(o.value(key))) {
                m_error += QStringLiteral(" (at \"%1\")").arg(key);
                return false;
            }
        }
        m_out += u'}';
        return true;
    }

    QString m_out;
    QString m_error;
};

} // namespace

std::expected<QString, QString> jsonText(const QJsonValue &value)
{
    Writer writer;
    if (!writer.value(value))
        return std::unexpected(writer.error());
    return std::move(writer).text();
}

} // namespace mivel
