#pragma once

// The subscription card's values for QML. `SubscriptionCards.card(sub, unused)` takes a
// subscription in its stored JSON form (dates as seconds since 1970) and gives {name, brand,
// periodTitle, amountText, perWord, progress (−1 for once), nextText, origin, originSymbol,
// badges [{text, symbol, colour}], accent, note, valid}. `forget(sub, notASubscription)` is the
// card's removal; it acts on the store handed to setStore and answers why it couldn't (empty
// when it could).

#include "money/subscription.h"
#include "money/subscriptionfinder.h"

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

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
    // The finder the section's find button runs (none: the button is hidden) and whether mail is
    // being read now (the user's consent, reading not paused).
    static void setFinder(SubscriptionFinder *finder, std::function<bool()> mailRead = {});

    Q_PROPERTY(bool canFind READ canFind CONSTANT)
    [[nodiscard]] bool canFind() const;

    // The section: the header line over the kept list, a maybe's first line, the kept list
    // sorted by next charge (stored JSON forms), yes and no on a maybe, and a finder pass whose
    // result line arrives through found().
    Q_INVOKABLE QString summary(const QVariantList &kept) const;
    Q_INVOKABLE QString maybeLine(const QVariantMap &maybe) const;
    Q_INVOKABLE QVariantList sortedByNext(const QVariantList &kept) const;
    Q_INVOKABLE bool keepMaybe(const QVariantMap &maybe);
    Q_INVOKABLE bool dismissMaybe(const QVariantMap &maybe);
    Q_INVOKABLE void find();
    // The catalogue name of a brand id; empty when the catalogue lacks it.
    Q_INVOKABLE QString brandName(const QString &id) const;

Q_SIGNALS:
    void found(const QString &line);

public:

    Q_INVOKABLE QVariantMap card(const QVariantMap &sub, const QVariant &unused = QVariant()) const;
    Q_INVOKABLE QString forget(const QVariantMap &sub, bool notASubscription);
    Q_INVOKABLE QString relativeDays(double secondsSince1970) const;
    // The money views' colours for a light or dark window: primary, secondary, tertiary, card,
    // cardEdge, dialog, dialogEdge, violet (the section tint), green, orange, red.
    Q_INVOKABLE QVariantMap palette(bool dark) const;
    // A colour at an opacity.
    Q_INVOKABLE QColor alpha(const QVariant &colour, double opacity) const;

private:
    std::optional<QCoro::Task<void>> m_running;
};

} // namespace mivel
