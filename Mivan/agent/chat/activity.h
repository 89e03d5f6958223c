#pragma once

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
    Q_PROPERTY(QString title READ title NOTIFY finishedChanged)

public:
    Activity(QString toolID, QString tool);

    [[nodiscard]] const QString &toolID() const { return m_toolID; }
    [[nodiscard]] const QString &tool() const { return m_tool; }
    [[nodiscard]] bool finished() const { return m_finished; }
    [[nodiscard]] bool failed() const { return m_failed; }
    void setFinished(bool finished);
    void setFailed(bool failed);

    // "Searching files…" while running, "Searched files" once finished (tooltitles.h).
    [[nodiscard]] QString title() const;

Q_SIGNALS:
    void finishedChanged();
    void failedChanged();

private:
    const QString m_toolID;
    const QString m_tool;
    bool m_finished = false;
    bool m_failed = false;
};

} // namespace mivel
