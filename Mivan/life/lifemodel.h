#pragma once

// The life page's state: every list the page shows, read from the money area's stores, the
// page's selection (tab, part, focus), the reading card of a dropped file, a one-line notice,
// and the counter that drives the landing of a statement. One shared model lives as long as the
// app (the life area owns it); views read it through its properties.
//
// Every property notifies only when its value really changes (lists compare element by element,
// `perMonth` also notifies when either value is not a number); `month` and `sources` always
// notify on a reload.
//
// reload() reads the stores and computes the lists on a worker thread and writes the result on
// the main thread. Reloads coalesce: a reload asked for while one runs makes exactly one more
// pass when it ends, however many were asked; a pass that ends after the model is gone writes
// nothing. `reloaded` follows every pass that wrote.
//
// Parts of the page whose stores the app doesn't keep yet (orders, documents, the vault, screen
// use of subscriptions) have no properties here.

#include "life/dropreading.h"
#include "life/liferouting.h"
#include "money/bill.h"
#include "money/expense.h"
#include "money/lockedfiles.h"
#include "money/moneyflags.h"
#include "money/moneystore.h"
#include "money/moneysummary.h"
#include "money/moneywatch.h"
#include "money/subscription.h"

#include <QHash>
#include <QUuid>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel {

class Bills;
class LifeSettings;
class LockedFiles;
class MoneyStore;
class RateSource;
class Subscriptions;

namespace MoneyWatch {
class Stores;
}

// The stores the model reads; each outlives the model. `rates` may be null (other currencies
// are then listed apart in the month's summary); `now` may be empty (the clock).
struct LifeSources {
    MoneyStore &ledger;
    Bills &bills;
    MoneyWatch::Stores &watch;
    Subscriptions &subscriptions;
    LockedFiles &locked;
    LifeSettings &settings;
    RateSource *rates = nullptr;
    std::function<QDateTime()> now;
    // The orders the money flags compare refunds with; empty until the app keeps orders.
    std::function<QList<MoneyWatch::OrderState>()> orders;
    // The days each of the given subscriptions has gone unused, by id, for the long-unused ones
    // only (the screen memory's use); none: no card says a service is unused.
    std::function<QHash<QUuid, int>(const std::vector<Subscription> &subscriptions, const QDateTime &now)> unusedDays;
};

// Everything a reload reads, as plain values.
struct LifeData {
    MoneySummary month;
    QList<Expense> recent;                 // the 30 newest expenses, newest first
    QList<MoneyStore::Source> sources;     // import sources, newest first
    std::vector<Subscription> upcoming;    // next charge within 30 days
    std::vector<Subscription> subscriptions; // current, rolled forward
    std::vector<Subscription> maybes;      // found, not confirmed
    QHash<QUuid, int> unused;              // subscription id → days unused, long-unused ones only
    std::vector<LockedFileItem> locked;    // waiting for their password
    double perMonth = 0;                   // the monthly cost in perMonthCurrency
    QString perMonthCurrency = QStringLiteral("€");
    std::vector<Bill> bills;               // confirmed, in the store's order
    std::vector<Bill> billMaybes;
    QList<MoneyWatch::Outgoing> outgoing;  // expected within 30 days, soonest first
    std::optional<MoneyWatch::Balance> balance;
    QList<MoneyWatch::Flag> flags;         // empty while money alerts are off

    // Reads every store in turn (each under its own lock, never two at once). Any thread.
    [[nodiscard]] static LifeData load(const LifeSources &sources, const QDateTime &now);
};

