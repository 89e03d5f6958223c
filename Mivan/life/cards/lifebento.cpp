#include "life/cards/lifebento.h"

#include "app/futurewatch.h"
#include "app/settingsstore.h"
#include "life/cards/budgettext.h"
#include "life/cards/cardgeometry.h"
#include "life/cards/lifecardviews.h"
#include "money/moneystore.h"
#include "money/moneytext.h"

#include <QTimeZone>
#include <QtConcurrent/QtConcurrent>

namespace mivel {

namespace {

constexpr auto kAlertsKey = "life.moneyAlerts";

std::optional<MoneyWatch::Outgoing> outgoingFrom(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QDateTime date = map.value(QStringLiteral("date")).toDateTime();
    if (!date.isValid())
        return std::nullopt;
    MoneyWatch::Outgoing p;
    p.id = map.value(QStringLiteral("id")).toString();
    p.name = map.value(QStringLiteral("name")).toString();
    p.currency = map.value(QStringLiteral("currency")).toString();
    p.date = date;
    const QVariant amount = map.value(QStringLiteral("amount"));
    bool ok = false;
    const double a = amount.toDouble(&ok);
    if (amount.isValid() && !amount.isNull() && ok && std::isfinite(a))
        p.amount = a;
    return p;
}

} // namespace

struct LifeBento::Result {
    QString key;
    quint64 generation = 0;
    LifeNumbers numbers;
    QStringList accounts;
    QList<Expense> recent;
    bool hasRecords = false;
    QDateTime builtAt;
};

LifeBento::LifeBento(MoneyStore &money, SettingsStore &settings, QObject *parent)
    : QObject(parent)
    , m_money(money)
    , m_settings(settings)
    , m_firstDay(QLocale().firstDayOfWeek())
{
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        ++m_turn;
        keyChanged();
    });
    m_dayCheck.setInterval(std::chrono::minutes(1));
    connect(&m_dayCheck, &QTimer::timeout, this, &LifeBento::checkClock);
    m_dayCheck.start();
    const QDateTime started = now();
    m_checkedDay = started.date();
    m_checkedOffset = started.offsetFromUtc();
    m_checkedZone = QTimeZone::systemTimeZoneId();
    // A budget or the home region changed elsewhere (the settings window, a tool) is a new
    // pass too; the switch follows its setting.
    connect(&m_settings, &SettingsStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(Budgets::kKey) || key == QLatin1String("life.region")) {
            ++m_turn;
            keyChanged();
        } else if (key == QLatin1String(kAlertsKey)) {
            Q_EMIT alertsChanged();
        }
    });
}

LifeBento::~LifeBento() = default;

void LifeBento::setClock(std::function<QDateTime()> now)
{
    m_clock = std::move(now);
}

void LifeBento::setFirstDay(Qt::DayOfWeek firstDay)
{
    m_firstDay = firstDay;
}

void LifeBento::setLocale(const QLocale &locale)
{
    m_locale = locale;
}

QDateTime LifeBento::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString LifeBento::range() const
{
    return lifeRangeRaw(m_range);
}

void LifeBento::setRange(const QString &raw)
{
    const auto range = lifeRangeFromRaw(raw);
    if (!range || *range == m_range)
        return;
    m_range = *range;
    Q_EMIT rangeChanged();
    keyChanged();
}

QString LifeBento::account() const
{
    return m_account.value_or(QString());
}

void LifeBento::setAccount(const QString &account)
{
    const std::optional<QString> next = account.isEmpty() ? std::nullopt : std::optional<QString>(account);
    if (next == m_account)
        return;
    m_account = next;
    Q_EMIT accountChanged();
    keyChanged();
}

void LifeBento::setRecentCount(int count)
{
    if (count == m_recentCount)
        return;
    m_recentCount = count;
    Q_EMIT loadKeyChanged();
    keyChanged();
}

void LifeBento::setNewestId(const QString &id)
{
    if (id == m_newestId)
        return;
    m_newestId = id;
    Q_EMIT loadKeyChanged();
    keyChanged();
}

void LifeBento::setMonthSpent(double spent)
{
    if (spent == m_monthSpent || (std::isnan(spent) && std::isnan(m_monthSpent)))
        return;
    m_monthSpent = spent;
    Q_EMIT loadKeyChanged();
    keyChanged();
}

void LifeBento::setOutgoing(const QVariantList &payments)
{
    QList<MoneyWatch::Outgoing> list;
    for (const QVariant &p : payments)
        if (auto payment = outgoingFrom(p))
            list << *payment;
    m_outgoingMaps = payments;
    if (list == m_outgoing)
        return;
    m_outgoing = list;
    Q_EMIT outgoingChanged();
    ++m_revision;
    Q_EMIT numbersChanged(); // safe to spend reads them
}

