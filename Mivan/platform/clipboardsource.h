#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace mivel {

// The desktop's clipboard as a history keeper reads it: a count that moves on every change
// (read cheaply, without the contents), the types the owner offers and its plain text.
class ClipboardSource
{
public:
    virtual ~ClipboardSource() = default;

    [[nodiscard]] virtual qint64 changeCount() const = 0;
    // The types offered ("text/plain", "x-kde-passwordManagerHint", ...).
    [[nodiscard]] virtual QStringList formats() const = 0;
    // The plain text; none when the clipboard holds none.
    [[nodiscard]] virtual std::optional<QString> text() const = 0;
};

} // namespace mivel
