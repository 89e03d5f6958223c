#pragma once

// The money watch's cards for QML. `MoneyWatchCards` (a singleton) turns the records the life
// window hands the cards into what they draw; `MoneyWatchActions` is the cards' one way to change
// the watch's files (the balance typed by the user, a flag waved through). The records travel as
// maps made by the functions below.

#include "money/moneyflags.h"
#include "money/moneywatch.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace mivel {

// {id, name, amount (null when unknown), currency, date, kind, brand}
[[nodiscard]] QVariantMap outgoingToVariant(const MoneyWatch::Outgoing &payment);
[[nodiscard]] std::optional<MoneyWatch::Outgoing> outgoingFromVariant(const QVariant &value);
// {amount, currency, date, source}; none: an invalid variant
[[nodiscard]] QVariant balanceToVariant(const std::optional<MoneyWatch::Balance> &balance);
[[nodiscard]] std::optional<MoneyWatch::Balance> balanceFromVariant(const QVariant &value);
// {id, kind, title, detail, date}
[[nodiscard]] QVariantMap flagToVariant(const MoneyWatch::Flag &flag);

class MoneyWatchCardsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MoneyWatchCards)
    QML_SINGLETON
    Q_PROPERTY(QColor tint READ tint CONSTANT)
    Q_PROPERTY(QColor flagTint READ flagTint CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] QColor tint() const;     // the money cards' violet
    [[nodiscard]] QColor flagTint() const; // the flags' orange

    // {trailing, bars: [{height, opacity, label}], rows: [{id, name, brandId, detail, amount}],
    // hasBalance, balanceLine} for payments (maps, soonest first) and a balance map or null.
    Q_INVOKABLE QVariantMap forecast(const QVariantList &outgoing, const QVariant &balance) const;
    // [{id, title, detail, symbol}] in the given order.
    Q_INVOKABLE QVariantList flagRows(const QVariantList &flags) const;
};

class MoneyWatchActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the life window over the app's money watch")
public:
    // `home` gives the home region when a balance is typed; `now` the time (tests).
    MoneyWatchActions(MoneyWatch::Stores &stores, std::function<HomeRegion()> home,
                      std::function<QDateTime()> now = {}, QObject *parent = nullptr);

    // The balance editor's text: {stored: whether a balance was kept, error: why it could not be
    // written to its file ("" when it was)}. Text without an amount stores nothing.
    Q_INVOKABLE QVariantMap saveBalance(const QString &typed);
    // "It's fine" on a flag: "" when it was written, else why not (it stays hidden this run).
    Q_INVOKABLE QString acknowledge(const QString &flagId);

private:
    MoneyWatch::Stores &m_stores;
    std::function<HomeRegion()> m_home;
    std::function<QDateTime()> m_now;
};

} // namespace mivel
