#pragma once

// The orders section of the life page: what each order card shows (worked out here, the QML
// only draws it), the parcel steps, the section's header line, and the answers a user gives
// from the page (yes or no to an unsure order, the return menu, "Not mine — forget it",
// "Track"). Every answer changes the orders list under its lock, saves it and reloads.

#include "paperwork/order.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <functional>
#include <vector>

namespace mivel {

// The five steps a parcel goes through and where it stands.
struct ParcelStepsView {
    int current = 0;        // 0 to 4
    QStringList names;      // "Ordered" (or "Label created"), "Shipped", "On the way", "Out for delivery", "Delivered"
    QString spoken;         // "Out for delivery, step 4 of 5"
    bool operator==(const ParcelStepsView &) const = default;
};
[[nodiscard]] ParcelStepsView parcelSteps(Order::Status status, bool carrierOnly);

// Everything one order card shows.
struct OrderCardView {
    QString id;
    QString merchant;
    QString subtitle;   // the first item, "Tracking N" for a carrier-only order, else "Order N"
    QString total;      // empty: none
    bool showSteps = false;
    ParcelStepsView steps;
    QString stepsTint;
    QString statusWord;
    QString statusSymbol;
    QString statusTint;
    QString eta;        // empty: none
    QString returnChip; // empty: none
    QString returnChipTint;
    QString source;     // empty: no source line
    QString sourceSymbol;
    QString sourceHelp;
    QUrl track;         // empty: no Track button
    QString trackHelp;
    bool returnMenu = false;
    QString returnMenuLabel;
    QString evidence;
};
[[nodiscard]] OrderCardView orderCardView(const Order &order, const QDateTime &now, const QString &homeCurrency,
                                          const QLocale &locale = QLocale());

// "2 on the way · 1 can still go back"; "From your mail — confirmations, shipping and delivery".
[[nodiscard]] QString ordersSummary(std::size_t onTheWay, std::size_t returns);

// The grid's orders: on the way, open returns, then up to 4 recent deliveries not among them.
[[nodiscard]] std::vector<Order> orderGrid(const std::vector<Order> &onTheWay, const std::vector<Order> &returns,
                                           const std::vector<Order> &delivered);

// The cards of the grid, one row each (roles name the card's parts).
class OrderCardsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, MerchantRole, SubtitleRole, TotalRole, ShowStepsRole, StepRole, StepNamesRole,
        StepsSpokenRole, StepsTintRole, StatusWordRole, StatusSymbolRole, StatusTintRole, EtaRole, ReturnChipRole,
        ReturnChipTintRole, SourceRole, SourceSymbolRole, SourceHelpRole, TrackRole, TrackHelpRole, ReturnMenuRole,
        ReturnMenuLabelRole, EvidenceRole
    };
    using QAbstractListModel::QAbstractListModel;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    // Replaces the cards; rows that stay the same order are changed in place.
    void setCards(std::vector<OrderCardView> cards);
    [[nodiscard]] const std::vector<OrderCardView> &cards() const { return m_cards; }

private:
    std::vector<OrderCardView> m_cards;
};

class OrdersSectionModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QObject *cards READ cardsObject CONSTANT)
    // The unsure orders: {id, merchant, title, detail}.
    Q_PROPERTY(QVariantList maybes READ maybes NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The message says what failed (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    // The loose ends shown above the orders (a LooseEndsModel); null: none.
    Q_PROPERTY(QObject *looseEnds READ looseEnds CONSTANT)
public:
    struct Services {
        Orders *orders = nullptr;
        std::function<QDateTime()> now;
        std::function<QString()> homeCurrency;
        // Opens a tracking page in the user's browser.
        std::function<void(const QUrl &)> openUrl;
        QObject *looseEnds = nullptr;
    };
    explicit OrdersSectionModel(Services services, QObject *parent = nullptr);

    [[nodiscard]] QString summary() const { return m_summary; }
    [[nodiscard]] QObject *cardsObject() { return &m_cards; }
    [[nodiscard]] OrderCardsModel &cards() { return m_cards; }
    [[nodiscard]] QVariantList maybes() const { return m_maybes; }
    [[nodiscard]] bool empty() const { return m_empty; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool failed() const { return m_failed; }
    [[nodiscard]] QObject *looseEnds() const { return m_services.looseEnds; }

    // Reads the orders list again (main thread; the list is small and read under its lock).
    Q_INVOKABLE void reload();
    // "Yes" / "No" on an unsure order.
    Q_INVOKABLE void confirm(const QString &id);
    Q_INVOKABLE void forget(const QString &id);
    // The return menu: "might", "keep" or "sent".
    Q_INVOKABLE void markReturn(const QString &id, const QString &entry);
    Q_INVOKABLE void track(const QString &id);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] std::optional<Order> find(const QString &id) const;
    void saved(const std::expected<void, QString> &result);

    Services m_services;
    OrderCardsModel m_cards;
    QString m_summary;
    QVariantList m_maybes;
    bool m_empty = true;
    QString m_message;
    bool m_failed = false;
};

} // namespace mivel