void LifeBento::setOutgoing(const QList<MoneyWatch::Outgoing> &payments)
{
    if (payments == m_outgoing)
        return;
    m_outgoing = payments;
    m_outgoingMaps.clear();
    for (const MoneyWatch::Outgoing &p : payments)
        m_outgoingMaps << QVariantMap{{"id", p.id},
                                      {"name", p.name},
                                      {"amount", p.amount ? QVariant(*p.amount) : QVariant()},
                                      {"currency", p.currency},
                                      {"date", p.date}};
    Q_EMIT outgoingChanged();
    ++m_revision;
    Q_EMIT numbersChanged();
}

bool LifeBento::alerts() const
{
    return m_settings.storedBool(QString::fromLatin1(kAlertsKey), true);
}

void LifeBento::setAlerts(bool on)
{
    if (on == alerts())
        return;
    m_settings.setValue(QString::fromLatin1(kAlertsKey), on); // its change signal tells the switch
}

QVariantList LifeBento::ranges() const
{
    QVariantList out;
    for (LifeRange r : allLifeRanges())
        out << QVariantMap{{"raw", lifeRangeRaw(r)}, {"title", lifeRangeHeading(r)}};
    return out;
}

QString LifeBento::loadKey() const
{
    return QStringList{lifeRangeRaw(m_range), m_account.value_or(QString()), QString::number(m_recentCount), m_newestId,
                       QString::number(m_monthSpent, 'g', 17), QString::number(m_turn)}
        .join(QLatin1Char('|'));
}

LifeQuery LifeBento::query() const
{
    LifeQuery q;
    q.range = m_range;
    q.account = m_account;
    q.now = now();
    q.firstDay = m_firstDay;
    q.locale = m_locale;
    const HomeRegion home = homeRegion(m_settings);
    q.region = home.region;
    q.homeCurrency = home.homeCurrency();
    q.own = Budgets::read(m_settings.object(QString::fromLatin1(Budgets::kKey)).value_or(QVariant()), q.homeCurrency);
    if (m_money.lookups().subscriptionNames)
        q.subscriptionNames = m_money.lookups().subscriptionNames();
    return q;
}

void LifeBento::reload()
{
    if (m_running) {
        m_again = true;
        return;
    }
    start();
}

void LifeBento::checkClock()
{
    const QDateTime at = now();
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (at.date() == m_checkedDay && at.offsetFromUtc() == m_checkedOffset && zone == m_checkedZone)
        return;
    m_checkedDay = at.date();
    m_checkedOffset = at.offsetFromUtc();
    m_checkedZone = zone;
    clockMoved();
}

void LifeBento::clockMoved()
{
    m_midnight.stop();
    ++m_turn;
    keyChanged();
}

void LifeBento::keyChanged()
{
    if (m_running) {
        m_again = true; // one more pass once this one ends, however many changes come meanwhile
        return;
    }
    if (m_numbers && m_numbersKey == loadKey())
        return;
    start();
}

void LifeBento::start()
{
    m_running = true;
    m_again = false;
    ++m_passes;
    const quint64 generation = ++m_generation;
    const LifeQuery q = query();
    const QString key = loadKey();
    MoneyStore *money = &m_money;
    QFuture<Result> future = QtConcurrent::run(&LifeBento::compute, money, q, key, generation);
    Q_EMIT loadingChanged();
    whenFinished(this, future, [this](const Result &r) { finished(r); });
}

LifeBento::Result LifeBento::compute(MoneyStore *money, const LifeQuery &q, const QString &key, quint64 generation)
{
    // One snapshot of the ledger (a shared copy taken under its lock) for every figure.
    const QList<Expense> ledger = money->stored();
    Result r;
    r.key = key;
    r.generation = generation;
    r.numbers = LifeNumbersBuild::build(ledger, q);
    r.accounts = LifeNumbersBuild::accounts(ledger);
    r.recent = LifeNumbersBuild::newest(ledger, 30);
    r.hasRecords = !ledger.isEmpty();
    r.builtAt = q.now;
    return r;
}

void LifeBento::firstFigures()
{
    if (m_numbers || m_running)
        return;
    take(compute(&m_money, query(), loadKey(), m_generation));
}

