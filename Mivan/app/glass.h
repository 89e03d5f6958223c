#pragma once

#include <QColor>

#include <optional>

namespace mivel {

class SettingsStore;

// The translucent material behind panels. The view draws it as a blurred backdrop; `tint` is
// laid over the clear kind.
struct GlassMaterial {
    enum class Kind { Regular, Clear };
    Kind kind = Kind::Clear;
    std::optional<QColor> tint;

    friend bool operator==(const GlassMaterial &, const GlassMaterial &) = default;
};

// Which appearance the glass is drawn for.
enum class Appearance { Light, Dark };

// "glassStyle" = "regular" picks the regular material; anything else (or nothing) picks clear
// glass tinted black at 0.66 for dark or white at 0.72 for light.
[[nodiscard]] GlassMaterial preferredGlass(Appearance appearance, SettingsStore &settings);
[[nodiscard]] GlassMaterial preferredGlass(Appearance appearance);

} // namespace mivel
