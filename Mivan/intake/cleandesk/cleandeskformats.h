#pragma once

// What the clean desk reads of other programs' files: the "Software" text a screenshot tool
// leaves in a PNG picture, and GNOME Shell's record of when each app was last seen.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace mivel {

// The value of the "Software" text of a PNG picture (tEXt or uncompressed iTXt before the
// picture data), when it has one.
[[nodiscard]] std::optional<QString> pngSoftware(const QByteArray &head);

// GNOME Shell's "application_state": the last-seen time of each app by desktop-file id
// (without ".desktop"), from its `last-seen` attributes (seconds since 1970).
[[nodiscard]] QHash<QString, QDateTime> applicationLastSeen(const QByteArray &xml);

} // namespace mivel
