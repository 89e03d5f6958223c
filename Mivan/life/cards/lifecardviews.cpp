#include "life/cards/lifecardviews.h"

#include "life/cards/cardhelpers.h"
#include "money/moneytext.h"
#include "ui/glasscharts.h"
#include "ui/graphite.h"

#include <cmath>

namespace mivel::LifeCardViews {

namespace {

QColor hex(const char *text)
{
    return QColor::fromString(QLatin1String(text));
}

QColor categoryColour(ExpenseCategory category)
{
    return QColor::fromString(categoryHex(category));
}

QString symbolOf(const QString &currency)
{
    return symbolForCurrencyCode(isIsoCurrencyCode(currency) ? currency : currencyCode(currency).value_or(currency));
}

QVariantMap figure(const QColor &dot, const QString &label, const QString &value, bool hairline)
{
    return {{"dot", dot}, {"label", label}, {"value", value}, {"hairline", hairline}};
}

QDate todayOf(const Context &c)
{
    return c.now.toLocalTime().date();
}

} // namespace

QString money(double amount, const QString &currency, const Context &c)
{
    return moneyString(amount, currency, c.region, c.locale);
}

QString longDayText(QDate day, const QLocale &locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
    const QString d = locale.toString(day.day()), m = locale.monthName(day.month(), QLocale::ShortFormat);
    return locale.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
           (dayFirst ? d + QLatin1Char(' ') + m : m + QLatin1Char(' ') + d);
}

QString shortDayText(QDate day, const QLocale &locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    const bool dayFirst = pattern.indexOf(QLatin1Char('d')) < pattern.indexOf(QLatin1Char('M'));
    const QString d = locale.toString(day.day()), m = locale.monthName(day.month(), QLocale::ShortFormat);
    return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') +
           (dayFirst ? d + QLatin1Char(' ') + m : m + QLatin1Char(' ') + d);
}

QVariantMap spent(const LifeNumbers &n, const Context &c)
{
    const SplitAmount big = splitAmount(n.spent, n.currency, c.locale, c.region);
    QVariantMap view{{"heading", n.heading}, {"head", big.large}, {"tail", big.small}};
    QVariantMap compared{{"shown", false}};
    // Only against a whole earlier period: a statement that begins two days before this month
    // says nothing about last month.
    if (const auto cmp = n.beforeCovered ? LifeCharts::comparison(n.spent, n.before) : std::nullopt) {
        compared = {{"shown", true},
                    {"fell", cmp->fell},
                    {"chip", QString::fromUtf8(cmp->fell ? "▼ " : "▲ ") + QString::number(cmp->percent) + QLatin1Char('%')},
                    {"sentence", money(cmp->difference, n.currency, c) + (cmp->fell ? QStringLiteral(" less") : QStringLiteral(" more")) +
                                     QStringLiteral(" than ") + n.previous + QStringLiteral(" by now")},
                    {"ink", cmp->fell ? hex("#C4B5FD") : hex("#FCD34D")},
                    {"fill", Graphite::withOpacity(cmp->fell ? hex("#8B5CF6") : hex("#F59E0B"), 0.18)}};
    }
    view.insert("comparison", compared);
    QVariantList figures;
    if (n.came > 0) {
        figures << figure(hex("#C4B5FD"), QStringLiteral("Came in"), money(n.came, n.currency, c), true);
        figures << figure(hex("#FBBF24"), QStringLiteral("Went out"), money(n.spent, n.currency, c), true);
        const QString sign = n.came >= n.spent ? QStringLiteral("+") : QString(QChar(0x2212));
        figures << figure(hex("#F4F4F5"), QStringLiteral("Kept"), sign + money(std::fabs(n.came - n.spent), n.currency, c), false);
    } else {
        figures << figure(hex("#FBBF24"), QStringLiteral("Went out"), money(n.spent, n.currency, c), true);
        figures << figure(hex("#C4B5FD"), QStringLiteral("A day"), money(n.spent / std::max(n.elapsed, 1), n.currency, c), true);
        if (!n.categories.isEmpty()) {
            const ExpenseCategory most = n.categories.first().category;
            figures << figure(categoryColour(most), QStringLiteral("Most on"), categoryTitle(most), false);
        }
    }
    view.insert("figures", figures);
    return view;
}

QVariantMap ring(const LifeNumbers &n, const Context &c)
{
    const QList<LifeSlice> shown = LifeCharts::ringShown(n.categories);
    const double budget = LifeCharts::periodBudget(int(n.daily.size()), n.budgets);
    double total = 0;
    for (const LifeSlice &s : n.categories)
        total += s.spent;
    QVariantList legend;
    for (const LifeSlice &s : shown) {
        legend << QVariantMap{{"category", categoryRaw(s.category)},
                              {"title", categoryTitle(s.category)},
                              {"colour", categoryColour(s.category)},
                              {"percent", QString::number(percentOf(s.spent / std::max(total, 1.0))) + QLatin1Char('%')},
                              {"tooltip", categoryTitle(s.category) + QStringLiteral(": ") + money(s.spent, n.currency, c)}};
    }
    return {{"note", budget > 0 ? QStringLiteral("Budget ") + money(budget, n.currency, c) : QString()},
            {"total", money(double(roundedWhole(total)), n.currency, c)},
            {"under", budget > 0 ? QStringLiteral("of ") + money(budget, n.currency, c) : QStringLiteral("spent")},
            {"empty", shown.isEmpty()},
            {"legend", legend}};
}

QVariantList ringArcs(const LifeNumbers &n, double size, double lineWidth)
{
    const QList<LifeSlice> shown = LifeCharts::ringShown(n.categories);
    const QList<LifeCharts::RingArc> arcs = LifeCharts::ringArcs(LifeCharts::ringShares(shown), LifeCharts::ringRadius(size, size, lineWidth));
    QVariantList out;
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        out << QVariantMap{{"path", GlassCharts::svgPath(LifeCharts::ringArcPath(arcs[i], size, size, lineWidth))},
                           {"colour", categoryColour(shown[i].category)},
                           {"start", arcs[i].start},
                           {"end", arcs[i].end}};
    }
    return out;
}

