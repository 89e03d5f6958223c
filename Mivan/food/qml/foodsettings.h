#pragma once

// Settings › Food: which model of the chosen AI engine reads meal photos ("food.photoModel";
// empty: the engine's own model), with the engine's models offered, and where a photo goes to
// be read (on this computer only for a model server at this computer's own address).

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mivel {
class EngineSettings;
class SettingsStore;
} // namespace mivel

namespace mivel::food {

class FoodSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the health area")
    Q_PROPERTY(QString engineName READ engineName NOTIFY changed)
    Q_PROPERTY(QStringList models READ models NOTIFY changed)
    Q_PROPERTY(QString photoModel READ photoModel NOTIFY changed)
    Q_PROPERTY(QString place READ place NOTIFY changed)

public:
    FoodSettings(SettingsStore &settings, EngineSettings *engines, QObject *parent = nullptr);

    [[nodiscard]] QString engineName() const;
    [[nodiscard]] QStringList models() const;
    [[nodiscard]] QString photoModel() const;
    [[nodiscard]] QString place() const;

    // Trimmed; empty removes the setting (the engine's own model).
    Q_INVOKABLE void setPhotoModel(const QString &model);

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
    QPointer<EngineSettings> m_engines;
};

} // namespace mivel::food
