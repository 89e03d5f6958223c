#pragma once

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace mivel {

// The 24 upper-case two-letter region codes whose English names take "the" (the United States,
// the Netherlands, the Czech Republic ...).
[[nodiscard]] const QSet<QString> &theRegions();

// Upper-case three-letter region codes to two-letter ones: the 249 ISO 3166-1 alpha-3 codes plus
// ASC, CPT, CRQ, DGA, XEA, XIC, TAA and XKK as passports use them. Built once; keys are
// upper case, so look up upper-cased codes.
[[nodiscard]] const QHash<QString, QString> &alpha2ForAlpha3();
[[nodiscard]] std::optional<QString> alpha2ForAlpha3(const QString &alpha3);

// The region's name in `locale` (the code itself when the locale has no name for it); with
// language "en", "the " is put before the names in theRegions().
[[nodiscard]] QString regionName(const QString &code, const std::optional<QString> &language,
                                 const QLocale &locale = QLocale());

// The 27 member countries of the European Union (AT ... SE).
[[nodiscard]] const QSet<QString> &euCountries();

// The month and day the region's tax year starts: GB 6 April; AU, EG, PK, KE, BD 1 July; NZ, IN,
// HK 1 April; ZA 1 March; any other region (codes compared exactly, upper case) 1 January.
[[nodiscard]] std::pair<int, int> taxYearStart(const QString &region);

// The tax year that holds `date`: its label ("2025", or "2024/25" for a year that doesn't start
// on 1 January), its first day and the first day of the next.
struct TaxYear {
    QString label;
    QDate start;
    QDate end;
    bool operator==(const TaxYear &) const = default;
};
[[nodiscard]] TaxYear taxYear(const QDate &date, const QString &region);

// The local names of the periodic vehicle inspection and of the vehicle tax ("MOT", "Car tax"
// for GB; "Inspection", "Road tax" for a region without its own).
[[nodiscard]] std::pair<QString, QString> vehicleCheckNames(const QString &region);

// The years of warranty estimated for a purchase: 2 in the European Union and GB, NO, IS, LI,
// CH, TR; 1 elsewhere.
[[nodiscard]] int estimatedWarrantyYears(const QString &region);

// Whether dates written without a telling order read month first in the region (US, PH, FM,
// MH, PW, PR, GU, AS, VI, BZ).
[[nodiscard]] bool readsMonthFirst(const QString &region);

} // namespace mivel
