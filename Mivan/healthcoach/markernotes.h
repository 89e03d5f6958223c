#pragma once

// The notes under an opened lab marker: what the marker is and what moves it (a fixed table of
// 38 common tests, general wording, no advice), when to test it again, what changed in sleep,
// steps, training, food and weight in the 90 days before this test against the 90 days before the
// previous one, the supplements linked to the marker and how it moved since, and the closing
// disclaimer. Only reads what it is given; nothing here diagnoses.

#include "healthstore/healthrecords.h"
#include "healthstore/healthstore.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace mivel::health {

struct MarkerExplanation {
    QString what;  // what the marker is
    QString moves; // what moves it
    bool operator==(const MarkerExplanation &) const = default;
};

// The explanation of a marker key (LabMarker::key, exact), or none for a key outside the table.
[[nodiscard]] std::optional<MarkerExplanation> markerExplanation(const QString &key);
// Every key the table explains (38).
[[nodiscard]] QStringList explainedMarkerKeys();

// Outside its range: below a set low bound or above a set high bound (a value on a bound is
// inside). Within its range: not outside, and at least one bound set; a result without bounds is
// neither.
[[nodiscard]] bool outsideRange(const LabMarker &marker);
[[nodiscard]] bool withinRange(const LabMarker &marker);

// The suggested next test: 3 calendar months (in `zone`) after a result outside its range, else
// 12.
[[nodiscard]] QDateTime recheckDate(const LabMarker &marker, const QTimeZone &zone);
// "Worth rechecking around May 2026, or as your doctor advises." before that date; from it on
// "Due for a recheck — it was outside its range 2 months ago. Or as your doctor advises." (the
// months counted in 30-day periods) or "… — it's been a year. …".
[[nodiscard]] QString recheckText(const LabMarker &marker, const QDateTime &now, const QTimeZone &zone,
                                  const QLocale &locale);

// One logged meal's nutrients, summed over its items (a missing fibre or sugar value as 0).
struct MealNutrients {
    QDateTime date;
    double protein = 0;
    double fiber = 0;
    double sugar = 0;
};

// What changed between the 90 days before `from` (the previous test) and the 90 days before `to`
// (this one), each line only when its measure has enough data in both windows and moved enough:
// sleep and steps (20 days each, 0.33 h and 1,500 steps), training (0.75 a week), fibre, sugar and
// protein (20 days with meals each, 6 g), weight between the tests (four weigh-ins, 1 kg), and
// the supplements started after `from` up to `to`. May be empty.
[[nodiscard]] QStringList changesBetweenTests(const QDateTime &from, const QDateTime &to, const Chosen &chosen,
                                              const QList<Supplement> &supplements, const QList<MealNutrients> &meals,
                                              const QTimeZone &zone, const QLocale &locale);

inline constexpr auto kMarkerDisclaimer = "Mivel describes your results; it doesn't diagnose. Talk to your doctor "
                                          "about anything outside the range.";

// One row of the notes: a symbol, its tint ("#RRGGBB"; empty: the secondary text colour), a
// title and a text.
struct MarkerNote {
    QString symbol;
    QString tint;
    QString title;
    QString text;
    bool operator==(const MarkerNote &) const = default;
};

// The rows above the disclaimer, in order: the explanation (when the table has the key), the
// next test, the changes since the test before (when `history`, every result of the marker's key
// oldest first, has two and the changes have a line), one row per supplement linked to the
// marker in stored order.
[[nodiscard]] QList<MarkerNote> markerNotes(const LabMarker &marker, const QList<LabMarker> &history,
                                            const QList<Supplement> &supplements, const Chosen &chosen,
                                            const QList<MealNutrients> &meals, const QDateTime &now,
                                            const QTimeZone &zone, const QLocale &locale);
// The same with the changes already worked out (changesBetweenTests from the second-to-last
// result's date to `marker`'s; unused with fewer than two results), for callers that note many
// markers of the same two tests.
[[nodiscard]] QList<MarkerNote> markerNotes(const LabMarker &marker, const QList<LabMarker> &history,
                                            const QList<Supplement> &supplements, const QStringList &changes,
                                            const QDateTime &now, const QTimeZone &zone, const QLocale &locale);

} // namespace mivel::health
