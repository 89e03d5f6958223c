#pragma once

// The switches of mail understanding and its shared status.
//
// - The consent state ("understanding.consent": "yes", "no", anything else unasked) and the
//   gate `understandingEnabled` (consent yes and "understanding.paused" off), read anew from the
//   settings on every call, from any thread. Everything that gives mail or documents to the
//   user's AI checks the gate first.
// - UnderstandingStatus: the reader's waiting count, whether mail was busy, the AI's problem,
//   whether an update runs, whether the reading store can't be used and how many mails couldn't
//   be read and why, with the one status line built from them. Used on the main thread.

#include <QObject>
#include <QString>

#include <optional>

namespace mivel {

class SettingsStore;

enum class UnderstandingConsent { Unasked, Yes, No };

inline constexpr auto kUnderstandingConsentKey = "understanding.consent";
inline constexpr auto kUnderstandingPausedKey = "understanding.paused";

[[nodiscard]] UnderstandingConsent understandingConsent(const SettingsStore &settings);
[[nodiscard]] QString consentText(UnderstandingConsent consent); // "unasked", "yes", "no"
[[nodiscard]] bool understandingEnabled(const SettingsStore &settings);

class UnderstandingStatus : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int queued READ queued WRITE setQueued NOTIFY queuedChanged)
    Q_PROPERTY(bool mailBusy READ mailBusy WRITE setMailBusy NOTIFY mailBusyChanged)
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    Q_PROPERTY(bool updating READ updating WRITE setUpdating NOTIFY updatingChanged)
    Q_PROPERTY(QString storeProblem READ storeProblem WRITE setStoreProblem NOTIFY storeProblemChanged)
    Q_PROPERTY(int unreadable READ unreadable NOTIFY unreadableChanged)

public:
    explicit UnderstandingStatus(QObject *parent = nullptr) : QObject(parent) {}

    // The one status of the application (main thread).
    static UnderstandingStatus &shared();

    [[nodiscard]] int queued() const { return m_queued; }
    [[nodiscard]] bool mailBusy() const { return m_mailBusy; }
    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }
    [[nodiscard]] QString problemText() const { return m_problem.value_or(QString()); }
    [[nodiscard]] bool updating() const { return m_updating; }
    // Why the reading store can't be used (ReadingStore::problem()); empty while it works.
    [[nodiscard]] QString storeProblem() const { return m_storeProblem; }

    void setQueued(int queued);
    void setMailBusy(bool busy);
    void setProblem(const std::optional<QString> &problem);
    void setUpdating(bool updating);
    void setStoreProblem(const QString &problem);
    // The mails of the reader's look-back that couldn't be read (their readings kept failing),
    // and why the last one failed; Update tries them again.
    [[nodiscard]] int unreadable() const { return m_unreadable; }
    [[nodiscard]] QString unreadableReason() const { return m_unreadableReason; }
    void setUnreadable(int count, const QString &reason);
    // "3 emails couldn't be read (why). Update tries them again."; none when every mail was read.
    [[nodiscard]] std::optional<QString> unreadableLine() const;

    // The one-line status for `settings`' switches; none when there is nothing to say.
    [[nodiscard]] std::optional<QString> line(const SettingsStore &settings) const;

Q_SIGNALS:
    void queuedChanged();
    void mailBusyChanged();
    void problemChanged();
    void updatingChanged();
    void storeProblemChanged();
    void unreadableChanged();

private:
    int m_queued = 0;
    bool m_mailBusy = false;
    std::optional<QString> m_problem;
    bool m_updating = false;
    QString m_storeProblem;
    int m_unreadable = 0;
    QString m_unreadableReason;
};

} // namespace mivel
