#include "life/page/qml/housebillsqml.h"

#include "app/futurewatch.h"
#include "app/settingsstore.h"
#include "life/page/housebillsview.h"
#include "money/moneywatch.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace mivel {

using namespace housebills;

HouseBillsModel::HouseBillsModel(std::function<std::vector<Bill>()> bills, SettingsStore &settings,
                                 std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_bills(std::move(bills))
    , m_settings(settings)
    , m_now(std::move(now))
{
}

HouseBillsModel::~HouseBillsModel() = default;

QDateTime HouseBillsModel::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

void HouseBillsModel::reload()
{
    const quint64 generation = ++m_generation;
    ++m_loads;
    std::vector<Bill> bills = m_bills ? m_bills() : std::vector<Bill>{};
    Context context = readContext(m_settings);
    const QDateTime at = now();
    QFuture<std::optional<Summary>> future = QtConcurrent::run(QThreadPool::globalInstance(), [bills = std::move(bills), context = std::move(context), at] {
        return housebills::summary(bills, at, context);
    });
    whenFinished(this, future, [this, generation](const std::optional<Summary> &result) {
        if (generation != m_generation)
            return; // a newer load or an answer came since
        m_summary = result;
        m_loaded = true;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

std::optional<Line> HouseBillsModel::lineOf(const QString &kind) const
{
    const std::optional<Kind> k = kindFromRaw(kind);
    if (!k || !m_summary)
        return std::nullopt;
    for (const Line &l : m_summary->lines)
        if (l.kind == *k)
            return l;
    return std::nullopt;
}

void HouseBillsModel::markFine(const QString &kind)
{
    const std::optional<Line> l = lineOf(kind);
    if (!l)
        return;
    housebills::markFine(m_settings, *l);
    reload();
}

void HouseBillsModel::markNotHouse(const QString &kind)
{
    const std::optional<Line> l = lineOf(kind);
    if (!l)
        return;
    housebills::markNotHouse(m_settings, l->payeeKey);
    reload();
}

QString HouseBillsModel::hoverLabel(const QDateTime &start) const
{
    return m_summary ? housebills::hoverLabel(*m_summary, start) : QString();
}

QVariantMap HouseBillsModel::view() const
{
    if (!m_summary)
        return {};
    const Summary &s = *m_summary;
    const int n = activeMonths(s);
    QVariantMap v;
    v[QStringLiteral("wide")] = n >= 3;
    v[QStringLiteral("title")] = QStringLiteral("House bills");
    v[QStringLiteral("currency")] = s.currency;
    v[QStringLiteral("big")] = moneyString(std::round(s.perMonth), s.currency);
    v[QStringLiteral("sub")] = QStringLiteral("a month")
        + (s.withRent ? QStringLiteral(", ") + moneyString(std::round(*s.withRent), s.currency) + QStringLiteral(" with rent")
                      : QString());
    v[QStringLiteral("count")] = countSentence(n);

    QVariantList flags;
    const QList<Line> flagged = flaggedLines(s, fineKeys(m_settings));
    for (qsizetype i = 0; i < flagged.size() && i < 2; ++i)
        flags.append(QVariantMap{{QStringLiteral("kind"), kindRaw(flagged[i].kind)},
                                 {QStringLiteral("text"), flagText(flagged[i], s.currency)}});
    v[QStringLiteral("flags")] = flags;

    QVariantList rows;
    for (const Line &l : s.lines)
        rows.append(QVariantMap{{QStringLiteral("kind"), kindRaw(l.kind)},
                                {QStringLiteral("title"), kindTitle(l.kind)},
                                {QStringLiteral("detail"), rowDetail(l)},
                                {QStringLiteral("amount"), moneyString(l.latest, s.currency)},
                                {QStringLiteral("tint"), kindTint(l.kind)},
                                {QStringLiteral("rent"), l.kind == Kind::Rent},
                                {QStringLiteral("tooltip"), helpText(l)}});
    v[QStringLiteral("rows")] = rows;

    const Chart c = chart(s);
    QVariantList legend;
    for (Kind k : c.legend)
        legend.append(QVariantMap{{QStringLiteral("kind"), kindRaw(k)},
                                  {QStringLiteral("title"), kindTitle(k)},
                                  {QStringLiteral("tint"), kindTint(k)}});
    v[QStringLiteral("legend")] = legend;
    QVariantList columns;
    for (qsizetype i = 0; i < c.columns.size(); ++i) {
        const ChartColumn &col = c.columns[i];
        QVariantList parts;
        for (Kind k : col.parts)
            parts.append(QVariantMap{{QStringLiteral("value"), s.months[i].amounts.value(k)},
                                     {QStringLiteral("color"), kindTint(k)},
                                     {QStringLiteral("glows"), true}});
        columns.append(QVariantMap{{QStringLiteral("start"), col.start},
                                   {QStringLiteral("letter"), col.letter},
                                   {QStringLiteral("bright"), col.bright},
                                   {QStringLiteral("fraction"), col.fraction},
                                   {QStringLiteral("top"), std::max(col.utility, 0.01)},
                                   {QStringLiteral("parts"), parts}});
    }
    v[QStringLiteral("columns")] = columns;
    return v;
}

} // namespace mivel
