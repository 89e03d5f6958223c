#pragma once

// Readers of tool arguments. Models don't always keep to the schema they were given, so each
// reader takes one key and gives a clean value or none, forgiving the usual slips: a number
// sent as text, one text where a list was expected, "yes" for true, stray spaces. None of them
// fails; a missing key always gives none.

#include "agent/tools/tooltypes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// A text, trimmed of white space and line breaks at both ends; an empty result, or a value
// that is not a text, gives none.
[[nodiscard]] std::optional<QString> stringArg(const QString &key, const ToolArguments &arguments);

// A Boolean as it is; a text lower-cased (not trimmed) is true for "true", "yes" and "1" and
// false for any other text; other types give none.
[[nodiscard]] std::optional<bool> boolArg(const QString &key, const ToolArguments &arguments);

// A list: its texts in order, untouched (not trimmed, empty texts kept), other elements
// skipped. Not a list: stringArg's text as a one-element list, or an empty list.
[[nodiscard]] QStringList stringListArg(const QString &key, const ToolArguments &arguments);

// A finite number; a text that is, as a whole, a decimal number (optional sign, digits,
// optional fraction and exponent). Spaces, units, "inf", "nan" and numbers too large to hold
// give none.
[[nodiscard]] std::optional<double> numberArg(const QString &key, const ToolArguments &arguments);

// numberArg's rule for a text alone.
[[nodiscard]] std::optional<double> parseDecimal(QStringView text);

// `value` truncated toward zero to a whole number; none when it is not finite or the whole
// number doesn't fit 64 bits: for a model's number scaled first (megabytes to bytes), where
// wholeNumberArg's clamp would change its meaning.
[[nodiscard]] std::optional<qint64> truncatedWhole(double value);

} // namespace mivel

namespace mivel {

// Why `arguments` don't fit the tool's `schema`, in words the model can act on, or none when
// they do: the first value, in order of the schema's properties (lists' elements and objects'
// properties too), whose JSON type the schema doesn't take. It forgives what the readers above
// forgive (a number or "yes" written as text, one text for a list of texts); a null value and
// keys the schema doesn't name count as not given. `tool` names the tool in the message.
[[nodiscard]] std::optional<QString> argumentTypeError(const QString &tool, const QJsonObject &schema,
                                                       const ToolArguments &arguments);

// numberArg cut toward zero to a whole number and then held within [lowest, highest]; none
// when numberArg gives none. The one way tools turn a model's number into an integer, so no
// out-of-range value ever reaches a cast.
[[nodiscard]] std::optional<qint64> wholeNumberArg(const QString &key, const ToolArguments &arguments,
                                                   qint64 lowest, qint64 highest);

} // namespace mivel
