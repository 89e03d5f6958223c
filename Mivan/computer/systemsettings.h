#pragma once

// "system_settings": dark mode, volume, mute, Wi-Fi and the shown desktop, each change that can
// be read back recorded in the undo journal with the values from before; and the restorer the
// undo journal calls to put those values back.

#include "agent/tools/mivantool.h"
#include "app/undojournal.h"
#include "app/undoservices.h"

#include <QList>

#include <optional>

namespace mivel {

class DesktopSettings;

// How a setting's value reads: on, off, toggle, or none of them. "on", "true", "yes", "1",
// "enable(d)"; "off", "false", "no", "0", "disable(d)"; "toggle" (any case, trimmed).
enum class Switch { On, Off, Toggle };
[[nodiscard]] std::optional<Switch> switchValue(const QString &value);

// The volume level a value asks for: its number when the whole text (a "%" and spaces aside) is
// one, else the first run of digits; its size without sign, at most 100. None without digits.
[[nodiscard]] std::optional<int> volumeLevel(const QString &value);

class SystemSettingsTool final : public MivanTool
{
public:
    explicit SystemSettingsTool(DesktopSettings &settings);

    QJsonObject schema() const override;
    std::expected<std::optional<ConfirmRequest>, ToolError> confirmation(const ToolArguments &arguments) const override;
    QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments, ToolContext &context) const override;

    // The values of a setting now, as undo records ("volume" and "mute" read both); empty when
    // they can't be read or the setting has none.
    [[nodiscard]] QCoro::Task<QList<UndoJournal::SettingRestore>> currentValues(QString setting) const;
    // The done card's title for a setting's values: "Dark mode on", "Volume 40%", "Sound muted".
    [[nodiscard]] static QString summary(const QString &setting, const QList<UndoJournal::SettingRestore> &values);

private:
    QCoro::Task<std::expected<QJsonObject, ToolError>> apply(QString setting, QString value, bool offApproved) const;

    DesktopSettings &m_settings;
};

// Puts the desktop settings back for the undo journal ("dark_mode", "volume", "mute", "wifi"),
// then reads each back: a value that didn't take is reported, never passed over.
class DesktopSettingRestorer final : public SettingRestorer
{
public:
    explicit DesktopSettingRestorer(DesktopSettings &settings);
    QCoro::Task<std::expected<void, QString>> restore(QString setting, QString value) override;

private:
    DesktopSettings &m_settings;
};

} // namespace mivel