class LifeModel : public QObject
{
    Q_OBJECT
    // "Money" or "Documents".
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    // A LifePart raw text ("money", "payments", ... "records").
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY partChanged)
    // A one-shot section key; empty for none. The page clears it once it has acted on it.
    Q_PROPERTY(QString focus READ focus WRITE setFocus NOTIFY focusChanged)
    Q_PROPERTY(QVariantMap month READ monthValue NOTIFY monthChanged)
    Q_PROPERTY(QVariantList recent READ recentValue NOTIFY recentChanged)
    Q_PROPERTY(QVariantList sources READ sourcesValue NOTIFY sourcesChanged)
    Q_PROPERTY(QVariantList upcoming READ upcomingValue NOTIFY upcomingChanged)
    Q_PROPERTY(QVariantList subscriptions READ subscriptionsValue NOTIFY subscriptionsChanged)
    Q_PROPERTY(QVariantList maybes READ maybesValue NOTIFY maybesChanged)
    // Subscription id (as its "id") → whole days its service has gone unused, for the long-unused.
    Q_PROPERTY(QVariantMap unusedDays READ unusedDaysValue NOTIFY unusedDaysChanged)
    Q_PROPERTY(QVariantList locked READ lockedValue NOTIFY lockedChanged)
    Q_PROPERTY(double perMonth READ perMonth NOTIFY perMonthChanged)
    Q_PROPERTY(QString perMonthCurrency READ perMonthCurrency NOTIFY perMonthCurrencyChanged)
    Q_PROPERTY(QVariantList bills READ billsValue NOTIFY billsChanged)
    Q_PROPERTY(QVariantList billMaybes READ billMaybesValue NOTIFY billMaybesChanged)
    Q_PROPERTY(QVariantList outgoing READ outgoingValue NOTIFY outgoingChanged)
    // {"amount", "currency", "date", "source", "text"} or null.
    Q_PROPERTY(QVariant balance READ balanceValue NOTIFY balanceChanged)
    Q_PROPERTY(QVariantList flags READ flagsValue NOTIFY flagsChanged)
    // A progress line while a long action runs; empty for none.
    Q_PROPERTY(QString busy READ busy WRITE setBusy NOTIFY busyChanged)
    // A one-line notice: the outcome of a drop or a hand-over; empty for none.
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    // The message says what failed or was refused (drawn as an error).
    Q_PROPERTY(bool failed READ failed NOTIFY messageChanged)
    // The reading card (DropReading::toVariant) or null.
    Q_PROPERTY(QVariant reading READ readingValue NOTIFY readingChanged)
    // Statements and receipts that landed in the money part; only grows.
    Q_PROPERTY(int moneyLanded READ moneyLanded NOTIFY moneyLandedChanged)
    // Documents a drop kept (the page shows its Documents part); only grows.
    Q_PROPERTY(int documentLanded READ documentLanded NOTIFY documentLandedChanged)
    // True until the first reload has written.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum class Tab { Money, Documents };

    explicit LifeModel(LifeSources sources, QObject *parent = nullptr);
    ~LifeModel() override;

    [[nodiscard]] const LifeSources &sourcesIn() const { return m_sources; }

    // Reads the stores again (coalesced; see above). Main thread.
    Q_INVOKABLE void reload();
    // Reloads when a reload was asked for before: a change reaches the lists that are loaded.
    // Until the first reload (the page loads them when it is made) nothing shows them, and a
    // change reads nothing.
    void refresh();
    // Whether a pass is running.
    [[nodiscard]] bool reloading() const;
    // The Life tab's badge: the unpaid bills due within three days of `now` (while the bills
    // switch is on) and the subscriptions charging by then.
    [[nodiscard]] int dueSoonCount(const QDateTime &now) const;
    // Writes `data` as a reload would (change-only).
    void apply(const LifeData &data);

    // Shows the life page: sets `tab` when given, then asks the window to show the life section
    // with the focus key "documents" for the documents tab (no key otherwise). `showPage` is the
    // dashboard's (set by whoever wires the page); without it nothing opens.
    void show(std::optional<Tab> tab = std::nullopt);
    // Selects a part and stores a focus key, as a link or a landing does.
    Q_INVOKABLE void show(const QString &part, const QString &focus);
    void setShowPage(std::function<void(const QString &focus)> showPage) { m_showPage = std::move(showPage); }

    // The parts the page offers now ([{"part": "money", "title": "Money"}, ...]; bills while the
    // bills feature is on; orders and documents once the app keeps them), the part that holds a
    // section key, and where a focus key scrolls ("top" for a key that names no section).
    Q_INVOKABLE [[nodiscard]] QVariantList partItems() const;
    Q_INVOKABLE [[nodiscard]] QString partForSection(const QString &key) const { return lifePartRaw(lifePartForSection(key)); }
    Q_INVOKABLE [[nodiscard]] QString scrollTarget(const QString &key) const { return lifeScrollTarget(key); }

    [[nodiscard]] static QString tabRaw(Tab tab);
    [[nodiscard]] static std::optional<Tab> tabFromRaw(const QString &text);

    [[nodiscard]] QString tab() const { return tabRaw(m_tab); }
    void setTab(const QString &raw);
    void setTab(Tab tab);
    [[nodiscard]] Tab tabValue() const { return m_tab; }
    [[nodiscard]] QString part() const { return lifePartRaw(m_part); }
    void setPart(const QString &raw);
    void setPart(LifePart part);
    [[nodiscard]] LifePart partValue() const { return m_part; }
    [[nodiscard]] QString focus() const { return m_focus.value_or(QString()); }
    void setFocus(const QString &key);
    void setFocus(const std::optional<QString> &key);
    [[nodiscard]] const std::optional<QString> &focusValue() const { return m_focus; }

    // The typed values, for C++ readers on the main thread.
    [[nodiscard]] const LifeData &data() const { return m_data; }

    [[nodiscard]] QVariantMap monthValue() const;
    [[nodiscard]] QVariantList recentValue() const;
    [[nodiscard]] QVariantList sourcesValue() const;
    [[nodiscard]] QVariantList upcomingValue() const;
    [[nodiscard]] QVariantList subscriptionsValue() const;
    [[nodiscard]] QVariantList maybesValue() const;
    [[nodiscard]] QVariantMap unusedDaysValue() const;
    [[nodiscard]] QVariantList lockedValue() const;
    [[nodiscard]] double perMonth() const { return m_data.perMonth; }
    [[nodiscard]] QString perMonthCurrency() const { return m_data.perMonthCurrency; }
    [[nodiscard]] QVariantList billsValue() const;
    [[nodiscard]] QVariantList billMaybesValue() const;
    [[nodiscard]] QVariantList outgoingValue() const;
    [[nodiscard]] QVariant balanceValue() const;
    [[nodiscard]] QVariantList flagsValue() const;

    [[nodiscard]] QString busy() const { return m_busy.value_or(QString()); }
    void setBusy(const QString &text);
    [[nodiscard]] QString message() const { return m_message.value_or(QString()); }
    void setMessage(const QString &text) { setMessage(text, false); }
    // `failed`: the text says what failed or was refused.
    void setMessage(const QString &text, bool failed);
    [[nodiscard]] bool failed() const { return m_failed; }

    [[nodiscard]] const std::optional<DropReading> &reading() const { return m_reading; }
    [[nodiscard]] QVariant readingValue() const;
    void setReading(const std::optional<DropReading> &reading);
    // Lets the card go: clears `reading` only while it still shows the reading `id` (a second
    // drop's card is never cleared by the first one's landing).
    void clearReading(const QUuid &id);

    [[nodiscard]] int moneyLanded() const { return m_moneyLanded; }
    // Adds one landing; notifies.
    void noteMoneyLanded();
    [[nodiscard]] int documentLanded() const { return m_documentLanded; }
    // Adds one kept document; notifies.
    void noteDocumentLanded();

    [[nodiscard]] bool loading() const { return m_loading; }

