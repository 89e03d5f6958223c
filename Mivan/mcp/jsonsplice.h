#pragma once

// Changing one member of a JSON object nested in another program's settings file without
// rewriting the rest of it: every other byte stays as the program (or the user) wrote it, so
// 64-bit numbers, key order, comments-free layout and escapes survive. Parsing a file into
// QJsonDocument and writing it back would turn large integers into doubles and reorder keys.

#include <QByteArray>

#include <optional>

namespace mivel::jsonsplice {

// `text` must be a valid JSON document whose top level is an object. Sets (`value` given, the
// JSON text of the new value) or removes (none) the member `name` of the object member
// `parent` of the top-level object. A missing `parent`, or one that isn't an object, becomes an
// object holding just the member (also when removing: an empty object). Where a key occurs
// twice, the last occurrence is the one changed. None when `text` isn't such a document.
[[nodiscard]] std::optional<QByteArray> setMember(const QByteArray &text, const QByteArray &parent,
                                                  const QByteArray &name, const std::optional<QByteArray> &value);

} // namespace mivel::jsonsplice
