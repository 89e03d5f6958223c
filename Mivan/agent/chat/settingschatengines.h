#pragma once

// ChatEngines over the engine settings: the user's routing, selection and set-up engines.
//
//   SettingsChatEngines engines(engineSettings);

#include "agent/chat/chatengines.h"

namespace mivel {

class EngineSettings;

class SettingsChatEngines final : public ChatEngines
{
public:
    // `settings` must outlive this object.
    explicit SettingsChatEngines(EngineSettings &settings);

    [[nodiscard]] EnginePtr routed(const QString &text) override;
    [[nodiscard]] EnginePtr selected() override;
    [[nodiscard]] EnginePtr withID(const QString &id) override;

private:
    EngineSettings &m_settings;
};

} // namespace mivel
