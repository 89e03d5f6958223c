#pragma once

// The dashboard's update control: the section bar's button, Ctrl+R in the dashboard, and the
// jump palette's "Update now" and footer button. One update at a time for everyone who asks,
// the Mail tab's Update included, through the one UnderstandingStatus: a press while an update
// runs does nothing; otherwise it reads new mail now (when reading is agreed to and not paused),
// then reloads the dashboard with force (what was paid, the pages' data), then ends.
//
//   UpdateControl control(status, settings, &reader, [&model] { model.reload(true); });
//   control.updateNow(); // true: started; false while one runs
//
// Main thread only. The views draw `label`, `symbol` and `help` and call `updateNow()`.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace mivel {

class ReadingPasses;
class SettingsStore;
class UnderstandingStatus;

class UpdateControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged)
    // "Update", or "Updating" while an update runs.
    Q_PROPERTY(QString label READ label NOTIFY updatingChanged)
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
    // The reader's status line when it has one ("Reading is paused: 3 emails waiting"), else
    // what the control does, with its key.
    Q_PROPERTY(QString help READ help NOTIFY helpChanged)

public:
    // `passes`: the mail reader; none reads no mail (the dashboard still reloads). `reload`: the
    // dashboard's forced reload. `status`, `settings` and `passes` must outlive the control.
    UpdateControl(UnderstandingStatus &status, const SettingsStore &settings, ReadingPasses *passes,
                  std::function<void()> reload, QObject *parent = nullptr);

    [[nodiscard]] bool updating() const;
    [[nodiscard]] QString label() const;
    [[nodiscard]] static QString symbol() { return QStringLiteral("arrow.clockwise"); }
    [[nodiscard]] QString help() const;
    // What the control does, with its key.
    [[nodiscard]] static QString fixedHelp();

    // Starts an update; false, doing nothing, while one runs. The reload runs only while the
    // control is there.
    Q_INVOKABLE bool updateNow();

    // The clock of updates (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void updatingChanged();
    void helpChanged();

private:
    QPointer<UnderstandingStatus> m_status;
    const SettingsStore &m_settings;
    ReadingPasses *m_passes;
    std::function<void()> m_reload;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace mivel
