#include "mealcardmodel.h"

#include "app/desktopclock.h"
#include "app/futurewatch.h"
#include "app/settingsstore.h"
#include "app/skeletondate.h"
#include "coach/userprofile.h"
#include "food/mealcard.h"
#include "food/mealglucose.h"
#include "food/mealstore.h"
#include "food/nutritiongoals.h"

#include <QFileInfo>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <limits>

namespace mivel::food {

namespace {

MealCardServices &shared()
{
    static MealCardServices services;
    return services;
}

// Rounded half away from zero; a value that isn't finite or is beyond a whole number's range
// as 0 (no ordinary meal has one).
QString whole(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(std::llround(value)));
}

// The goal as a whole number, its fraction dropped.
QString truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return QStringLiteral("0");
    return QString::number(static_cast<qint64>(std::trunc(value)));
}

// The card's glucose section: the response over the readings of an hour before to four after.
QVariantMap glucoseOf(const std::optional<Meal> &meal, const MealCardServices &s)
{
    if (!meal || !s.glucose)
        return {};
    const std::optional<GlucoseResponse> response =
        glucoseResponse(meal->date, s.glucose(meal->date.addSecs(-3600), meal->date.addSecs(4 * 3600)));
    if (!response)
        return {};
    // Each point with what its chart bubble says: "At the meal", else "45 min after"; the reading;
    // how far it stands over the level before (a reading under it, +0).
    QVariantList points;
    QVariantList minutes;
    for (const GlucosePoint &p : response->curve) {
        const double minute = p.after / 60;
        const QString title = minute == 0 ? QStringLiteral("At the meal")
                                          : QString::number(qint64(std::trunc(std::clamp(minute, -1e15, 1e15))))
                                                + QStringLiteral(" min after");
        points.append(QVariantMap{{QStringLiteral("minute"), minute},
                                  {QStringLiteral("value"), p.value},
                                  {QStringLiteral("title"), title},
                                  {QStringLiteral("reading"), whole(p.value) + QStringLiteral(" mg/dL")},
                                  {QStringLiteral("note"), QStringLiteral("+") + whole(std::max(p.value - response->baseline, 0.0))
                                                               + QStringLiteral(" over before")}});
        minutes.append(minute);
    }
    return {{QStringLiteral("verdict"), response->verdict()},
            {QStringLiteral("tone"), response->verdictColour()},
            {QStringLiteral("sentence"), response->sentence() + u'.'},
            {QStringLiteral("baseline"), response->baseline},
            {QStringLiteral("points"), points},
            {QStringLiteral("minutes"), minutes}};
}

QThreadPool *poolOf(const MealCardServices &s)
{
    return s.pool ? s.pool : QThreadPool::globalInstance();
}

} // namespace

MealCardModel::MealCardModel(QObject *parent)
    : QObject(parent)
{
}

void MealCardModel::setServices(MealCardServices services)
{
    shared() = std::move(services);
}

const MealCardServices &MealCardModel::services()
{
    return shared();
}

void MealCardModel::setValue(const QVariant &value)
{
    m_value = value;
    m_meal = mealOfPayload(value);
    m_saved = m_meal;
    m_beforeEdit.reset();
    m_glucose = glucoseOf(m_meal, services());
    emit valueChanged();
    refreshDay();
}

QString MealCardModel::title() const
{
    return m_meal ? m_meal->title : QString();
}

QString MealCardModel::subtitle() const
{
    if (!m_meal)
        return QString();
    const QDateTime local = m_meal->date.toTimeZone(services().zone);
    const QLocale locale = QLocale::system();
    const QString time = clockText(local.time(), locale);
    return kindTitle(m_meal->kind) + QStringLiteral(" \u00B7 ") + time;
}

QString MealCardModel::calories() const
{
    return m_meal ? whole(m_meal->total().calories) : QString();
}

QString MealCardModel::symbol() const
{
    if (!m_meal)
        return QString();
    switch (m_meal->kind) {
    case Meal::Kind::Breakfast:
        return QStringLiteral("cup.and.saucer.fill");
    case Meal::Kind::Lunch:
        return QStringLiteral("fork.knife");
    case Meal::Kind::Dinner:
        return QStringLiteral("moon.stars.fill");
    case Meal::Kind::Snack:
        break;
    }
    return QStringLiteral("carrot.fill");
}

QUrl MealCardModel::photo() const
{
    const MealCardServices &s = services();
    if (!m_meal || !m_meal->photo || !s.store || m_removed)
        return QUrl();
    const std::optional<QString> path = s.store().photoPath(*m_meal->photo);
    if (!path || !QFileInfo(*path).isFile())
        return QUrl();
    return QUrl::fromLocalFile(*path);
}

