#include "paperwork/ordersection.h"

#include "app/relativedate.h"
#include "paperwork/carriers.h"
#include "paperwork/ordertexts.h"

#include <QSet>

namespace mivel {

namespace {

constexpr auto kTint = "#F97316";
constexpr auto kGreen = "#10B981";

const Order::Status kSteps[] = {Order::Status::Ordered, Order::Status::Shipped, Order::Status::InTransit,
                                Order::Status::OutForDelivery, Order::Status::Delivered};

} // namespace

ParcelStepsView parcelSteps(Order::Status status, bool carrierOnly)
{
    ParcelStepsView v;
    for (int i = 4; i >= 0; --i)
        if (orderStatusRank(kSteps[i]) <= orderStatusRank(status)) {
            v.current = i;
            break;
        }
    for (Order::Status s : kSteps)
        v.names << orderStatusLabel(s);
    if (carrierOnly)
        v.names[0] = QStringLiteral("Label created");
    v.spoken = orderStatusLabel(status) + QStringLiteral(", step ") + QString::number(v.current + 1) + QStringLiteral(" of 5");
    return v;
}

OrderCardView orderCardView(const Order &o, const QDateTime &now, const QString &homeCurrency, const QLocale &locale)
{
    OrderCardView v;
    v.id = o.id.toString(QUuid::WithoutBraces);
    v.merchant = o.merchant;
    // Carrier-only: the merchant is exactly a carrier's name.
    const QList<Carrier> &carriers = Carriers::all();
    const bool onlyCarrier = std::any_of(carriers.begin(), carriers.end(), [&o](const Carrier &c) { return c.name == o.merchant; });
    if (o.items && !o.items->isEmpty())
        v.subtitle = o.items->front();
    else
        v.subtitle = (onlyCarrier ? QStringLiteral("Tracking ") : QStringLiteral("Order ")) + o.number;
    v.total = orderMoneyText(o, homeCurrency);

    const Carrier *carrier = o.carrier ? Carriers::withID(*o.carrier) : nullptr;
    const QString carrierName = carrier ? carrier->name : QStringLiteral("the carrier");

    // Steps: not for returned or cancelled orders, nor for an order with no status and no number.
    const bool finishedOtherwise = o.status == Order::Status::Returned || o.status == Order::Status::Cancelled;
    if (!finishedOtherwise) {
        if (o.status == Order::Status::Delivered) {
            v.showSteps = true;
            v.steps = parcelSteps(Order::Status::Delivered, onlyCarrier);
            v.stepsTint = QString::fromLatin1(kGreen);
        } else if (o.status) {
            v.showSteps = true;
            v.steps = parcelSteps(*o.status, onlyCarrier);
            v.stepsTint = QString::fromLatin1(kTint);
        } else if (o.tracking) {
            v.showSteps = true;
            v.steps = parcelSteps(Order::Status::Ordered, onlyCarrier);
            v.stepsTint = QString::fromLatin1(kTint);
        }
    }

    v.statusWord = o.status ? orderStatusLabel(*o.status) : QStringLiteral("Order");
    const bool delivered = o.status == Order::Status::Delivered;
    v.statusSymbol = delivered ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("shippingbox");
    v.statusTint = QString::fromLatin1(delivered ? kGreen : kTint);
    v.eta = o.etaText(now, locale).value_or(QString());

    const std::optional<QDateTime> deadline = o.returnDeadline();
    if (deadline && delivered && o.keeping != true && !o.returned) {
        v.returnChip = QStringLiteral("Return by ") + dayMonthText(*deadline, locale)
                       + (o.returnSource == QLatin1String("usual") ? QStringLiteral(" · usually") : QString());
        v.returnChipTint = o.mightReturn == true ? QStringLiteral("#EF4444") : QStringLiteral("#64748B");
    }
    v.returnMenu = deadline && delivered && !o.returned;
    v.returnMenuLabel = o.mightReturn == true ? QStringLiteral("Might return") : QStringLiteral("Return?");

    if (o.liveEvent && (o.isOpen() || delivered)) {
        v.source = *o.liveEvent;
        if (o.liveAt)
            if (const std::optional<QString> when = relativeDateText(o.liveAt, now, locale))
                v.source += QStringLiteral(" · ") + *when;
        v.sourceSymbol = QStringLiteral("dot.radiowaves.left.and.right");
        v.sourceHelp = QStringLiteral("Live from ") + carrierName + QStringLiteral("'s tracking");
    } else if (o.isOpen() && o.carrier && o.updated) {
        v.source = onlyCarrier ? QStringLiteral("From ") + carrierName + QStringLiteral("'s email") : QStringLiteral("Last email");
        if (const std::optional<QString> when = relativeDateText(o.updated, now, locale))
            v.source += QStringLiteral(" · ") + *when;
        v.sourceSymbol = QStringLiteral("envelope");
        v.sourceHelp = QStringLiteral("Moves on with each email ") + carrierName + QStringLiteral(" sends");
    }

    if (carrier && o.tracking)
        if (const std::optional<QUrl> page = Carriers::trackingPage(*carrier, *o.tracking)) {
            v.track = *page;
            v.trackHelp = QStringLiteral("Opens ") + carrier->name + QStringLiteral("'s own tracking page");
        }
    v.evidence = o.evidence.value_or(QString());
    return v;
}

QString ordersSummary(std::size_t onTheWay, std::size_t returns)
{
    QStringList parts;
    if (onTheWay > 0)
        parts << QString::number(onTheWay) + QStringLiteral(" on the way");
    if (returns > 0)
        parts << QString::number(returns) + QStringLiteral(" can still go back");
    if (parts.isEmpty())
        return QStringLiteral("From your mail — confirmations, shipping and delivery");
    return parts.join(QStringLiteral(" · "));
}

std::vector<Order> orderGrid(const std::vector<Order> &onTheWay, const std::vector<Order> &returns,
                             const std::vector<Order> &delivered)
{
    std::vector<Order> grid = onTheWay;
    grid.insert(grid.end(), returns.begin(), returns.end());
    QSet<QUuid> returning;
    for (const Order &o : returns)
        returning.insert(o.id);
    int recent = 0;
    for (const Order &o : delivered) {
        if (returning.contains(o.id))
            continue;
        if (recent++ >= 4)
            break;
        grid.push_back(o);
    }
    return grid;
}

int OrderCardsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant OrderCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_cards.size()))
        return {};
    const OrderCardView &c = m_cards[std::size_t(index.row())];
    switch (role) {
    case IdRole: return c.id;
    case MerchantRole: return c.merchant;
    case SubtitleRole: return c.subtitle;
    case TotalRole: return c.total;
    case ShowStepsRole: return c.showSteps;
    case StepRole: return c.steps.current;
    case StepNamesRole: return c.steps.names;
    case StepsSpokenRole: return c.steps.spoken;
    case StepsTintRole: return c.stepsTint;
    case StatusWordRole: return c.statusWord;
    case StatusSymbolRole: return c.statusSymbol;
    case StatusTintRole: return c.statusTint;
    case EtaRole: return c.eta;
    case ReturnChipRole: return c.returnChip;
    case ReturnChipTintRole: return c.returnChipTint;
    case SourceRole: return c.source;
    case SourceSymbolRole: return c.sourceSymbol;
    case SourceHelpRole: return c.sourceHelp;
    case TrackRole: return c.track.toString(QUrl::FullyEncoded);
    case TrackHelpRole: return c.trackHelp;
    case ReturnMenuRole: return c.returnMenu;
    case ReturnMenuLabelRole: return c.returnMenuLabel;
    case EvidenceRole: return c.evidence;
    default: return {};
    }
}