QVariantMap week(const LifeNumbers &n, std::optional<ExpenseCategory> category, std::optional<int> hover, const Context &c)
{
    const LifeCharts::WeekView view = LifeCharts::weekView(n, category, hover);
    QVariantList days;
    for (qsizetype i = 0; i < view.days.size(); ++i) {
        const LifeCharts::WeekDay &d = view.days[i];
        days << QVariantMap{{"label", c.locale.standaloneDayName(d.date.dayOfWeek(), QLocale::NarrowFormat)},
                            {"today", i == view.days.size() - 1},
                            {"height", d.barHeight},
                            {"selected", i == view.selected},
                            {"bubble", money(double(roundedWhole(d.value)), n.currency, c)},
                            {"tooltip", longDayText(d.date, c.locale) + QStringLiteral(": ") + money(d.value, n.currency, c)}};
    }
    return {{"total", money(double(roundedWhole(view.total)), n.currency, c)},
            {"days", days},
            {"filter", category ? categoryTitle(*category) : QStringLiteral("All categories")}};
}

QVariantList weekCategories(const LifeNumbers &n)
{
    QVariantList out;
    for (const LifeSlice &s : n.categories)
        out << QVariantMap{{"category", categoryRaw(s.category)}, {"title", categoryTitle(s.category)}};
    return out;
}

