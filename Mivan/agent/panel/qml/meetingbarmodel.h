#pragma once

// The meeting bar's view model over the meeting notes: shown while notes are taken, "Taking
// notes · " and the title, the time since they began, the latest transcribed line (or the
// problem, or "Listening…"), and "Stop & Summarize". Once the notes have stopped, however they
// were stopped, it says where their file is kept and opens it, until put away.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class MeetingNotesSource;
class PanelContext;

class MeetingBarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the panel's context.")
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasStarted READ hasStarted NOTIFY changed)
    Q_PROPERTY(QDateTime started READ started NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    // The notes that last stopped were written to a file: "The notes of “Standup” are kept in …".
    Q_PROPERTY(bool hasKept READ hasKept NOTIFY changed)
    Q_PROPERTY(QString keptLine READ keptLine NOTIFY changed)

public:
    explicit MeetingBarModel(PanelContext &context);

    [[nodiscard]] bool active() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool hasStarted() const;
    [[nodiscard]] QDateTime started() const;
    [[nodiscard]] QString statusLine() const;
    [[nodiscard]] bool hasKept() const { return !m_kept.isEmpty(); }
    [[nodiscard]] QString keptLine() const;
    [[nodiscard]] const QString &keptFile() const { return m_kept; }
    // Opens the kept notes in the desktop's app for text; puts the line away.
    Q_INVOKABLE void openKept();
    Q_INVOKABLE void dismissKept();

    // "0:07", "12:34", "1:02:03": the time from the start to `now`.
    Q_INVOKABLE QString elapsed(const QDateTime &now) const;
    [[nodiscard]] static QString elapsedText(qint64 seconds);

    // Stops the notes and asks the chat to summarize the transcript (waiting for a running
    // answer first); returns at once.
    Q_INVOKABLE void stopAndSummarize();

Q_SIGNALS:
    void changed();

private:
    PanelContext &m_context;
    void follow();

    QPointer<MeetingNotesSource> m_notes;
    bool m_wasActive = false;
    QString m_recording;      // the running notes' file, while they run
    QString m_recordingTitle;
    QString m_kept;           // the stopped notes' file, until put away
    QString m_keptTitle;
};

} // namespace mivel
