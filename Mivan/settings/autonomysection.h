#pragma once

// The Suggestions tab's "Mivel acts on its own": how far the assistant may act without asking
// ("pro.autonomy": "act", "ask" or "off"; "ask" when unset). The chat reads it: on "act" its
// changes run without a confirm step (each with Undo). Below it, while the level isn't "off",
// the switches of the built-in anticipations ("pro.ant.meetings", "pro.ant.downloads",
// "pro.ant.diskSpace", brief/anticipations.h), each on its own: while one is on, the
// scheduler's own meeting notice or disk warning stays silent.

#include <QObject>
#include <QStringList>

namespace mivel {

class SettingsStore;

class AutonomySection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int levelIndex READ levelIndex NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels CONSTANT)
    Q_PROPERTY(bool meetings READ meetings WRITE setMeetings NOTIFY changed)
    Q_PROPERTY(bool downloads READ downloads WRITE setDownloads NOTIFY changed)
    Q_PROPERTY(bool diskSpace READ diskSpace WRITE setDiskSpace NOTIFY changed)

public:
    explicit AutonomySection(SettingsStore &settings, QObject *parent = nullptr);

    [[nodiscard]] static QStringList levels(); // "act", "ask", "off"
    [[nodiscard]] static QStringList labels();
    [[nodiscard]] QString level() const;
    [[nodiscard]] int levelIndex() const;
    Q_INVOKABLE void setLevelIndex(int index);
    [[nodiscard]] bool meetings() const;
    void setMeetings(bool on);
    [[nodiscard]] bool downloads() const;
    void setDownloads(bool on);
    [[nodiscard]] bool diskSpace() const;
    void setDiskSpace(bool on);

    static constexpr auto kKey = "pro.autonomy";

Q_SIGNALS:
    void changed();

private:
    SettingsStore &m_settings;
};

} // namespace mivel
