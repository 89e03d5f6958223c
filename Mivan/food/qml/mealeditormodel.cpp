#include "mealeditormodel.h"

#include "agent/chat/card.h"
#include "food/foodtools.h"
#include "food/mealcard.h"

#include <QLocale>

#include <cmath>

namespace mivel::food {

namespace {

// Rounded half away from zero; a value that isn't finite or is beyond a whole number's range
// as 0.
qint64 wholeOf(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return 0;
    return static_cast<qint64>(std::llround(value));
}

QString whole(double value)
{
    return QString::number(wholeOf(value));
}

// A field's number in the locale: no fraction digits when it is whole to a tenth, else one.
QString numberText(double value, int mostFractionDigits)
{
    if (!std::isfinite(value) || std::fabs(value) > 1e15)
        return QStringLiteral("0");
    const QLocale locale = QLocale();
    if (mostFractionDigits == 0)
        return locale.toString(wholeOf(value));
    const double tenths = std::round(value * 10) / 10;
    if (tenths == std::trunc(tenths))
        return locale.toString(wholeOf(tenths));
    return locale.toString(tenths, 'f', 1);
}

double amountOf(const FoodItem &item)
{
    return item.ml ? *item.ml : item.grams.value_or(0);
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == u'\v' || u == u'\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

MealEditorModel::MealEditorModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MealEditorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MealEditorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return row.id.toString(QUuid::WithoutBraces);
    case NameRole:
        return row.item.name;
    case AmountRole:
        return numberText(amountOf(row.item), 0);
    case UnitRole:
        return row.item.ml ? QStringLiteral("ml") : QStringLiteral("g");
    case CaloriesRole:
        return numberText(row.item.calories, 1);
    case ProteinRole:
        return numberText(row.item.protein, 1);
    case CarbsRole:
        return numberText(row.item.carbs, 1);
    case FatRole:
        return numberText(row.item.fat, 1);
    default:
        return {};
    }
}

QHash<int, QByteArray> MealEditorModel::roleNames() const
{
    return {{IdRole, "rowId"},       {NameRole, "name"},       {AmountRole, "amount"}, {UnitRole, "unit"},
            {CaloriesRole, "calories"}, {ProteinRole, "protein"}, {CarbsRole, "carbs"},   {FatRole, "fat"}};
}

void MealEditorModel::setValue(const QVariant &value)
{
    m_value = value;
    const std::optional<Meal> meal = mealOfPayload(value);
    beginResetModel();
    m_meal = meal;
    m_start = meal;
    m_rows.clear();
    if (meal)
        for (const FoodItem &item : meal->items)
            m_rows.append(Row{QUuid::createUuid(), item});
    endResetModel();
    emit valueChanged();
    emit mealChanged();
    emit totalsChanged();
}

void MealEditorModel::start(const Meal &meal)
{
    setValue(mealCard(meal).as<Card::Area>()->payload.toVariantMap());
}

QString MealEditorModel::title() const
{
    return m_meal ? m_meal->title : QString();
}

void MealEditorModel::setTitle(const QString &title)
{
    if (!m_meal || m_meal->title == title)
        return;
    m_meal->title = title.left(kMostNameChars);
    emit mealChanged();
    emit totalsChanged();
}

int MealEditorModel::kind() const
{
    return m_meal ? int(m_meal->kind) : int(Meal::Kind::Snack);
}

void MealEditorModel::setKind(int kind)
{
    if (!m_meal || kind < int(Meal::Kind::Breakfast) || kind > int(Meal::Kind::Snack) || kind == int(m_meal->kind))
        return;
    m_meal->kind = Meal::Kind(kind);
    emit mealChanged();
    emit totalsChanged();
}

QStringList MealEditorModel::kinds()
{
    return {kindTitle(Meal::Kind::Breakfast), kindTitle(Meal::Kind::Lunch), kindTitle(Meal::Kind::Dinner),
            kindTitle(Meal::Kind::Snack)};
}

QString MealEditorModel::totalCalories() const
{
    QList<FoodItem> items;
    for (const Row &row : m_rows)
        items.append(row.item);
    return whole(Nutrients::total(items).calories);
}

QString MealEditorModel::totalDetail() const
{
    QList<FoodItem> items;
    for (const Row &row : m_rows)
        items.append(row.item);
    const Nutrients t = Nutrients::total(items);
    return QStringLiteral("kcal \u00B7 ") + whole(t.protein) + QStringLiteral(" g protein \u00B7 ") + whole(t.carbs)
           + QStringLiteral(" g carbs \u00B7 ") + whole(t.fat) + QStringLiteral(" g fat");
}

bool MealEditorModel::nameCounts(const QString &name)
{
    for (const QChar c : name)
        if (!c.isSpace() || isLineBreak(c))
            return true;
    return false;
}

bool MealEditorModel::canSave() const
{
    if (!m_meal)
        return false;
    for (const Row &row : m_rows)
        if (nameCounts(row.item.name))
            return true;
    return false;
}

bool MealEditorModel::canAdd() const
{
    return m_meal.has_value() && m_rows.size() < kMostFoods;
}

bool MealEditorModel::edited() const
{
    const std::optional<Meal> now = resultMeal();
    return m_start && (!now || *now != *m_start);
}

std::optional<double> MealEditorModel::readNumber(const QString &text, double most)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > most)
        return std::nullopt;
    return value;
}

