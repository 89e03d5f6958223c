#pragma once

// The meeting bar's view model over the meeting notes: shown while notes are taken, "Taking
// notes · " and the title, the time since they began, the latest transcribed line (or the
// problem, or "Listening…"), and "Stop & Summarize".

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

public:
    explicit MeetingBarModel(PanelContext &context);

    [[nodiscard]] bool active() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool hasStarted() const;
    [[nodiscard]] QDateTime started() const;
    [[nodiscard]] QString statusLine() const;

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
    QPointer<MeetingNotesSource> m_notes;
};

} // namespace mivel
