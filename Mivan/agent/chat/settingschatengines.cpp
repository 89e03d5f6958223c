#include "agent/chat/settingschatengines.h"

#include "agent/engines/enginesettings.h"

namespace mivel {

SettingsChatEngines::SettingsChatEngines(EngineSettings &settings)
    : m_settings(settings)
{
}

EnginePtr SettingsChatEngines::routed(const QString &text)
{
    return m_settings.routedEngine(text);
}

EnginePtr SettingsChatEngines::selected()
{
    return m_settings.makeEngine(m_settings.selected());
}

EnginePtr SettingsChatEngines::withID(const QString &id)
{
    return m_settings.engine(id);
}

} // namespace mivel
