#pragma once

// "What your AI reads": the consent switch, the pause switch and the reader's live status line,
// and the Update control (one reading pass over new mail, one update at a time whoever asks).
// The switches show the stored settings (also when another window changes them) and write their
// setting the moment the user changes them; the Update control shows only when a reader is
// handed in.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace mivel {

class ReadingPasses;
class SettingsStore;
class UnderstandingStatus;

// Starts an update: when none runs, sets `updating`, runs one forced reading pass of at most 40
// mails when understanding is enabled (skipped otherwise), then `then` (when given and the
// status is still there) and clears `updating` at the end. Returns false, doing nothing, while
// an update runs. `status` and `passes` must outlive it.
bool startUpdate(UnderstandingStatus &status, const SettingsStore &settings, ReadingPasses *passes,
                 const QDateTime &now, std::function<void()> then = {});

class UnderstandingSection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool on READ on WRITE setOn NOTIFY onChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)
    Q_PROPERTY(bool updateShown READ updateShown CONSTANT)
    Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged)
    Q_PROPERTY(QString updateHelp READ updateHelp NOTIFY statusLineChanged)
    // The switch turned on asks first: while `asking`, the question is shown and reading stays off.
    Q_PROPERTY(bool asking READ asking NOTIFY askingChanged)
    Q_PROPERTY(QString question READ question CONSTANT)
    Q_PROPERTY(QString questionDetail READ questionDetail CONSTANT)

public:
    // `passes`: the reader; none hides the Update control.
    UnderstandingSection(SettingsStore &settings, UnderstandingStatus &status, ReadingPasses *passes,
                         QObject *parent = nullptr);

    [[nodiscard]] bool on() const { return m_on; }
    [[nodiscard]] bool paused() const { return m_paused; }
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] bool updateShown() const { return m_passes != nullptr; }
    [[nodiscard]] bool updating() const;
    [[nodiscard]] QString updateHelp() const;

    void setOn(bool on);
    void setPaused(bool paused);
    // The user's hand on the switch: off at once; on asks the question once (what it lets the
    // AI read), and only a yes turns reading on.
    Q_INVOKABLE void request(bool on);
    // The answer to the question; a no leaves reading off.
    Q_INVOKABLE void answer(bool yes);
    [[nodiscard]] bool asking() const { return m_asking; }
    [[nodiscard]] static QString question();
    [[nodiscard]] static QString questionDetail();
    // The Update control's press (and its key); nothing while an update runs.
    Q_INVOKABLE void update();

    // The control's help without a status line.
    [[nodiscard]] static QString defaultUpdateHelp();
    // The clock of updates (tests).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void onChanged();
    void pausedChanged();
    void statusLineChanged();
    void updatingChanged();
    void askingChanged();

private:
    SettingsStore &m_settings;
    QPointer<UnderstandingStatus> m_status;
    ReadingPasses *m_passes;
    bool m_on;
    bool m_paused;
    bool m_asking = false;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTimeUtc(); };
};

} // namespace mivel
