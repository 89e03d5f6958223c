#pragma once

// The model behind an undo bar: one offer at a time, shown until the user undoes it, a newer
// offer replaces it, or eight seconds pass. Each offer gets its own eight seconds. An undo that
// fails keeps the offer (the user may try again), says why in `error`, and starts the eight
// seconds again so the message can be read.

#include "agent/tools/undoable.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

namespace mivel {

class UndoBarModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kShowFor{8000};

    explicit UndoBarModel(QObject *parent = nullptr, std::chrono::milliseconds showFor = kShowFor);

    [[nodiscard]] bool shown() const { return m_item.has_value(); }
    [[nodiscard]] QString title() const { return m_item ? m_item->title : QString(); }
    // Why the last undo of the shown offer failed; empty otherwise.
    [[nodiscard]] QString error() const { return m_error; }
    [[nodiscard]] const std::optional<Undoable> &item() const { return m_item; }

    // Shows `item` in place of any earlier offer, for a full showFor from now.
    void offer(Undoable item);

    // The "Undo" button: runs the offer's undo. Done: the bar closes and undone() is sent (so
    // views showing the settled item reload). Failed: see above.
    Q_INVOKABLE void undo();

    // Closes the bar without undoing.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();
    // An offer was undone; the owner reloads what shows the restored state (the dashboard).
    void undone(const QUuid &id);

private:
    std::optional<Undoable> m_item;
    QString m_error;
    QTimer m_timer;
};

} // namespace mivel
