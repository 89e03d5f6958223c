#pragma once

// The side chat's status line while a request runs: "Thinking…" for the first 20 seconds (and
// whenever the start of the run is unknown), then "Still working…", and from a minute on
// "Taking a while. You can keep using the page.".

#include <QDateTime>
#include <QString>

#include <optional>

namespace mivel {

[[nodiscard]] QString workingText(const std::optional<QDateTime> &since, const QDateTime &now);

} // namespace mivel