QVariantMap budgets(const LifeNumbers &n, const Context &c)
{
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, n.budgets.size()); ++i) {
        const BudgetRow &r = n.budgets[i];
        const bool over = r.spent > r.budget;
        const QString spent = money(double(roundedWhole(r.spent)), n.currency, c), budget = money(r.budget, n.currency, c);
        rows << QVariantMap{{"category", categoryRaw(r.category)},
                            {"title", categoryTitle(r.category)},
                            {"symbol", categorySymbol(r.category)},
                            {"colour", categoryColour(r.category)},
                            {"fill", LifeCharts::budgetFill(r.spent, r.budget)},
                            {"over", over},
                            {"spent", spent},
                            {"budget", QStringLiteral(" / ") + budget},
                            {"spoken", categoryTitle(r.category) + QStringLiteral(": ") + spent + QStringLiteral(" of ") + budget +
                                           (over ? QStringLiteral(", over budget") : QString())},
                            {"own", r.own},
                            {"tooltip", r.own ? QStringLiteral("Your budget. Click to change it.")
                                              : QStringLiteral("Your usual over the last three months. Click to set your own.")},
                            {"amount", r.budget},
                            {"editorTitle", QStringLiteral("Monthly budget for ") + categoryTitle(r.category).toLower()}};
    }
    return {{"month", c.locale.standaloneMonthName(todayOf(c).month(), QLocale::LongFormat)},
            {"empty", n.budgets.isEmpty()},
            {"currency", symbolOf(n.currency)},
            {"rows", rows}};
}

QVariantMap wallet(const QList<Expense> &recent, const Context &c)
{
    QList<Expense> applePay;
    for (const Expense &e : recent)
        if (e.source && e.source->startsWith(QLatin1String("Apple Pay")))
            applePay << e;
    const QList<Expense> &shown = applePay.isEmpty() ? recent : applePay;
    QString cardName;
    if (!applePay.isEmpty()) {
        cardName = *applePay.first().source;
        cardName.remove(QLatin1String("Apple Pay"));
        const QString trim = QString::fromUtf8(" ·");
        qsizetype from = 0, to = cardName.size();
        while (from < to && trim.contains(cardName.at(from)))
            ++from;
        while (to > from && trim.contains(cardName.at(to - 1)))
            --to;
        cardName = cardName.mid(from, to - from);
    }
    const QString artTitle = applePay.isEmpty() ? QStringLiteral("Statement")
                             : cardName.isEmpty() ? QStringLiteral("Apple Pay")
                                                  : cardTitle(cardName);
    const std::optional<QString> digits = cardName.isEmpty() ? std::nullopt : cardLastFour(cardName);
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, shown.size()); ++i) {
        const Expense &e = shown[i];
        rows << QVariantMap{{"id", e.id.toString(QUuid::WithoutBraces)},
                            {"letter", e.merchant},
                            {"title", e.merchant},
                            {"detail", categoryTitle(e.category) + QString::fromUtf8(" · ") + recentDayText(e.date, c.now, c.locale)},
                            {"amount", (e.amount > 0 ? QStringLiteral("+") : QString()) + money(e.amount, e.currency, c)},
                            {"positive", e.amount > 0},
                            {"tint", categoryColour(e.category)}};
    }
    return {{"title", applePay.isEmpty() ? QStringLiteral("Latest payments") : QStringLiteral("Apple Pay")},
            {"art", QVariantMap{{"title", artTitle},
                                {"digits", digits.value_or(QString())},
                                {"kind", cardName.toLower().contains(QLatin1String("credit")) ? QStringLiteral("credit") : QStringLiteral("debit")}}},
            {"rows", rows}};
}

QVariantMap calendar(const LifeNumbers &n, const Context &c)
{
    const LifeCharts::CalendarView view = LifeCharts::spendingCalendar(n.month, todayOf(c), c.firstDay, c.locale);
    QVariantList tiles;
    for (const LifeCharts::CalendarTile &t : view.tiles) {
        const QDate day = view.monthStart.addDays(t.day - 1);
        tiles << QVariantMap{{"day", t.day},
                             {"fill", t.fill},
                             {"future", t.future},
                             {"today", t.today},
                             {"tooltip", t.future ? QString() : longDayText(day.isValid() ? day : view.monthStart, c.locale) +
                                                                    QStringLiteral(": ") + money(t.amount, n.currency, c)}};
    }
    return {{"month", c.locale.standaloneMonthName(todayOf(c).month(), QLocale::LongFormat)},
            {"weekdays", view.weekdays},
            {"lead", view.lead},
            {"tiles", tiles}};
}

