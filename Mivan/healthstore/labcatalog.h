#pragma once

// The catalogue of common lab tests: their keys, names, groups and units, the names English and
// Italian reports print them under, and the unit conversions into the catalogue's units. So one
// test keeps one history however a lab prints it. Pure; safe from any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace mivel::health {

struct LabEntry {
    QString key;   // lower case with underscores: what LabMarker::key holds for this test
    QString name;  // display name
    QString group; // one of labGroups()
    QString unit;  // the unit the catalogue keeps the test in
    QStringList aliases;
};

namespace labs {

// The 43 tests, in display order within their groups.
[[nodiscard]] const QList<LabEntry> &entries();
// The ten groups in display order; "Other" (last) holds tests outside the catalogue.
[[nodiscard]] const QStringList &groups();
// The entry whose key is exactly `key`.
[[nodiscard]] const LabEntry *entryForKey(const QString &key);

// Lower case, diacritics folded, every character but a–z, 0–9, "(", ")", "-", "+" and space made
// a space, runs of spaces made one, trimmed: "Colesterolo HDL:" gives "colesterolo hdl".
[[nodiscard]] QString normalizedName(const QString &printed);

// The test a printed name names, matched whole: the name itself is an alias, or it is an alias
// followed only by words that don't change the test (the specimen, a unit, a method: "ALT (SGPT)
// serum", "Glucose fasting plasma", "Ferritina (siero)"). A qualifier that makes another test
// ("Hemoglobin, glycated", "Bilirubin direct", "Calcium ionized", "Testosterone free") is never
// read as the plain test.
[[nodiscard]] const LabEntry *entry(const QString &printed);

// The marker key of a printed name: its entry's key, else the normalised name with "_" for
// spaces ("Anti TPO antibodies" gives "anti_tpo_antibodies").
[[nodiscard]] QString markerKey(const QString &printed);

// The factor that turns a value printed in `unit` into the catalogue unit of `key`: 1 when the
// unit is the catalogue's own (or the same measure by another name, µg/L for ng/mL), the factor
// for a known conversion (glucose mmol/L ×18.016, creatinine µmol/L ÷88.4...), none when the unit
// isn't one the catalogue knows for that test (the caller keeps the printed unit).
[[nodiscard]] std::optional<double> factor(const QString &key, const QString &unit);

// Whether a result of `key` in its catalogue unit is one a person's blood can give, between the
// most extreme results labs report (haemoglobin 1–25 g/dL, TSH up to 500 mIU/L): a value far
// outside is a misread (a decimal point lost, a column taken for another). True for a key outside
// the catalogue.
[[nodiscard]] bool plausible(const QString &key, double value);

// `value` in `from` as a value in `to`, both units known for `key` (either may be the catalogue
// unit): mg/dL and mmol/L both ways for glucose and the lipids. None when either unit is unknown.
[[nodiscard]] std::optional<double> convert(const QString &key, double value, const QString &from, const QString &to);

} // namespace labs
} // namespace mivel::health
