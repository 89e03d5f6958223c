#pragma once

// The room editor: the sheet the home page opens for one room, one row per device with its name
// and room to change and a Forget. Names and rooms change only on Done, all of them in one write
// of "home-devices.json"; Cancel drops them. Forget acts at once, through the hub (the device
// itself isn't contacted), and the row stays until the sheet closes.
//
// What is typed is tidied before it is kept: spaces at either end go, an emptied name keeps the
// stored one, an emptied room puts the device in no room, and a room typed like one the home
// already has ("kitchen " for "Kitchen") is that room, so a move never makes a second one. When
// the file can't be written the sheet stays open with the reason, the edits still in it.

#include "home/homedevice.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace mivel {

class HomeHub;

class HomeRoomEditor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)

public:
    struct Entry {
        QString name;
        QString room;
    };

    // `room` as the page shows it (its name, its devices in display order); `rooms` every room
    // the home has.
    HomeRoomEditor(HomeHub &hub, QString room, QList<HomeDevice> devices, QStringList rooms, QObject *parent = nullptr);

    [[nodiscard]] QString title() const { return QStringLiteral("Edit ") + m_room; }
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] QString problem() const { return m_problem; }
    [[nodiscard]] const QHash<QString, Entry> &edits() const { return m_edits; }

    Q_INVOKABLE void setName(int row, const QString &name);
    Q_INVOKABLE void setRoom(int row, const QString &room);
    // Done: keeps every edit, then closes; stays open with the reason when the file can't be written.
    Q_INVOKABLE bool save();
    // Cancel: closes, keeping nothing.
    Q_INVOKABLE void cancel();
    // Forget: the hub lets go of the device; the sheet stays open.
    Q_INVOKABLE void forget(int row);

    // The room a typed text names: trimmed, and spelled as a room of `rooms` that it matches
    // ignoring case.
    [[nodiscard]] static QString roomFor(const QString &typed, const QStringList &rooms);

Q_SIGNALS:
    void changed();
    void closed();
    void forgotten(const QString &id);

private:
    Entry &entryFor(int row);

    QPointer<HomeHub> m_hub;
    QString m_room;
    QList<HomeDevice> m_devices;
    QStringList m_rooms;
    QHash<QString, Entry> m_edits;
    QString m_problem;
};

} // namespace mivel
