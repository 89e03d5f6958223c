#pragma once

// The done card's view model: a finished change, undoable or not, or put back.
//
//   DoneCardModel { state: item.state }

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class DoneState;

class DoneCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *state READ state WRITE setState NOTIFY stateChanged)
    // "undoable", "notUndoable" or "putBack"
    Q_PROPERTY(QString look READ look NOTIFY changed)
    // "checkmark.circle.fill", or "arrow.uturn.backward.circle.fill" once put back
    Q_PROPERTY(QString symbol READ symbol NOTIFY changed)
    Q_PROPERTY(QString firstLine READ firstLine NOTIFY changed)
    Q_PROPERTY(QString secondLine READ secondLine NOTIFY changed)
    // The "· Undo Ctrl+Z" button shows while the change can still be put back.
    Q_PROPERTY(bool showUndo READ showUndo NOTIFY changed)
    // The red line after a failed put-back; empty for none.
    Q_PROPERTY(QString failureLine READ failureLine NOTIFY changed)

public:
    explicit DoneCardModel(QObject *parent = nullptr);

    [[nodiscard]] QObject *state() const;
    void setState(QObject *state);

    [[nodiscard]] QString look() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QString firstLine() const;
    [[nodiscard]] QString secondLine() const;
    [[nodiscard]] bool showUndo() const;
    [[nodiscard]] QString failureLine() const;

Q_SIGNALS:
    void stateChanged();
    void changed();

private:
    QPointer<DoneState> m_state;
};

} // namespace mivel
