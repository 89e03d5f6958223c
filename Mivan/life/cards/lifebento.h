#pragma once

// The money bento's model: one LifeNumbers for the chosen range and account, built off the main
// thread from a snapshot of the ledger, and what each of its seven cards draws from it. A new
// pass starts when the load key changes (range, account, the page's cheap summary of the ledger,
// a saved budget, a new day); while one runs, further changes coalesce into one more pass, and a
// pass whose key is no longer current never replaces newer figures.

#include "life/cards/lifecardviews.h"
#include "life/cards/lifenumbers.h"
#include "money/moneywatch.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace mivel {

class MoneyStore;
class SettingsStore;

class LifeBento : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the life page's area with the money stores")

    // "week", "month", "quarter" or "year"; other texts are ignored.
    Q_PROPERTY(QString range READ range WRITE setRange NOTIFY rangeChanged)
    // The account the figures are narrowed to; empty for every account.
    Q_PROPERTY(QString account READ account WRITE setAccount NOTIFY accountChanged)
    // The page's cheap summary of the ledger (the life model's recent count, newest id and the
    // month's spent amount): a change starts a new pass.
    Q_PROPERTY(int recentCount READ recentCount WRITE setRecentCount NOTIFY loadKeyChanged)
    Q_PROPERTY(QString newestId READ newestId WRITE setNewestId NOTIFY loadKeyChanged)
    Q_PROPERTY(double monthSpent READ monthSpent WRITE setMonthSpent NOTIFY loadKeyChanged)
    // The payments expected to leave the account (the money watch's maps: id, name, amount,
    // currency, date, kind), for safe to spend.
    Q_PROPERTY(QVariantList outgoing READ outgoing WRITE setOutgoing NOTIFY outgoingChanged)
    // The money-alerts switch ("life.moneyAlerts", on unless turned off).
    Q_PROPERTY(bool alerts READ alerts WRITE setAlerts NOTIFY alertsChanged)

    Q_PROPERTY(bool ready READ ready NOTIFY numbersChanged)     // figures exist
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged) // a pass is running
    Q_PROPERTY(bool hasRecords READ hasRecords NOTIFY numbersChanged)
    Q_PROPERTY(QStringList accounts READ accounts NOTIFY numbersChanged)
    Q_PROPERTY(QVariantList ranges READ ranges CONSTANT) // [{raw, title}] for the range menu

    // What each card draws (see lifecardviews.h for the keys).
    Q_PROPERTY(QVariantMap spent READ spentView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantMap ring READ ringView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantMap budgets READ budgetsView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantMap wallet READ walletView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantMap calendar READ calendarView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantMap safe READ safeView NOTIFY numbersChanged)
    Q_PROPERTY(QVariantList weekCategories READ weekCategories NOTIFY numbersChanged)

    Q_PROPERTY(int passes READ passes NOTIFY loadingChanged) // passes started so far
    // Raised with every change of what the cards draw, for bindings over the calls below.
    Q_PROPERTY(int revision READ revision NOTIFY numbersChanged)

