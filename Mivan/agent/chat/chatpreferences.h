#pragma once

// What a chat reads from and writes to the settings store: the Web, Computer and Files
// switches ("allowWeb", "allowComputer", "allowFiles"), the answer depth ("depth": "fast" or
// "deep"), autopilot ("pro.autonomy" is "act") and the user's own instructions
// ("customInstructions"). Values of the wrong type read as the defaults.
//
//   ChatPreferences prefs(settingsDefaults());
//   if (prefs.deep()) ...

#include <QString>

namespace mivel {

class SettingsStore;

class ChatPreferences
{
public:
    // `store` must outlive the preferences.
    explicit ChatPreferences(SettingsStore &store);

    [[nodiscard]] bool allowWeb() const;      // default off
    [[nodiscard]] bool allowComputer() const; // default on
    [[nodiscard]] bool allowFiles() const;    // default on
    void setAllowWeb(bool on);
    void setAllowComputer(bool on);
    void setAllowFiles(bool on);
    // Deep unless "fast" is stored.
    [[nodiscard]] bool deep() const;
    void setDeep(bool deep);
    // The user let the chat approve ordinary requests by itself.
    [[nodiscard]] bool autopilot() const;
    [[nodiscard]] QString customInstructions() const;

private:
    [[nodiscard]] bool flag(const char *key, bool fallback) const;

    SettingsStore &m_store;
};

} // namespace mivel