QHash<int, QByteArray> OrderCardsModel::roleNames() const
{
    return {{IdRole, "orderId"},         {MerchantRole, "merchant"},       {SubtitleRole, "subtitle"},
            {TotalRole, "total"},        {ShowStepsRole, "showSteps"},     {StepRole, "step"},
            {StepNamesRole, "stepNames"}, {StepsSpokenRole, "stepsSpoken"}, {StepsTintRole, "stepsTint"},
            {StatusWordRole, "statusWord"}, {StatusSymbolRole, "statusSymbol"}, {StatusTintRole, "statusTint"},
            {EtaRole, "eta"},            {ReturnChipRole, "returnChip"},   {ReturnChipTintRole, "returnChipTint"},
            {SourceRole, "source"},      {SourceSymbolRole, "sourceSymbol"}, {SourceHelpRole, "sourceHelp"},
            {TrackRole, "trackUrl"},     {TrackHelpRole, "trackHelp"},     {ReturnMenuRole, "returnMenu"},
            {ReturnMenuLabelRole, "returnMenuLabel"}, {EvidenceRole, "evidence"}};
}

void OrderCardsModel::setCards(std::vector<OrderCardView> cards)
{
    // Same ids in the same places: change the rows in place; otherwise reset.
    bool sameRows = cards.size() == m_cards.size();
    for (std::size_t i = 0; sameRows && i < cards.size(); ++i)
        sameRows = cards[i].id == m_cards[i].id;
    if (!sameRows) {
        beginResetModel();
        m_cards = std::move(cards);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const OrderCardView &a = m_cards[i], &b = cards[i];
        const bool same = a.merchant == b.merchant && a.subtitle == b.subtitle && a.total == b.total
                          && a.showSteps == b.showSteps && a.steps == b.steps && a.stepsTint == b.stepsTint
                          && a.statusWord == b.statusWord && a.eta == b.eta && a.returnChip == b.returnChip
                          && a.returnChipTint == b.returnChipTint && a.source == b.source && a.track == b.track
                          && a.returnMenu == b.returnMenu && a.returnMenuLabel == b.returnMenuLabel
                          && a.evidence == b.evidence;
        m_cards[i] = b;
        if (!same)
            Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

OrdersSectionModel::OrdersSectionModel(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_cards(this)
{
}

void OrdersSectionModel::reload()
{
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const QString home = m_services.homeCurrency ? m_services.homeCurrency() : QStringLiteral("EUR");
    const std::vector<Order> way = m_services.orders->onTheWay(now);
    const std::vector<Order> returns = m_services.orders->returnsOpen(now);
    const std::vector<Order> delivered = m_services.orders->recentlyDelivered(now);
    const std::vector<Order> maybes = m_services.orders->maybes();
    std::vector<OrderCardView> cards;
    for (const Order &o : orderGrid(way, returns, delivered))
        cards.push_back(orderCardView(o, now, home));
    m_cards.setCards(std::move(cards));
    m_summary = ordersSummary(way.size(), returns.size());
    m_maybes.clear();
    for (const Order &o : maybes)
        m_maybes << QVariantMap{{QStringLiteral("id"), o.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("merchant"), o.merchant},
                                {QStringLiteral("title"), o.merchant + QStringLiteral(" · ") + o.number},
                                {QStringLiteral("detail"), o.evidence.value_or(QString())}};
    m_empty = way.empty() && returns.empty() && delivered.empty() && maybes.empty();
    Q_EMIT changed();
}

std::optional<Order> OrdersSectionModel::find(const QString &id) const
{
    const QUuid wanted = QUuid::fromString(id);
    for (const Order &o : m_services.orders->confirmed())
        if (o.id == wanted)
            return o;
    for (const Order &o : m_services.orders->maybes())
        if (o.id == wanted)
            return o;
    return std::nullopt;
}

void OrdersSectionModel::saved(const std::expected<void, QString> &result)
{
    m_message = result ? QString() : QStringLiteral("Your orders couldn't be saved: ") + result.error();
    m_failed = !result;
    reload();
}

void OrdersSectionModel::confirm(const QString &id)
{
    if (const std::optional<Order> o = find(id))
        saved(m_services.orders->confirm(*o));
}

void OrdersSectionModel::forget(const QString &id)
{
    if (const std::optional<Order> o = find(id))
        saved(m_services.orders->forget(*o));
}

void OrdersSectionModel::markReturn(const QString &id, const QString &entry)
{
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    const std::expected<bool, QString> changed = m_services.orders->change(QUuid::fromString(id), [&](Order &o) {
        if (entry == QLatin1String("might")) {
            o.mightReturn = true;
            o.keeping = false;
        } else if (entry == QLatin1String("keep")) {
            o.keeping = true;
            o.mightReturn = false;
        } else if (entry == QLatin1String("sent")) {
            o.returned = now;
            o.status = Order::Status::Returned;
        }
    });
    saved(changed ? std::expected<void, QString>{} : std::unexpected(changed.error()));
}

void OrdersSectionModel::track(const QString &id)
{
    for (const OrderCardView &c : m_cards.cards())
        if (c.id == id && !c.track.isEmpty() && m_services.openUrl)
            m_services.openUrl(c.track);
}

} // namespace mivel
