#include "food/qml/foodsettings.h"

#include "agent/engines/enginesettings.h"
#include "app/settingsstore.h"
#include "food/mealvision.h"

namespace mivel::food {

FoodSettings::FoodSettings(SettingsStore &settings, EngineSettings *engines, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_engines(engines)
{
    if (m_engines)
        connect(m_engines, &EngineSettings::changed, this, &FoodSettings::changed);
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kPhotoModelKey))
            Q_EMIT changed();
    });
}

QString FoodSettings::engineName() const
{
    if (!m_engines)
        return QString();
    const EnginePtr engine = m_engines->makeEngine(m_engines->selected());
    return engine ? engine->name() : QString();
}

QStringList FoodSettings::models() const
{
    QStringList ids;
    if (!m_engines)
        return ids;
    if (const EnginePtr engine = m_engines->makeEngine(m_engines->selected()))
        for (const EngineModel &model : engine->models())
            if (!model.id.isEmpty() && !ids.contains(model.id))
                ids << model.id;
    return ids;
}

QString FoodSettings::photoModel() const
{
    return m_settings.stringValue(QLatin1String(kPhotoModelKey));
}

QString FoodSettings::place() const
{
    if (!m_engines)
        return QStringLiteral("No AI engine is set up, so photos can't be read.");
    if (runsOnThisComputer(m_engines->selected(), m_engines->ollamaURL()))
        return QStringLiteral("Photos are read by the model server on this computer and don't leave it.");
    return QStringLiteral("To be read, a meal photo is sent to %1 with your request.").arg(engineName());
}

void FoodSettings::setPhotoModel(const QString &model)
{
    const QString text = model.trimmed().left(kMostPhotoModelChars);
    if (text == photoModel())
        return;
    if (text.isEmpty())
        m_settings.remove(QLatin1String(kPhotoModelKey));
    else
        m_settings.setValue(QLatin1String(kPhotoModelKey), text);
    Q_EMIT changed();
}

} // namespace mivel::food
