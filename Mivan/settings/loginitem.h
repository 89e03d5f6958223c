#pragma once

// The app's login item: the desktop entry "mivel.desktop" in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, by default ~/.config/autostart), which the desktop starts at
// login. It is ours when it starts this app: a file of that name that some other hand wrote is
// switched off or on by its "Hidden" key only, never rewritten.

#include <QString>

#include <expected>

namespace mivel {

class SettingsStore;

class LoginItem
{
public:
    // `program`: what the entry starts (the AppImage or this executable).
    explicit LoginItem(QString autostartFolder = defaultFolder(), QString program = defaultProgram());

    [[nodiscard]] static QString defaultFolder();
    [[nodiscard]] static QString defaultProgram();
    [[nodiscard]] QString path() const;

    // The entry exists and is not hidden.
    [[nodiscard]] bool enabled() const;
    // Writes the entry (on) or removes ours (off). A failure is logged as
    // "Mivel login item: <why>" and returned.
    std::expected<void, QString> set(bool on);

    // The entry's text: a valid desktop entry (desktop-file-validate) starting `program` with
    // "--background", so the panel doesn't open at login.
    [[nodiscard]] static QByteArray entryText(const QString &program);

    // At launch: once ("loginItem.configured"), a copy that runs from an installed prefix
    // (/usr, /usr/local, /opt or an AppImage) sets its login item; a copy run from a build
    // folder never does. After that only the user's switch changes it.
    static void configureOnce(SettingsStore &settings, LoginItem &item, const QString &executable);
    static constexpr auto kConfiguredKey = "loginItem.configured";

private:
    QString m_folder;
    QString m_program;
};

} // namespace mivel