void LifeBento::take(const Result &r)
{
    m_numbers = r.numbers;
    m_numbersKey = r.key;
    m_accounts = r.accounts;
    m_recent = r.recent;
    m_hasRecords = r.hasRecords;
    m_builtAt = r.builtAt;
    m_region = homeRegion(m_settings).region;
    // Half a second into the next day, the figures are built again for it.
    const QDateTime nextDay = r.builtAt.date().addDays(1).startOfDay().addMSecs(500);
    m_midnight.start(int(std::clamp<qint64>(now().msecsTo(nextDay), 1000, 24LL * 3600 * 1000)));
    ++m_revision;
    Q_EMIT numbersChanged();
}

void LifeBento::finished(const Result &r)
{
    m_running = false;
    const bool current = r.generation == m_generation && r.key == loadKey();
    // A pass for a key that has changed since only fills an empty bento; newer figures are
    // never replaced by older ones.
    if (current || !m_numbers)
        take(r);
    if (m_again || !current)
        start();
    else
        Q_EMIT loadingChanged();
}

namespace {
const LifeNumbers &emptyNumbers()
{
    static const LifeNumbers n;
    return n;
}
} // namespace

LifeCardViews::Context LifeBento::context() const
{
    return {m_builtAt.isValid() ? m_builtAt : now(), m_locale, m_region, m_firstDay};
}

QVariantMap LifeBento::spentView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::spent(*m_numbers, c) : QVariantMap();
}

QVariantMap LifeBento::ringView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::ring(*m_numbers, c) : QVariantMap();
}

QVariantMap LifeBento::budgetsView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::budgets(*m_numbers, c) : QVariantMap();
}

QVariantMap LifeBento::walletView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::wallet(m_recent, c) : QVariantMap();
}

QVariantMap LifeBento::calendarView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::calendar(*m_numbers, c) : QVariantMap();
}

QVariantMap LifeBento::safeView() const
{
    const LifeCardViews::Context c = context();
    return m_numbers ? LifeCardViews::safe(*m_numbers, m_outgoing, c) : QVariantMap();
}

QVariantList LifeBento::weekCategories() const
{
    return m_numbers ? LifeCardViews::weekCategories(*m_numbers) : QVariantList();
}

QVariantMap LifeBento::week(const QString &category, int hover) const
{
    const LifeCardViews::Context c = context();
    if (!m_numbers)
        return {};
    return LifeCardViews::week(*m_numbers, categoryFromRaw(category), hover >= 0 ? std::optional<int>(hover) : std::nullopt, c);
}

QVariantMap LifeBento::spendLine(double width, double height, int hover) const
{
    const LifeCardViews::Context c = context();
    return LifeCardViews::line(m_numbers ? *m_numbers : emptyNumbers(), width, height, hover, c);
}

int LifeBento::spendLinePick(double width, double height, double x) const
{
    if (!m_numbers)
        return -1;
    return LifeCharts::spendPick(LifeCharts::spendLine(*m_numbers, width, height), x);
}

QVariantList LifeBento::ringArcs(double size, double lineWidth) const
{
    return m_numbers ? LifeCardViews::ringArcs(*m_numbers, size, lineWidth) : QVariantList();
}

QString LifeBento::saveBudget(const QString &category, const QString &text)
{
    const auto c = categoryFromRaw(category);
    if (!c)
        return QStringLiteral("There's no category “%1”.").arg(category);
    const auto typed = Budgets::parseTyped(text, m_locale);
    if (!typed)
        return typed.error();
    std::optional<OwnBudget> budget;
    if (*typed) {
        // The budget is kept in the currency the figures are in, the one the editor showed.
        const QString figures = m_numbers ? m_numbers->currency : homeRegion(m_settings).homeCurrency();
        const QString code = isIsoCurrencyCode(figures) ? figures : currencyCode(figures, m_region).value_or(QString());
        if (code.isEmpty())
            return QStringLiteral("Budgets are kept in a currency, and “%1” isn't one Mivel knows.").arg(figures);
        budget = OwnBudget{**typed, code};
    }
    const auto saved = Budgets::save(m_settings, *c, budget);
    if (!saved)
        return saved.error();
    ++m_turn; // the settings' change signal may already have raised it; one more pass either way
    keyChanged();
    return QString();
}

QString LifeBento::useUsual(const QString &category)
{
    const auto c = categoryFromRaw(category);
    if (!c)
        return QStringLiteral("There's no category “%1”.").arg(category);
    const auto saved = Budgets::save(m_settings, *c, std::nullopt);
    if (!saved)
        return saved.error();
    ++m_turn;
    keyChanged();
    return QString();
}

QString LifeBento::budgetPrefill(double budget) const
{
    return mivel::budgetPrefill(budget, m_locale);
}

} // namespace mivel
