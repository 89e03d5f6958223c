#pragma once

// The found-devices card: what the last network scan found that this computer doesn't control
// yet, the things it can connect first (each with Connect), the others with a line saying why it
// leaves them alone. The card keeps nothing and changes nothing: the home page hands it the scan,
// the hosts it already controls and whether a scan runs, and hears `connectRequested`.

#include "home/homedevice.h"
#include "home/scan/found.h"

#include <QObject>
#include <QSet>
#include <QVariantList>

namespace mivel {

struct FoundRow {
    HomeScan::Found found;
    bool connectable = false;
    QString key;    // the kind, the name and the host: two same-named plugs stay two rows
    QString title;  // the name before its first " · "
    QString detail; // the TV's brand, or the kind's label
    QString reason; // why there is no Connect; empty for a connectable thing
};

// Whether this computer can connect the thing: the five local kinds, and a TV with a brand or a host.
[[nodiscard]] bool isConnectable(const HomeScan::Found &found);
// "LG TV", "Android TV", or "TV" when the title already names the brand; the kind's label without a brand.
[[nodiscard]] QString foundDetail(const HomeScan::Found &found);
// Why a kind that can't be connected is left alone.
[[nodiscard]] QString foundReason(HomeScan::What what);
// The things without a host or with one not in `known`, connectable first, each group in scan order.
[[nodiscard]] QList<FoundRow> foundRows(const QList<HomeScan::Found> &found, const QSet<QString> &known);

// The hosts the found card leaves out as already controlled: those of connections (id, host)
// with a device that answers. A connection whose every device is unreachable (one that needs
// connecting again among them) stays offered, so it can be connected again. A device belongs
// to a connection when its id is the connection's or starts with "local:" + the id + ":".
struct HeldConnection {
    QString id;
    QString host;
};
[[nodiscard]] QSet<QString> controlledHosts(const QList<HeldConnection> &connections, const QList<HomeDevice> &devices);

class FoundCardModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)

public:
    using QObject::QObject;

    void show(const QList<HomeScan::Found> &found, const QSet<QString> &known, bool scanning);
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] bool scanning() const { return m_scanning; }
    [[nodiscard]] QString status() const;
    [[nodiscard]] const QList<FoundRow> &shown() const { return m_rows; }

    // The Connect of a row (by its place in `rows`); a row that isn't connectable does nothing.
    Q_INVOKABLE void connectRow(int row);

Q_SIGNALS:
    void changed();
    void connectRequested(const mivel::HomeScan::Found &found);

private:
    QList<FoundRow> m_rows;
    bool m_scanning = false;
};

} // namespace mivel
