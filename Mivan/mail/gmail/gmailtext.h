#pragma once

// Mail text made readable: body bytes in their declared charset (ICU converters that stop on
// error, falling back to UTF-8, Windows-1252 and Latin-1), plain text tidied, HTML turned into
// text with libxml2's HTML parser, and RFC 2047 encoded words in headers.

#include <QByteArray>
#include <QString>

#include <optional>

namespace mivel::gmail {

[[nodiscard]] QString decodeBodyText(const QByteArray &bytes, const std::optional<QString> &charset);
[[nodiscard]] QString tidyPlainText(const QString &text, bool collapse);
[[nodiscard]] QString htmlToText(const QString &html);
[[nodiscard]] QByteArray decodeQEncoding(const QString &text);
// Encoded words decoded (adjacent words of one charset joined before decoding), trimmed.
[[nodiscard]] QString decodeWords(const QString &text);
// The number of user-perceived characters.
[[nodiscard]] qsizetype characterCount(const QString &text);
// The first `count` user-perceived characters.
[[nodiscard]] QString leadingCharacters(const QString &text, qsizetype count);

} // namespace mivel::gmail
