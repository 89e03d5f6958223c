#pragma once

// What each money card draws, worked out from the figures: texts already formatted, colours made,
// geometry in points. The QML cards only place these.
//
// spent:    heading, head, tail, comparison {shown, chip, fell, sentence}, figures [{label, value,
//           dot, hairline}]
// ring:     note, total, under, empty, legend [{category, title, colour, percent, tooltip}]
// week:     total, days [{label, today, height, selected, bubble, tooltip}], filter
// budgets:  month, empty, currency, rows [{category, title, symbol, colour, fill, over, spent,
//           budget, spoken (the row as a screen reader says it), own, tooltip, amount, editorTitle}]
// wallet:   title, art {title, digits, kind}, rows [{id, letter, title, detail, amount, positive, tint}]
// calendar: month, weekdays, lead, tiles [{day, fill, future, today, tooltip}]
// safe:     shown, note, amount, positive, line, spoken (the amount and its line as a screen
//           reader says them), rows [{label, value}]
// line:     before, area, line, lineOutline (SVG path data; the outline is the line stroked 2.4 wide), marker {shown, x, y}, hover {shown, x, y,
//           ruleX, label, labelX, labelY}, accessible

#include "life/cards/cardgeometry.h"
#include "life/cards/lifenumbers.h"
#include "money/moneywatch.h"

#include <QDateTime>
#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace mivel::LifeCardViews {

struct Context {
    QDateTime now;
    QLocale locale;
    QString region;
    Qt::DayOfWeek firstDay = Qt::Monday;
};

// An amount with its currency, the way every money view writes one.
[[nodiscard]] QString money(double amount, const QString &currency, const Context &c);
// "Tuesday, 5 Mar" in the locale's order of day and month.
[[nodiscard]] QString longDayText(QDate day, const QLocale &locale);
// "Tue 5 Mar".
[[nodiscard]] QString shortDayText(QDate day, const QLocale &locale);

[[nodiscard]] QVariantMap spent(const LifeNumbers &n, const Context &c);
[[nodiscard]] QVariantMap ring(const LifeNumbers &n, const Context &c);
[[nodiscard]] QVariantList ringArcs(const LifeNumbers &n, double size, double lineWidth);
[[nodiscard]] QVariantMap week(const LifeNumbers &n, std::optional<ExpenseCategory> category, std::optional<int> hover,
                               const Context &c);
[[nodiscard]] QVariantList weekCategories(const LifeNumbers &n);
[[nodiscard]] QVariantMap budgets(const LifeNumbers &n, const Context &c);
[[nodiscard]] QVariantMap wallet(const QList<Expense> &recent, const Context &c);
[[nodiscard]] QVariantMap calendar(const LifeNumbers &n, const Context &c);
[[nodiscard]] QVariantMap safe(const LifeNumbers &n, const QList<MoneyWatch::Outgoing> &outgoing, const Context &c);
[[nodiscard]] QVariantMap line(const LifeNumbers &n, double width, double height, int hover, const Context &c);

} // namespace mivel::LifeCardViews
