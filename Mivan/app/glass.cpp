#include "app/glass.h"

#include "app/settingsstore.h"

namespace mivel {

GlassMaterial preferredGlass(Appearance appearance, SettingsStore &settings)
{
    if (settings.stringValue(QStringLiteral("glassStyle")) == QLatin1String("regular"))
        return {GlassMaterial::Kind::Regular, std::nullopt};
    QColor tint(appearance == Appearance::Dark ? Qt::black : Qt::white);
    tint.setAlphaF(appearance == Appearance::Dark ? 0.66f : 0.72f);
    return {GlassMaterial::Kind::Clear, tint};
}

GlassMaterial preferredGlass(Appearance appearance)
{
    return preferredGlass(appearance, settingsDefaults());
}

} // namespace mivel