QVariantList MealCardModel::foods() const
{
    QVariantList list;
    if (!m_meal)
        return list;
    const QLocale locale = QLocale::system();
    for (const FoodItem &item : m_meal->items) {
        const std::optional<double> amount = item.ml ? item.ml : item.grams;
        list.append(QVariantMap{
            {QStringLiteral("name"), item.name},
            {QStringLiteral("portion"), item.portion().value_or(QString())},
            {QStringLiteral("calories"), whole(item.calories) + QStringLiteral(" kcal")},
            {QStringLiteral("amount"), amount && std::isfinite(*amount) ? locale.toString(*amount, 'g', 6) : QString()},
            {QStringLiteral("unit"), item.ml ? QStringLiteral("ml") : (item.grams ? QStringLiteral("g") : QString())},
            {QStringLiteral("protein"), whole(item.protein)},
            {QStringLiteral("carbs"), whole(item.carbs)},
            {QStringLiteral("fat"), whole(item.fat)}});
    }
    return list;
}

QString MealCardModel::extras() const
{
    if (!m_meal)
        return QString();
    const Nutrients total = m_meal->total();
    if (!(total.fiber > 0) && !(total.sugar > 0) && !(total.sodium > 0))
        return QString();
    const double salt = total.sodium * 2.5 / 1000.0;
    return QStringLiteral("Fiber %1 g \u00B7 sugar %2 g \u00B7 salt %3 g")
        .arg(whole(total.fiber), whole(total.sugar),
             QString::number(std::isfinite(salt) && salt < 1e15 ? salt : 0.0, 'f', 1));
}

QString MealCardModel::heading() const
{
    if (!m_meal)
        return QString();
    const QDateTime local = m_meal->date.toTimeZone(services().zone);
    return kindTitle(m_meal->kind).toUpper() + QStringLiteral(" \u00B7 ") + clockText(local.time(), QLocale::system());
}

QString MealCardModel::dayShare() const
{
    if (!m_meal || !(m_goalCalories > 0))
        return QString();
    return whole(m_meal->total().calories / m_goalCalories * 100) + QStringLiteral("% of your day");
}

QVariantList MealCardModel::pills() const
{
    if (!m_meal)
        return {};
    const Nutrients total = m_meal->total();
    const double salt = total.sodium * 2.5 / 1000.0;
    return {QVariantMap{{QStringLiteral("label"), QStringLiteral("Fiber")}, {QStringLiteral("text"), whole(total.fiber) + QStringLiteral(" g")}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Sugar")}, {QStringLiteral("text"), whole(total.sugar) + QStringLiteral(" g")}},
            QVariantMap{{QStringLiteral("label"), QStringLiteral("Salt")},
                        {QStringLiteral("text"),
                         QString::number(std::isfinite(salt) && std::fabs(salt) < 1e15 ? salt : 0.0, 'f', 1) + QStringLiteral(" g")}}};
}

QVariant MealCardModel::draft() const
{
    if (!m_meal)
        return {};
    return mealCard(*m_meal).as<Card::Area>()->payload.toVariantMap();
}

double MealCardModel::macroShare(const Nutrients &total, double grams, double kcalPerGram)
{
    const double energy = total.protein * 4 + total.carbs * 4 + total.fat * 9;
    if (!(energy > 0) || !std::isfinite(energy) || !std::isfinite(grams))
        return 0;
    return grams * kcalPerGram / energy;
}

QVariantList MealCardModel::macros() const
{
    QVariantList list;
    if (!m_meal)
        return list;
    const Nutrients total = m_meal->total();
    const struct {
        const char *name;
        double grams;
        double factor;
    } rows[] = {{"Protein", total.protein, 4}, {"Carbs", total.carbs, 4}, {"Fat", total.fat, 9}};
    for (const auto &row : rows)
        list.append(QVariantMap{{QStringLiteral("name"), QLatin1String(row.name)},
                                {QStringLiteral("grams"), whole(row.grams) + QStringLiteral(" g")},
                                {QStringLiteral("share"), macroShare(total, row.grams, row.factor)}});
    return list;
}

void MealCardModel::refreshDay()
{
    const MealCardServices &s = services();
    QVariantList day;
    m_goalCalories = 0;
    if (m_meal && s.store) {
        const Nutrients total = s.store().totals(m_meal->date);
        NutritionGoals goals;
        if (s.settings)
            goals = NutritionGoals::load(*s.settings, nullptr, UserProfile::load(*s.settings),
                                         QDateTime::currentDateTime());
        m_goalCalories = std::isfinite(goals.calories) ? goals.calories : 0;
        const struct {
            const char *label;
            double value;
            double goal;
            const char *unit;
        } columns[] = {{"Today", total.calories, goals.calories, "kcal"}, {"Protein", total.protein, goals.protein, "g"}};
        for (const auto &c : columns) {
            const double fraction = c.value / std::max(c.goal, 1.0);
            day.append(QVariantMap{
                {QStringLiteral("label"), QLatin1String(c.label)},
                {QStringLiteral("text"), whole(c.value) + QStringLiteral(" / ") + truncated(c.goal) + u' ' + QLatin1String(c.unit)},
                {QStringLiteral("fraction"), std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0},
                {QStringLiteral("over"), c.value > c.goal * 1.1}});
        }
    }
    m_day = day;
    emit dayChanged();
}

bool MealCardModel::canRemove() const
{
    return m_meal.has_value() && static_cast<bool>(services().store);
}

void MealCardModel::settle(const QString &note, bool problem)
{
    m_busy = false;
    m_note = note;
    m_problem = problem;
    emit stateChanged();
}

bool MealCardModel::setAmount(int index, const QString &text)
{
    if (!m_meal || m_removed || m_busy || index < 0 || index >= m_meal->items.size())
        return false;
    bool ok = false;
    double amount = QLocale::system().toDouble(text.trimmed(), &ok);
    if (!ok)
        amount = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(amount) || amount <= 0 || amount > kMostPortion)
        return false;
    m_meal->items[index] = m_meal->items[index].scaled(amount);
    emit valueChanged();
    return true;
}

