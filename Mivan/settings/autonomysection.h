#pragma once

// The Suggestions tab's "Mivel acts on its own": how far the assistant may act without asking
// ("pro.autonomy": "act", "ask" or "off"; "ask" when unset). The chat reads it: on "act" its
// changes run without a confirm step (each with Undo). The routines it also governs (briefs
// before meetings, filing downloads, making room) come with the suggestions area.

#include <QObject>
#include <QStringList>

namespace mivel {

class SettingsStore;

class AutonomySection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int levelIndex READ levelIndex NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)

public:
    explicit AutonomySection(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] static QStringList levels(); // "act", "ask", "off"
    [[nodiscard]] static QStringList labels();
    [[nodiscard]] QString level() const;
    [[nodiscard]] int levelIndex() const;
    Q_INVOKABLE void setLevelIndex(int index);

    static constexpr auto kKey = "pro.autonomy";

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
};

} // namespace mivel
