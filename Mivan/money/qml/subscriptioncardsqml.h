#pragma once

// The subscription card's values for QML. `SubscriptionCards.card(sub, unused)` takes a
// subscription in its stored JSON form (dates as seconds since 1970) and gives {name, brand,
// periodTitle, amountText, perWord, progress (−1 for once), nextText, origin, originSymbol,
// badges [{text, symbol, colour}], accent, note, valid}. `forget(sub, notASubscription)` is the
// card's removal; it acts on the store handed to setStore and answers whether it could.

#include "money/subscription.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace mivel {

class SubscriptionCardsQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SubscriptionCards)
    QML_SINGLETON
public:
    using QObject::QObject;

    // The app's store (none: removals are refused) and clock (none: the current time).
    static void setStore(Subscriptions *store);
    static void setClock(std::function<QDateTime()> clock);

    Q_INVOKABLE QVariantMap card(const QVariantMap &sub, const QVariant &unused = QVariant()) const;
    Q_INVOKABLE bool forget(const QVariantMap &sub, bool notASubscription);
    Q_INVOKABLE QString relativeDays(double secondsSince1970) const;
};

} // namespace mivel