public:
    LifeBento(MoneyStore &money, SettingsStore &settings, QObject *parent = nullptr);
    ~LifeBento() override;

    // Tests and benchmarks: the clock, the first day of the week and the locale.
    void setClock(std::function<QDateTime()> now);
    void setFirstDay(Qt::DayOfWeek firstDay);
    void setLocale(const QLocale &locale);

    [[nodiscard]] QString range() const;
    void setRange(const QString &raw);
    [[nodiscard]] QString account() const;
    void setAccount(const QString &account);
    [[nodiscard]] int recentCount() const { return m_recentCount; }
    void setRecentCount(int count);
    [[nodiscard]] QString newestId() const { return m_newestId; }
    void setNewestId(const QString &id);
    [[nodiscard]] double monthSpent() const { return m_monthSpent; }
    void setMonthSpent(double spent);
    [[nodiscard]] QVariantList outgoing() const { return m_outgoingMaps; }
    void setOutgoing(const QVariantList &payments);
    void setOutgoing(const QList<MoneyWatch::Outgoing> &payments);
    [[nodiscard]] bool alerts() const;
    void setAlerts(bool on);

    [[nodiscard]] bool ready() const { return m_numbers.has_value(); }
    [[nodiscard]] bool loading() const { return m_running; }
    [[nodiscard]] bool hasRecords() const { return m_hasRecords; }
    [[nodiscard]] QStringList accounts() const { return m_accounts; }
    [[nodiscard]] QVariantList ranges() const;
    [[nodiscard]] int passes() const { return m_passes; }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] const std::optional<LifeNumbers> &numbers() const { return m_numbers; }

    [[nodiscard]] QVariantMap spentView() const;
    [[nodiscard]] QVariantMap ringView() const;
    [[nodiscard]] QVariantMap budgetsView() const;
    [[nodiscard]] QVariantMap walletView() const;
    [[nodiscard]] QVariantMap calendarView() const;
    [[nodiscard]] QVariantMap safeView() const;
    [[nodiscard]] QVariantList weekCategories() const;

    // The week card for a category raw value ("" for all) and a hovered day (-1 for none).
    Q_INVOKABLE QVariantMap week(const QString &category, int hover) const;
    // The spend line in a width × height frame, with a hovered day (-1 for none).
    Q_INVOKABLE QVariantMap spendLine(double width, double height, int hover) const;
    // The spend line's day under the pointer at x; -1 when there is none.
    Q_INVOKABLE int spendLinePick(double width, double height, double x) const;
    // The ring's arcs as stroke paths in a size × size box for a ring `lineWidth` thick.
    Q_INVOKABLE QVariantList ringArcs(double size, double lineWidth) const;

    // The budget editor: saves the typed amount for the category as its own budget (an empty
    // text goes back to the usual), or says why not; "" when saved. A new pass follows a save.
    Q_INVOKABLE QString saveBudget(const QString &category, const QString &text);
    // Removes the category's own budget; "" when done, else why not.
    Q_INVOKABLE QString useUsual(const QString &category);
    // The editor's starting text for a row's budget, in the user's way of writing numbers and
    // to the cent, so a Save without a change keeps the budget as it was.
    Q_INVOKABLE QString budgetPrefill(double budget) const;

    // Starts a pass now (or one more after the running one).
    Q_INVOKABLE void reload();
    // When the bento first shows and no figures exist yet: builds them at once on this thread so
    // the first frame already shows filled cards (a few milliseconds at 50,000 records); every
    // later pass runs off the main thread.
    Q_INVOKABLE void firstFigures();
    // Today moved under the midnight timer (a wake from sleep, a new zone): the figures are
    // built again for the day it is now, and the timer armed from there.
    void clockMoved();
    // The minute's look for a new day or zone (what its timer runs), for tests.
    void checkClock();

Q_SIGNALS:
    void rangeChanged();
    void accountChanged();
    void loadKeyChanged();
    void outgoingChanged();
    void alertsChanged();
    void numbersChanged();
    void loadingChanged();

private:
    struct Result;
    [[nodiscard]] QString loadKey() const;
    [[nodiscard]] LifeQuery query() const;
    void keyChanged();
    void start();
    void finished(const Result &result);
    void take(const Result &result);
    [[nodiscard]] static Result compute(MoneyStore *money, const LifeQuery &q, const QString &key, quint64 generation);
    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] LifeCardViews::Context context() const;

    MoneyStore &m_money;
    SettingsStore &m_settings;
    std::function<QDateTime()> m_clock;
    Qt::DayOfWeek m_firstDay;
    QLocale m_locale;

    LifeRange m_range = LifeRange::Month;
    std::optional<QString> m_account;
    int m_recentCount = 0;
    QString m_newestId;
    double m_monthSpent = 0;
    int m_turn = 0;
    QVariantList m_outgoingMaps;
    QList<MoneyWatch::Outgoing> m_outgoing;

    std::optional<LifeNumbers> m_numbers;
    QString m_numbersKey;
    QStringList m_accounts;
    QList<Expense> m_recent;
    QString m_region;
    QDateTime m_builtAt;
    bool m_hasRecords = false;
    bool m_running = false;
    bool m_again = false;
    quint64 m_generation = 0;
    int m_passes = 0;
    int m_revision = 0;
    QTimer m_midnight; // a new day: today's tile, the last seven days and safe to spend move on
    // A new day or zone the midnight timer can't see (it stands still while the computer sleeps):
    // looked for once a minute; a wake from sleep is told through clockMoved by the page's area.
    QTimer m_dayCheck;
    QDate m_checkedDay;
    int m_checkedOffset = 0;
    QByteArray m_checkedZone;
};

} // namespace mivel
