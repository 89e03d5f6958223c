#pragma once

// What counts as a distraction during a focus session: an app listed by its id, or a web page
// whose host is a listed domain or a subdomain of one. The built-in list names nine sites
// (video, short messages under both of their domains, photos, a social network, forums, short
// videos, films and a technology-news aggregator) and two apps.

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// The built-in list, in its order: the domains in lower case without a leading host label,
// then the app ids.
[[nodiscard]] const QStringList &defaultDistractions();

// True when `list` holds `appId` exactly, or when `url` parses as an address with a host that,
// lower-cased and without a leading "www.", equals an entry or ends with "." and an entry.
// Entries are compared as written.
[[nodiscard]] bool isDistraction(const QString &appId, const std::optional<QString> &url, const QStringList &list);

// The host of `url` as the address writes it (letter case and a leading "www." kept); none
// when the text isn't an address with a host (a file path).
[[nodiscard]] std::optional<QString> writtenHost(const QString &url);

} // namespace mivel
