#pragma once

// The meal editor's model: a copy of one logged meal (a meal card's payload) whose title, kind
// and foods the user corrects, and nothing else of it. Each food is a row with its own id: its
// name, its amount (ml for a drink, else grams) and its energy, protein, carbs and fat. A new
// amount moves every nutrient of the food in proportion (FoodItem::scaled); the four numbers are
// set as typed. A number is taken only as a whole text once its field's editing ends, and only
// when it reads as a number in the locale (or in plain digits) that isn't negative and stays
// within what the food tools accept; anything else is refused and the row keeps what it had.
// The totals of all rows, blank names included, are live. `result` is the corrected meal: the
// rows with a name that isn't blank (spaces and tabs don't count, a line break does), the names
// as typed. It writes nothing: its owner saves the result.

#include "food/meals.h"

#include <QAbstractListModel>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace mivel::food {

class MealEditorModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The meal to edit, as a meal card's payload; setting it starts the editor over.
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY valueChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY mealChanged)
    // 0 breakfast, 1 lunch, 2 dinner, 3 snack; `kinds` are their names.
    Q_PROPERTY(int kind READ kind WRITE setKind NOTIFY mealChanged)
    Q_PROPERTY(QStringList kinds READ kinds CONSTANT)
    // The totals line: the energy as a whole number, then "kcal · 12 g protein · ...".
    Q_PROPERTY(QString totalCalories READ totalCalories NOTIFY totalsChanged)
    Q_PROPERTY(QString totalDetail READ totalDetail NOTIFY totalsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY totalsChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY totalsChanged)
    Q_PROPERTY(bool edited READ edited NOTIFY totalsChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, AmountRole, UnitRole, CaloriesRole, ProteinRole, CarbsRole, FatRole };
    Q_ENUM(Role)

    struct Row {
        QUuid id;
        FoodItem item;
        bool operator==(const Row &) const = default;
    };

    explicit MealEditorModel(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    // The same, from a meal (tests and C++ owners).
    void start(const Meal &meal);
    [[nodiscard]] bool valid() const { return m_meal.has_value(); }
    [[nodiscard]] QString title() const;
    void setTitle(const QString &title);
    [[nodiscard]] int kind() const;
    void setKind(int kind);
    [[nodiscard]] static QStringList kinds();
    [[nodiscard]] QString totalCalories() const;
    [[nodiscard]] QString totalDetail() const;
    [[nodiscard]] bool canSave() const;
    [[nodiscard]] bool canAdd() const;
    [[nodiscard]] bool edited() const;
    [[nodiscard]] const QList<Row> &rows() const { return m_rows; }

    // The row `id` (its text form): false, nothing changed, when there is no such row or the
    // text isn't such a number. An amount below 0 is taken as 0; kcal, protein, carbs and fat are
    // 0 or more.
    Q_INVOKABLE bool setName(const QString &id, const QString &name);
    Q_INVOKABLE bool setAmount(const QString &id, const QString &text);
    // `field`: "calories", "protein", "carbs" or "fat".
    Q_INVOKABLE bool setNumber(const QString &id, const QString &field, const QString &text);
    // A new food at the end: no name, 100 g, every number 0. Its id.
    Q_INVOKABLE QString addRow();
    Q_INVOKABLE void removeRow(const QString &id);

    // The corrected meal; none when there is no meal or every name is blank.
    [[nodiscard]] std::optional<Meal> resultMeal() const;
    // The same as a meal card's payload (null when none), for the owner's save.
    Q_INVOKABLE QVariant result() const;

    // A name counts when it isn't empty once spaces other than line breaks are trimmed.
    [[nodiscard]] static bool nameCounts(const QString &name);
    // A number typed into a field: the locale's, else plain digits; none for other text, a value
    // that isn't finite, one below 0 or one above `most`.
    [[nodiscard]] static std::optional<double> readNumber(const QString &text, double most);

Q_SIGNALS:
    void valueChanged();
    void mealChanged();
    void totalsChanged();

private:
    [[nodiscard]] int indexOf(const QString &id) const;
    void changedRow(int row);

    QVariant m_value;
    std::optional<Meal> m_meal; // with the edited title and kind
    std::optional<Meal> m_start;
    QList<Row> m_rows;
};

} // namespace mivel::food
