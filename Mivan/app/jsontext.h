#pragma once

// The one JSON text writer (tool replies, the activity log's texts): compact (no added white space), object keys in
// ascending code-point order, "/" not escaped, non-ASCII written as it is. Equal results
// always give equal texts.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <expected>
#include <string>
#include <type_traits>

namespace mivel {

// The JSON text of `value`, or why it has none: a number that is not finite, a text that is
// not valid Unicode, or an undefined value. Never a stand-in such as "{}".
[[nodiscard]] std::expected<QString, QString> jsonText(const QJsonValue &value);

// Appends `text` as a JSON string (quotes, escapes for '"', '\\' and control characters, the rest
// as UTF-8) to `out`, a std::string or a QByteArray: the stores that write their own big files
// write their texts with it. Runs between escapes keep surrogate pairs whole; a lone surrogate is
// written as the escape of its code unit.
template<class Out>
void appendJsonString(Out &out, const QString &text)
{
    using Size = decltype(out.size());
    out.push_back('"');
    qsizetype plain = 0; // start of the run not written yet
    const auto flush = [&](qsizetype upTo) {
        if (upTo <= plain)
            return;
        const QStringView run = QStringView(text).mid(plain, upTo - plain);
        if constexpr (std::is_same_v<Out, std::string>) {
            // A std::string takes plain ASCII a character at a time more cheaply than a copy.
            bool ascii = true;
            for (QChar c : run)
                ascii = ascii && c.unicode() < 0x80;
            if (ascii) {
                for (QChar c : run)
                    out.push_back(char(c.unicode()));
                return;
            }
        }
        const QByteArray utf8 = run.toUtf8();
        out.append(utf8.constData(), Size(utf8.size()));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isSurrogate(u)) {
            // A pair stays in the run; a lone half can't be UTF-8 (toUtf8 would make it "?"), so
            // it is escaped: read back, it is the same text, and a second save writes the same bytes.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                ++i;
                continue;
            }
        } else if (u >= 0x20 && u != '"' && u != '\\') {
            continue;
        }
        flush(i);
        plain = i + 1;
        switch (u) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(u));
            out += escaped;
        }
        }
    }
    flush(text.size());
    out.push_back('"');
}

} // namespace mivel
