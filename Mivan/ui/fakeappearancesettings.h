#pragma once

#include "ui/appearancesettings.h"

namespace mivel {

// Test double: the test sets the values and the change signals follow.
class FakeAppearanceSettings final : public AppearanceSettings
{
    Q_OBJECT
public:
    using AppearanceSettings::AppearanceSettings;

    [[nodiscard]] ColorScheme colorScheme() const override { return m_scheme; }
    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }

    void setColorScheme(ColorScheme scheme)
    {
        if (scheme == m_scheme)
            return;
        m_scheme = scheme;
        Q_EMIT colorSchemeChanged();
    }
    void setReduceMotion(bool reduce)
    {
        if (reduce == m_reduceMotion)
            return;
        m_reduceMotion = reduce;
        Q_EMIT reduceMotionChanged();
    }

private:
    ColorScheme m_scheme = ColorScheme::NoPreference;
    bool m_reduceMotion = false;
};

} // namespace mivel
