#pragma once

// Reading a meal photo through the user's AI engine: one short run without tools, web or files,
// the photo as its one image, asked for the foods with their portions and nutrients as one JSON
// object (photoanswer.h reads the answer). The model is the "food.photoModel" setting (Settings ›
// Food), a model of the chosen engine that sees pictures; empty, the engine's own model.
//
// One reading at a time: a second photo while one is read is refused with a message, never
// queued behind it. Each reading has two limits: the first text must come within 25 s, and the
// whole answer within 90 s; either stops the run. The reader's shut-down stops a reading under
// way. What the model says about the photo's place ("stays on this computer") is only said to a
// model that runs on this computer.
//
// Every failure is a short text for the user; a photo that isn't food is an answer, not a failure.

#include "agent/engines/engine.h"
#include "agent/engines/enginesettings.h"
#include "food/photoanswer.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace mivel {
class SettingsStore;
}

namespace mivel::food {

// The setting of the model photos are read with: a model id of the chosen engine; empty, the
// engine's own model.
inline constexpr auto kPhotoModelKey = "food.photoModel";
inline constexpr qsizetype kMostPhotoModelChars = 200;

// The engine a photo is read with.
struct PhotoEngine {
    EnginePtr engine;
    QString model; // empty: the engine's own
    // Whether the photo stays on this computer (a model server on this computer's own address).
    bool onThisComputer = false;
};

// The selected engine with the photo model of the setting (main thread).
[[nodiscard]] PhotoEngine photoEngine(const EngineSettings &engines, const SettingsStore &settings);
// Whether an engine of `kind` at `ollamaURL` runs on this computer: Ollama at a loopback address.
[[nodiscard]] bool runsOnThisComputer(EngineSettings::Kind kind, const QString &ollamaURL);

// The request's texts: the time the meal is eaten in the locale's short time, and the rules of
// estimating (the "stays on this computer" line only when it does).
[[nodiscard]] QString photoPrompt(const QDateTime &at, const QTimeZone &zone, const QLocale &locale);
[[nodiscard]] QString photoSystemPrompt(bool onThisComputer);

// How long a reading may wait for its first text, and take in all.
struct MealVisionLimits {
    std::chrono::milliseconds firstText{25000};
    std::chrono::milliseconds total{90000};
};

class MealVision final : public QObject
{
public:
    using Limits = MealVisionLimits;
    using Look = std::expected<PhotoLook, QString>;

    // `engine` is asked on the main thread at each reading; none: no engine is set up.
    explicit MealVision(std::function<std::optional<PhotoEngine>()> engine, Limits limits = MealVisionLimits{},
                        QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);
    ~MealVision() override;

    // Reads the photo at `path`, eaten at `at` (main thread).
    [[nodiscard]] QCoro::Task<Look> read(QString path, QDateTime at);
    // The same from any thread: the reading runs on the reader's thread and the answer comes back.
    [[nodiscard]] static QCoro::Task<Look> readFrom(QPointer<MealVision> vision, QString path, QDateTime at);

    [[nodiscard]] bool reading() const;
    // Stops a reading under way; later readings are refused.
    void shutDown();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace mivel::food