void MealCardModel::cancel()
{
    if (m_busy || !edited())
        return;
    m_meal = m_saved;
    m_note.clear();
    m_problem = false;
    emit stateChanged();
    emit valueChanged();
}

void MealCardModel::save()
{
    if (!m_meal || !edited() || m_busy || m_removed || !services().store)
        return;
    const MealCardServices s = services();
    m_busy = true;
    m_note.clear();
    emit stateChanged();
    const auto storeOf = s.store;
    const Meal changed = *m_meal;
    whenFinished(this, QtConcurrent::run(poolOf(s), [storeOf, changed] { return storeOf().replace(changed); }),
                 [this, changed](const std::expected<bool, QString> &saved) {
                     if (!saved) {
                         m_undoing = false;
                         settle(QStringLiteral("Couldn't save your food log, so the meal stays as it was: %1").arg(saved.error()),
                                true);
                         return;
                     }
                     if (!*saved) {
                         m_undoing = false;
                         settle(QStringLiteral("This meal isn't in your food log any more."), true);
                         return;
                     }
                     if (m_undoing)
                         m_beforeEdit.reset();
                     else
                         m_beforeEdit = m_saved;
                     m_undoing = false;
                     m_saved = changed;
                     settle(QString(), false);
                     emit valueChanged();
                     refreshDay();
                     emit editSaved();
                 });
}

bool MealCardModel::saveMeal(const QVariant &edited)
{
    if (!m_meal || m_busy || m_removed || !services().store)
        return false;
    const std::optional<Meal> read = mealOfPayload(edited);
    if (!read || read->id != m_meal->id)
        return false;
    Meal meal = *m_meal;
    meal.title = read->title;
    meal.kind = read->kind;
    meal.items = read->items;
    if (!meal.isWritable())
        return false;
    m_meal = meal;
    emit valueChanged();
    if (!this->edited()) {
        m_note.clear();
        m_problem = false;
        emit stateChanged();
        emit editSaved();
        return true;
    }
    save();
    return true;
}

void MealCardModel::undoEdit()
{
    if (!canUndoEdit() || m_busy || !services().store)
        return;
    m_meal = *m_beforeEdit;
    m_undoing = true;
    emit valueChanged();
    save();
}

void MealCardModel::remove()
{
    if (!canRemove() || m_busy || m_removed)
        return;
    const MealCardServices s = services();
    m_busy = true;
    m_note.clear();
    emit stateChanged();
    const auto storeOf = s.store;
    Trash *trash = s.trash;
    const QUuid id = m_meal->id;
    whenFinished(this, QtConcurrent::run(poolOf(s), [storeOf, trash, id] { return removeMeal(storeOf(), trash, id); }),
                 [this](const std::expected<std::optional<RemovedMeal>, QString> &gone) {
                     if (!gone) {
                         settle(QStringLiteral("Couldn't save your food log, so the meal is still there: %1").arg(gone.error()),
                                true);
                         return;
                     }
                     if (!*gone) {
                         // Already gone from the log (removed in the chat or the health page).
                         m_removed = RemovedMeal{*m_meal, std::nullopt};
                         settle(QString(), false);
                         emit valueChanged();
                         refreshDay();
                         return;
                     }
                     m_removed = **gone;
                     settle(QString(), false);
                     emit valueChanged();
                     refreshDay();
                 });
}

void MealCardModel::undo()
{
    if (!m_removed || m_busy || !services().store)
        return;
    const MealCardServices s = services();
    m_busy = true;
    emit stateChanged();
    const auto storeOf = s.store;
    Trash *trash = s.trash;
    const RemovedMeal removed = *m_removed;
    whenFinished(this, QtConcurrent::run(poolOf(s), [storeOf, trash, removed] { return putBack(storeOf(), trash, removed); }),
                 [this](const std::expected<void, QString> &back) {
                     if (!back) {
                         settle(QStringLiteral("The meal couldn't be put back: %1").arg(back.error()), true);
                         return;
                     }
                     m_removed.reset();
                     settle(QString(), false);
                     emit valueChanged();
                     refreshDay();
                 });
}

} // namespace mivel::food
