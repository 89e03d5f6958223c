#pragma once

#include "agent/chat/tooltitles.h"

#include <QObject>
#include <QString>

namespace mivel {

// One tool run of a turn, as the engine reports it.
class Activity : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString toolID READ toolID CONSTANT)
    Q_PROPERTY(QString tool READ tool CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY finishedChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)

public:
    Activity(QString toolID, QString tool);

    [[nodiscard]] const QString &toolID() const { return m_toolID; }
    [[nodiscard]] const QString &tool() const { return m_tool; }
    [[nodiscard]] bool finished() const { return m_finished; }
    // True for a run that answered with an error or never answered (stopped).
    [[nodiscard]] bool failed() const { return m_failed || m_stopped; }
    [[nodiscard]] bool stopped() const { return m_stopped; }
    void setFinished(bool finished);
    void setFailed(bool failed);
    // The turn ended before the tool answered: finished, and not a success.
    void setStopped();

    // "Searching files…" while running, "Searched files" once it worked, "Searching files
    // failed" or "Searching files stopped" when it didn't (tooltitles.h).
    [[nodiscard]] ToolOutcome outcome() const;
    [[nodiscard]] QString title() const;

Q_SIGNALS:
    void finishedChanged();
    void failedChanged();
    void titleChanged();

private:
    const QString m_toolID;
    const QString m_tool;
    bool m_finished = false;
    bool m_failed = false;
    bool m_stopped = false;
};

} // namespace mivel
