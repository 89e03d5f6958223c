#include "life/cards/comingupmodel.h"

#include "app/futurewatch.h"
#include "money/bills.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace mivel {

ComingUpModel::ComingUpModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_tick.setSingleShot(true);
    connect(&m_tick, &QTimer::timeout, this, &ComingUpModel::refresh);
    refresh();
}

ComingUpModel::~ComingUpModel()
{
    // The bill's save is short file work; the bills store may not outlive this by much.
    m_mark.waitForFinished();
}

void ComingUpModel::setBills(Bills *bills, std::function<void()> reload)
{
    m_bills = bills;
    m_reload = std::move(reload);
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {CanMarkPaidRole});
}

void ComingUpModel::setFeed(const ComingUp::Feed &feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    refresh();
}

void ComingUpModel::setClock(std::function<QDateTime()> now)
{
    m_clock = std::move(now);
    refresh();
}

void ComingUpModel::setLocale(const QLocale &locale)
{
    m_locale = locale;
    refresh();
}

void ComingUpModel::setRegion(const QString &region)
{
    m_region = region;
    refresh();
}

QDateTime ComingUpModel::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

LifeCardViews::Context ComingUpModel::context() const
{
    return {now(), m_locale, m_region, m_locale.firstDayOfWeek()};
}

int ComingUpModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ComingUpModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ComingUp::Row &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    case IdRole:
        return row.id;
    case DateRole:
        return row.date;
    case DetailRole:
        return row.detail;
    case WarningRole:
        return row.warning;
    case AmountRole:
        return row.amount;
    case FirstRole:
        return row.first;
    case CanMarkPaidRole:
        return row.payable.has_value() && m_bills != nullptr;
    default:
        return {};
    }
}

QHash<int, QByteArray> ComingUpModel::roleNames() const
{
    return {{IdRole, "paymentId"}, {DateRole, "dateText"},   {NameRole, "name"},   {DetailRole, "detail"},
            {WarningRole, "warning"}, {AmountRole, "amount"}, {FirstRole, "first"}, {CanMarkPaidRole, "canMarkPaid"}};
}

void ComingUpModel::refresh()
{
    const LifeCardViews::Context c = context();
    const QList<ComingUp::Row> next = ComingUp::rows(m_feed, c);
    const bool wasEmpty = m_rows.isEmpty();
    if (next != m_rows) {
        const bool sameIds = next.size() == m_rows.size() &&
                             std::equal(next.cbegin(), next.cend(), m_rows.cbegin(),
                                        [](const ComingUp::Row &a, const ComingUp::Row &b) { return a.id == b.id; });
        if (sameIds) {
            // The same payments in the same places: only what they say changed.
            for (qsizetype i = 0; i < next.size(); ++i) {
                if (next[i] == m_rows[i])
                    continue;
                m_rows[i] = next[i];
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
        } else {
            beginResetModel();
            m_rows = next;
            endResetModel();
        }
    }
    if (wasEmpty != m_rows.isEmpty())
        Q_EMIT emptyChanged();
    const QString note = ComingUp::headerNote(m_feed.outgoing, c);
    if (note != m_note) {
        m_note = note;
        Q_EMIT noteChanged();
    }
    m_nextRead = ComingUp::nextChange(m_feed.outgoing, c.now);
    // A timer runs on the real clock; a test clock reads again on the same schedule.
    const qint64 wait = std::clamp<qint64>(c.now.msecsTo(m_nextRead), 1000, 86'400'000);
    m_tick.start(int(wait));
}

void ComingUpModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void ComingUpModel::markPaid(const QString &id)
{
    if (!m_bills || m_marking)
        return;
    const auto row = std::find_if(m_rows.cbegin(), m_rows.cend(), [&](const ComingUp::Row &r) { return r.id == id; });
    if (row == m_rows.cend() || !row->payable)
        return;
    m_marking = *row->payable;
    setError(QString());
    Q_EMIT markingChanged();

    Bills *bills = m_bills;
    const QUuid billId = *m_marking;
    const QDateTime on = now();
    m_mark = QtConcurrent::run([bills, billId, on]() -> std::expected<void, QString> {
        std::optional<Bill> bill;
        for (const Bill &b : bills->listed())
            if (b.id == billId) {
                bill = b;
                break;
            }
        // The bills store saves a list without the bill as if it had been marked: say so instead.
        if (!bill)
            return std::unexpected(QStringLiteral("That bill isn't in your bills any more."));
        if (bill->isPaid())
            return {};
        return bills->markPaid(*bill, on);
    });
    whenFinished(this, m_mark, [this](const std::expected<void, QString> &result) { markEnded(result); });
}

void ComingUpModel::markEnded(const std::expected<void, QString> &result)
{
    m_marking.reset();
    setError(result ? QString() : result.error());
    Q_EMIT markingChanged();
    if (m_reload)
        m_reload();
    Q_EMIT marked();
}

} // namespace mivel