Q_SIGNALS:
    void tabChanged();
    void partChanged();
    void focusChanged();
    void monthChanged();
    void recentChanged();
    void sourcesChanged();
    void upcomingChanged();
    void subscriptionsChanged();
    void maybesChanged();
    void unusedDaysChanged();
    void lockedChanged();
    void perMonthChanged();
    void perMonthCurrencyChanged();
    void billsChanged();
    void billMaybesChanged();
    void outgoingChanged();
    void balanceChanged();
    void flagsChanged();
    void busyChanged();
    void messageChanged();
    void readingChanged();
    void moneyLandedChanged();
    void documentLandedChanged();
    void loadingChanged();
    // A reload pass wrote its values.
    void reloaded();

private:
    void startPass();
    void passEnded();

    LifeSources m_sources;
    LifeData m_data;
    Tab m_tab = Tab::Money;
    LifePart m_part = LifePart::Money;
    std::optional<QString> m_focus;
    std::optional<QString> m_busy;
    std::optional<QString> m_message;
    bool m_failed = false;
    std::optional<DropReading> m_reading;
    int m_moneyLanded = 0;
    int m_documentLanded = 0;
    bool m_loading = true;
    bool m_running = false;
    bool m_again = false;
    bool m_asked = false; // a reload was asked for
    std::function<void(const QString &focus)> m_showPage;
    QFuture<LifeData> m_pass; // the pass running on a worker
};

} // namespace mivel