QVariantMap safe(const LifeNumbers &n, const QList<MoneyWatch::Outgoing> &outgoing, const Context &c)
{
    const auto f = LifeCharts::safeToSpend(n, outgoing, c.now, c.region);
    if (!f)
        return {{"shown", false}, {"note", QStringLiteral("Shows once there are budgets: a month of payments sets them")}};
    const bool positive = f->perDay > 0;
    const QString minus(QChar(0x2212));
    // A day's share below nothing is shown as nothing; the line under it says the month is over budget.
    const double shownAmount = positive && std::isfinite(f->perDay) ? f->perDay : 0.0;
    const QString amount = money(double(roundedWhole(shownAmount)), n.currency, c);
    const QString line = positive ? QStringLiteral("a day for the %1 days left in %2")
                                        .arg(f->daysLeft)
                                        .arg(c.locale.monthName(todayOf(c).month(), QLocale::LongFormat))
                                  : QStringLiteral("Over budget this month");
    return {{"shown", true},
            {"amount", amount},
            {"positive", positive},
            {"line", line},
            {"spoken", amount + QLatin1Char(' ') + line},
            {"rows", QVariantList{QVariantMap{{"label", QStringLiteral("Budgets this month")},
                                              {"value", QStringLiteral("+") + money(double(roundedWhole(f->budget)), n.currency, c)}},
                                  QVariantMap{{"label", QStringLiteral("Spent so far")},
                                              {"value", minus + money(double(roundedWhole(f->spent)), n.currency, c)}},
                                  QVariantMap{{"label", QStringLiteral("Bills still to come")},
                                              {"value", minus + money(double(roundedWhole(f->bills)), n.currency, c)}}}}};
}

QVariantMap line(const LifeNumbers &n, double width, double height, int hover, const Context &c)
{
    const LifeCharts::SpendLine l = LifeCharts::spendLine(n, width, height);
    QVariantMap view{{"before", GlassCharts::svgPath(LifeCharts::spendCurve(l.previous))},
                     {"line", GlassCharts::svgPath(LifeCharts::spendCurve(l.current))},
                     {"lineOutline", GlassCharts::svgPath(GlassCharts::strokeOutline(LifeCharts::spendCurve(l.current), 2.4))},
                     {"area", GlassCharts::svgPath(LifeCharts::spendArea(l.current, height))}};
    if (l.current.isEmpty())
        view.insert("marker", QVariantMap{{"shown", false}});
    else
        view.insert("marker", QVariantMap{{"shown", true}, {"x", l.current.last().x()}, {"y", l.current.last().y()}});
    QVariantMap hovered{{"shown", false}};
    if (hover >= 0 && hover < l.totals.size()) {
        const QPointF p = l.current[hover];
        const QPointF label = LifeCharts::spendLabelCentre(l, p);
        const QDate day = todayOf(c).addDays(hover - n.elapsed + 1);
        hovered = {{"shown", true},
                   {"x", p.x()},
                   {"y", p.y()},
                   {"label", shortDayText(day.isValid() ? day : todayOf(c), c.locale) + QString::fromUtf8(" · ") +
                                 money(l.totals[hover], n.currency, c) + QStringLiteral(" so far")},
                   {"labelX", label.x()},
                   {"labelY", label.y()}};
    }
    view.insert("hover", hovered);
    const double last = l.totals.isEmpty() ? 0 : l.totals.last();
    view.insert("accessible", money(last, n.currency, c) + QStringLiteral(" by today; ") + money(n.before, n.currency, c) +
                                  QStringLiteral(" by the same day ") + n.previous);
    return view;
}

} // namespace mivel::LifeCardViews
