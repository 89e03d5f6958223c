#pragma once

// The meal card's model: the meal of a "meal" card (the copy the tool made when it logged or
// corrected it) as the texts the card shows, the day's totals against the goals read from the
// store when the value is set and after a change, and the card's Remove with its Undo. Remove
// takes the meal out of the same store the tools use, its photo to the Trash, off the main
// thread; a failed save is shown on the card and the meal stays. Undo puts both back. Every text
// is plain; the card draws it with Text.PlainText.

#include "app/undojournal.h"
#include "food/foodtools.h"
#include "food/meals.h"
#include "healthstore/healthrecords.h"

#include <QObject>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace mivel {
class SettingsStore;
class Trash;
} // namespace mivel

namespace mivel::food {

class MealStore;

struct MealCardServices {
    // The one meal store (none: the card shows the meal, but no day and no Remove).
    std::function<MealStore &()> store;
    SettingsStore *settings = nullptr; // the goals
    Trash *trash = nullptr;            // a removed meal's photo; none: deleted
    QThreadPool *pool = nullptr;       // where Remove and Undo run; none: the global pool
    QTimeZone zone = QTimeZone::systemTimeZone();
    // The glucose readings from `from` to `to` (the health store's; none: no glucose shown).
    std::function<QList<health::HealthReading>(const QDateTime &from, const QDateTime &to)> glucose;
};

class MealCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY valueChanged)
    Q_PROPERTY(QString title READ title NOTIFY valueChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY valueChanged)
    Q_PROPERTY(QString calories READ calories NOTIFY valueChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY valueChanged)
    Q_PROPERTY(QUrl photo READ photo NOTIFY valueChanged)
    // [{name, portion, calories, amount, unit, protein, carbs, fat}] in the meal's order (the
    // macros as whole grams) (amount: the grams or ml in
    // the locale's digits, unit "g" or "ml"; both empty for a food without a portion).
    Q_PROPERTY(QVariantList foods READ foods NOTIFY valueChanged)
    // "Fiber 3 g · sugar 12 g · salt 1.2 g", empty when all three are 0.
    Q_PROPERTY(QString extras READ extras NOTIFY valueChanged)
    // [{name, grams, share}] for protein, carbs and fat.
    Q_PROPERTY(QVariantList macros READ macros NOTIFY valueChanged)
    // [{label, text, fraction, over}] for the day's energy and protein against the goals.
    Q_PROPERTY(QVariantList day READ day NOTIFY dayChanged)
    // What the meal did to blood glucose: {verdict, tone ("green", "orange", "red"), sentence,
    // baseline, points: [{minute, value}]}; empty without the sensor's readings around it.
    Q_PROPERTY(QVariantMap glucose READ glucose NOTIFY valueChanged)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY valueChanged)
    // The amounts changed in the editor and not saved yet.
    Q_PROPERTY(bool edited READ edited NOTIFY valueChanged)
    Q_PROPERTY(bool removed READ removed NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString note READ note NOTIFY stateChanged)
    Q_PROPERTY(bool noteIsProblem READ noteIsProblem NOTIFY stateChanged)
    // The detail's texts: "LUNCH · 1:30 PM", the energy's share of the day's goal ("33% of your
    // day", empty without a goal above 0), [{label, text}] for fiber, sugar and salt (always all
    // three), and the meal's own note.
    Q_PROPERTY(QString heading READ heading NOTIFY valueChanged)
    Q_PROPERTY(QString dayShare READ dayShare NOTIFY dayChanged)
    Q_PROPERTY(QVariantList pills READ pills NOTIFY valueChanged)
    Q_PROPERTY(QString mealNote READ mealNote NOTIFY valueChanged)
    // The meal as shown, as a card payload: what the editor starts from.
    Q_PROPERTY(QVariant draft READ draft NOTIFY valueChanged)
    // The last saved edit can be taken back (the meal as it was before it).
    Q_PROPERTY(bool canUndoEdit READ canUndoEdit NOTIFY stateChanged)

public:
    explicit MealCardModel(QObject *parent = nullptr);

    // Set by the health area before the first card loads (tests set their own).
    static void setServices(MealCardServices services);
    [[nodiscard]] static const MealCardServices &services();

    [[nodiscard]] QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    [[nodiscard]] bool valid() const { return m_meal.has_value(); }
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString calories() const;
    [[nodiscard]] QString symbol() const;
    [[nodiscard]] QUrl photo() const;
    [[nodiscard]] QVariantList foods() const;
    [[nodiscard]] QString extras() const;
    [[nodiscard]] QVariantList macros() const;
    [[nodiscard]] QVariantList day() const { return m_day; }
    [[nodiscard]] QVariantMap glucose() const { return m_glucose; }
    [[nodiscard]] bool canRemove() const;
    [[nodiscard]] bool removed() const { return m_removed.has_value(); }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString note() const { return m_note; }
    [[nodiscard]] bool noteIsProblem() const { return m_problem; }
    [[nodiscard]] QString heading() const;
    [[nodiscard]] QString dayShare() const;
    [[nodiscard]] QVariantList pills() const;
    [[nodiscard]] QString mealNote() const { return m_meal ? m_meal->note : QString(); }
    [[nodiscard]] QVariant draft() const;
    [[nodiscard]] bool canUndoEdit() const { return m_beforeEdit.has_value() && !m_removed; }

    // The share of a macro in the energy from protein, carbs and fat (4, 4 and 9 kcal a gram);
    // 0 when that energy isn't above 0.
    [[nodiscard]] static double macroShare(const Nutrients &total, double grams, double kcalPerGram);

    // The editor: a food's amount from the field's text once editing of it ends (the locale's
    // number, above 0 and at most kMostPortion), its nutrients in proportion; false, nothing
    // changed, for a text that isn't such an amount. Save writes the meal through the store
    // off the main thread (a failure is shown, the edits kept to try again); Cancel drops them.
    Q_INVOKABLE bool setAmount(int index, const QString &text);
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();
    [[nodiscard]] bool edited() const { return m_meal != m_saved; }
    // The editor's corrected meal (a card payload): its title, kind and foods taken into the
    // meal shown (its id, time, photo and note stay) and saved as Save saves; `editSaved` once
    // it is stored. False, nothing changed, for a payload that isn't this meal with finite
    // numbers, or while busy or removed; true with nothing to store when it changes nothing.
    Q_INVOKABLE bool saveMeal(const QVariant &edited);
    // Stores the meal as it was before the last saved edit.
    Q_INVOKABLE void undoEdit();

    Q_INVOKABLE void remove();
    Q_INVOKABLE void undo();
    // Reads the day's totals and the goals again.
    Q_INVOKABLE void refreshDay();

Q_SIGNALS:
    void valueChanged();
    void dayChanged();
    void stateChanged();
    void editSaved();

private:
    void settle(const QString &note, bool problem);

    QVariant m_value;
    std::optional<Meal> m_meal;  // as shown: with the editor's changes
    std::optional<Meal> m_saved; // as the store holds it
    std::optional<Meal> m_beforeEdit; // the store's meal before the last saved edit
    bool m_undoing = false;
    double m_goalCalories = 0;
    QVariantList m_day;
    QVariantMap m_glucose;
    std::optional<RemovedMeal> m_removed;
    bool m_busy = false;
    QString m_note;
    bool m_problem = false;
};

} // namespace mivel::food
