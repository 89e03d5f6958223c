#pragma once

// The meeting notes as the panel's meeting bar sees them: whether notes are being taken, the
// meeting's title, when they began, the transcribed lines and the current problem; and the two
// things the bar does: where the transcript will be written, and stopping. The voice area
// implements it; the panel shows nothing of meetings without one.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace mivel {

class MeetingNotesSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)

public:
    struct Line {
        QDateTime at;
        QString speaker;
        QString text;
    };

    using QObject::QObject;

    [[nodiscard]] virtual bool active() const = 0;
    [[nodiscard]] virtual QString title() const = 0;
    [[nodiscard]] virtual std::optional<QDateTime> started() const = 0;
    [[nodiscard]] virtual QList<Line> lines() const = 0;
    [[nodiscard]] virtual std::optional<QString> problem() const = 0;
    // Where stop() writes the transcript; none while the notes have no start time.
    [[nodiscard]] virtual std::optional<QString> transcriptPath() const = 0;
    // Ends the recording and writes the transcript; returns at once when not active.
    [[nodiscard]] virtual QCoro::Task<void> stop() = 0;

Q_SIGNALS:
    // Any of the above changed.
    void changed();
};

} // namespace mivel
