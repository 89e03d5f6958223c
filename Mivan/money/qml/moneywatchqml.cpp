#include "money/qml/moneywatchqml.h"

#include "app/colour.h"
#include "money/forecastcard.h"

#include <QDateTime>

namespace mivel {

namespace {

QString unsaved(const QString &why)
{
    return QStringLiteral("Kept for now, but it couldn't be saved: %1").arg(why);
}

} // namespace

QVariantMap outgoingToVariant(const MoneyWatch::Outgoing &p)
{
    return {{"id", p.id},
            {"name", p.name},
            {"amount", p.amount ? QVariant(*p.amount) : QVariant()},
            {"currency", p.currency},
            {"date", p.date},
            {"kind", MoneyWatch::kindRaw(p.kind)},
            {"brand", p.brand ? QVariant(*p.brand) : QVariant()}};
}

std::optional<MoneyWatch::Outgoing> outgoingFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const auto kind = MoneyWatch::kindFromRaw(map.value("kind").toString());
    const QDateTime date = map.value("date").toDateTime();
    if (!kind || !date.isValid())
        return std::nullopt;
    MoneyWatch::Outgoing p;
    p.id = map.value("id").toString();
    p.name = map.value("name").toString();
    const QVariant amount = map.value("amount");
    bool ok = false;
    const double a = amount.toDouble(&ok);
    if (amount.isValid() && !amount.isNull() && ok && std::isfinite(a))
        p.amount = a;
    p.currency = map.value("currency").toString();
    p.date = date;
    p.kind = *kind;
    const QString brand = map.value("brand").toString();
    if (!brand.isEmpty())
        p.brand = brand;
    return p;
}

QVariant balanceToVariant(const std::optional<MoneyWatch::Balance> &b)
{
    if (!b)
        return {};
    return QVariantMap{{"amount", b->amount}, {"currency", b->currency}, {"date", b->date}, {"source", b->source}};
}

std::optional<MoneyWatch::Balance> balanceFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double amount = map.value("amount").toDouble(&ok);
    const QDateTime date = map.value("date").toDateTime();
    if (!ok || !std::isfinite(amount) || !date.isValid())
        return std::nullopt;
    return MoneyWatch::Balance{amount, map.value("currency").toString(), date, map.value("source").toString()};
}

QVariantMap flagToVariant(const MoneyWatch::Flag &f)
{
    return {{"id", f.id}, {"kind", MoneyWatch::kindRaw(f.kind)}, {"title", f.title}, {"detail", f.detail}, {"date", f.date}};
}

QColor MoneyWatchCardsQml::tint() const
{
    return Color::fromHex(QStringLiteral("#8B5CF6"));
}

QColor MoneyWatchCardsQml::flagTint() const
{
    return Color::fromHex(QStringLiteral("#F97316"));
}

QVariantMap MoneyWatchCardsQml::forecast(const QVariantList &outgoing, const QVariant &balance) const
{
    QList<MoneyWatch::Outgoing> payments;
    for (const QVariant &v : outgoing)
        if (const auto p = outgoingFromVariant(v))
            payments.append(*p);
    const MoneyWatch::ForecastCardView view =
        MoneyWatch::forecastCardView(payments, balanceFromVariant(balance), QDateTime::currentDateTime());
    QVariantList bars;
    for (const auto &bar : view.bars)
        bars.append(QVariantMap{{"height", bar.height}, {"opacity", bar.opacity}, {"label", bar.label}});
    QVariantList rows;
    for (const auto &row : view.rows)
        rows.append(QVariantMap{{"id", row.id},
                                {"name", row.name},
                                {"brandId", row.brandId},
                                {"detail", row.detail},
                                {"amount", row.amount}});
    return {{"trailing", view.trailing},
            {"empty", payments.isEmpty()},
            {"bars", bars},
            {"rows", rows},
            {"hasBalance", view.hasBalance},
            {"balanceLine", view.balanceLine}};
}

QVariantList MoneyWatchCardsQml::flagRows(const QVariantList &flags) const
{
    QVariantList rows;
    for (const QVariant &v : flags) {
        const QVariantMap map = v.toMap();
        const QString kind = map.value("kind").toString();
        MoneyWatch::Flag::Kind k = MoneyWatch::Flag::Kind::Twice;
        if (kind == QLatin1String("firstLarge"))
            k = MoneyWatch::Flag::Kind::FirstLarge;
        else if (kind == QLatin1String("refund"))
            k = MoneyWatch::Flag::Kind::Refund;
        rows.append(QVariantMap{{"id", map.value("id")},
                                {"title", map.value("title")},
                                {"detail", map.value("detail")},
                                {"symbol", MoneyWatch::flagSymbol(k)}});
    }
    return rows;
}

MoneyWatchActions::MoneyWatchActions(MoneyWatch::Stores &stores, std::function<HomeRegion()> home,
                                     std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , m_stores(stores)
    , m_home(std::move(home))
    , m_now(std::move(now))
{
}

QVariantMap MoneyWatchActions::saveBalance(const QString &typed)
{
    const std::optional<double> amount = MoneyWatch::typedBalance(typed);
    if (!amount)
        return {{"stored", false}, {"error", QString()}};
    const HomeRegion home = m_home ? m_home() : HomeRegion{};
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    const auto saved = m_stores.setTypedBalance(*amount, home.homeCurrency(), now);
    return {{"stored", true}, {"error", saved ? QString() : unsaved(saved.error())}};
}

QString MoneyWatchActions::acknowledge(const QString &flagId)
{
    const auto saved = m_stores.acknowledge(flagId);
    return saved ? QString() : unsaved(saved.error());
}

} // namespace mivel
