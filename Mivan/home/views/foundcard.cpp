#include "home/views/foundcard.h"

#include <QVariantMap>

namespace mivel {

using HomeScan::Found;
using HomeScan::What;

bool isConnectable(const Found &found)
{
    switch (found.what) {
    case What::hue:
    case What::shelly:
    case What::wled:
    case What::nanoleaf:
    case What::elgato:
        return true;
    case What::tv:
        return found.brand.has_value() || found.host.has_value();
    default:
        return false;
    }
}

QString foundDetail(const Found &found)
{
    if (!found.brand)
        return HomeScan::title(found.what);
    const QString word = tv::displayName(*found.brand);
    if (found.shortName().contains(word))
        return QStringLiteral("TV");
    return word.endsWith(QLatin1String("TV")) ? word : word + QStringLiteral(" TV");
}

QString foundReason(What what)
{
    switch (what) {
    case What::homeHub:
    case What::threadRouter:
    case What::homeKit:
        return QStringLiteral("Worked through your home shortcuts");
    case What::matter:
    case What::matterSetup:
        return QStringLiteral("Matter connects in a later update");
    case What::sonos:
        return QStringLiteral("Not yet");
    default:
        return QStringLiteral("No way in from this computer");
    }
}

QList<FoundRow> foundRows(const QList<Found> &found, const QSet<QString> &known)
{
    QList<FoundRow> first, others;
    for (const Found &thing : found) {
        if (thing.host && known.contains(*thing.host))
            continue;
        FoundRow row;
        row.found = thing;
        row.connectable = isConnectable(thing);
        row.key = thing.id() + QLatin1Char('|') + thing.host.value_or(QString());
        row.title = thing.shortName();
        row.detail = foundDetail(thing);
        if (!row.connectable)
            row.reason = foundReason(thing.what);
        (row.connectable ? first : others) << row;
    }
    return first + others;
}

QSet<QString> controlledHosts(const QList<HeldConnection> &connections, const QList<HomeDevice> &devices)
{
    QSet<QString> hosts;
    for (const HeldConnection &c : connections) {
        const QString local = QStringLiteral("local:") + c.id + QLatin1Char(':');
        bool any = false;
        bool answering = false;
        for (const HomeDevice &d : devices)
            if (d.id == c.id || d.id.startsWith(local)) {
                any = true;
                answering = answering || d.unreachable != true;
            }
        // A connection with no device yet listed counts as controlled until it is read.
        if (answering || !any)
            hosts.insert(c.host);
    }
    return hosts;
}

void FoundCardModel::show(const QList<Found> &found, const QSet<QString> &known, bool scanning)
{
    m_rows = foundRows(found, known);
    m_scanning = scanning;
    Q_EMIT changed();
}

QVariantList FoundCardModel::rows() const
{
    QVariantList list;
    for (const FoundRow &row : m_rows)
        list << QVariantMap{{QStringLiteral("key"), row.key},
                            {QStringLiteral("title"), row.title},
                            {QStringLiteral("detail"), row.detail},
                            {QStringLiteral("reason"), row.reason},
                            {QStringLiteral("connectable"), row.connectable},
                            {QStringLiteral("symbol"), HomeScan::symbol(row.found.what)}};
    return list;
}

QString FoundCardModel::status() const
{
    return m_scanning ? QStringLiteral("looking…") : QStringLiteral("found, not touched");
}

void FoundCardModel::connectRow(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows[row].connectable)
        return;
    Q_EMIT connectRequested(m_rows[row].found);
}

} // namespace mivel
