#include "agent/chat/chatpreferences.h"

#include "app/settingsstore.h"

namespace mivel {

namespace {
constexpr auto kAllowWebKey = "allowWeb";
constexpr auto kAllowComputerKey = "allowComputer";
constexpr auto kAllowFilesKey = "allowFiles";
constexpr auto kDepthKey = "depth";
constexpr auto kAutonomyKey = "pro.autonomy";
constexpr auto kCustomInstructionsKey = "customInstructions";
} // namespace

ChatPreferences::ChatPreferences(SettingsStore &store)
    : m_store(store)
{
}

bool ChatPreferences::flag(const char *key, bool fallback) const
{
    return m_store.storedBool(QLatin1String(key), fallback);
}

bool ChatPreferences::allowWeb() const
{
    return flag(kAllowWebKey, false);
}

bool ChatPreferences::allowComputer() const
{
    return flag(kAllowComputerKey, true);
}

bool ChatPreferences::allowFiles() const
{
    return flag(kAllowFilesKey, true);
}

void ChatPreferences::setAllowWeb(bool on)
{
    m_store.setValue(QLatin1String(kAllowWebKey), on);
}

void ChatPreferences::setAllowComputer(bool on)
{
    m_store.setValue(QLatin1String(kAllowComputerKey), on);
}

void ChatPreferences::setAllowFiles(bool on)
{
    m_store.setValue(QLatin1String(kAllowFilesKey), on);
}

bool ChatPreferences::deep() const
{
    return m_store.stringValue(QLatin1String(kDepthKey)) != QLatin1String("fast");
}

void ChatPreferences::setDeep(bool deep)
{
    m_store.setValue(QLatin1String(kDepthKey), deep ? QStringLiteral("deep") : QStringLiteral("fast"));
}

bool ChatPreferences::autopilot() const
{
    return m_store.stringValue(QLatin1String(kAutonomyKey)) == QLatin1String("act");
}

QString ChatPreferences::customInstructions() const
{
    return m_store.stringValue(QLatin1String(kCustomInstructionsKey));
}

} // namespace mivel