int MealEditorModel::indexOf(const QString &id) const
{
    const QUuid uuid(id);
    if (uuid.isNull())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == uuid)
            return int(i);
    return -1;
}

void MealEditorModel::changedRow(int row)
{
    emit dataChanged(index(row), index(row));
    emit totalsChanged();
}

bool MealEditorModel::setName(const QString &id, const QString &name)
{
    const int row = indexOf(id);
    if (row < 0)
        return false;
    const QString kept = name.left(kMostNameChars);
    if (m_rows[row].item.name != kept) {
        m_rows[row].item.name = kept;
        changedRow(row);
    }
    return true;
}

bool MealEditorModel::setAmount(const QString &id, const QString &text)
{
    const int row = indexOf(id);
    if (row < 0)
        return false;
    // A negative amount (or one that is no number, "nan") is none: 0, and the food's numbers go
    // to 0 with it. A text that isn't a number (an emptied field) or is past the largest portion
    // changes nothing.
    const QString trimmed = text.trimmed();
    bool ok = false;
    double amount = QLocale().toDouble(trimmed, &ok);
    if (!ok)
        amount = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || amount > kMostPortion)
        return false;
    if (std::isnan(amount) || amount < 0)
        amount = 0;
    m_rows[row].item = m_rows[row].item.scaled(amount);
    changedRow(row);
    return true;
}

bool MealEditorModel::setNumber(const QString &id, const QString &field, const QString &text)
{
    const int row = indexOf(id);
    if (row < 0)
        return false;
    FoodItem &item = m_rows[row].item;
    double *target = nullptr;
    double most = kMostFoodGrams;
    if (field == QLatin1String("calories")) {
        target = &item.calories;
        most = kMostFoodCalories;
    } else if (field == QLatin1String("protein")) {
        target = &item.protein;
    } else if (field == QLatin1String("carbs")) {
        target = &item.carbs;
    } else if (field == QLatin1String("fat")) {
        target = &item.fat;
    }
    const std::optional<double> value = readNumber(text, most);
    if (!target || !value)
        return false;
    *target = *value;
    changedRow(row);
    return true;
}

QString MealEditorModel::addRow()
{
    if (!canAdd())
        return QString();
    FoodItem item;
    item.grams = 100.0;
    const Row row{QUuid::createUuid(), item};
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
    emit totalsChanged();
    return row.id.toString(QUuid::WithoutBraces);
}

void MealEditorModel::removeRow(const QString &id)
{
    const int row = indexOf(id);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit totalsChanged();
}

std::optional<Meal> MealEditorModel::resultMeal() const
{
    if (!canSave())
        return std::nullopt;
    Meal meal = *m_meal;
    meal.items.clear();
    for (const Row &row : m_rows)
        if (nameCounts(row.item.name))
            meal.items.append(row.item);
    return meal;
}

QVariant MealEditorModel::result() const
{
    const std::optional<Meal> meal = resultMeal();
    if (!meal)
        return {};
    return mealCard(*meal).as<Card::Area>()->payload.toVariantMap();
}

} // namespace mivel::food
