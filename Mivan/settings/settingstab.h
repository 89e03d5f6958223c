#pragma once

// The tabs of the settings window, in toolbar order. The raw value is the case name, which
// "mivel://settings?tab=<raw>" names; any other text (another case, an empty value) is no tab.

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace mivel {

enum class SettingsTab {
    General,
    AI,
    Voice,
    Suggestions,
    Memory,
    Mail,
    Connections,
    Life,
    Home,
    Health,
    Phone,
    Backup,
};

namespace settingstab {

// Every tab, in toolbar order.
[[nodiscard]] QList<SettingsTab> all();
[[nodiscard]] QString rawValue(SettingsTab tab); // "general", "ai", ...
[[nodiscard]] QString title(SettingsTab tab);    // "General", "AI", ...
[[nodiscard]] QString symbol(SettingsTab tab);   // the kit's symbol name ("gearshape", ...)
// Exactly the raw values, case-sensitive.
[[nodiscard]] std::optional<SettingsTab> fromRaw(const QString &raw);
// The "tab" of a "mivel://settings" link: the first query item named exactly "tab"; none when
// it is missing, empty or names no tab.
[[nodiscard]] std::optional<SettingsTab> fromLink(const QUrl &url);

} // namespace settingstab
} // namespace mivel
