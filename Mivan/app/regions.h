#pragma once

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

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

} // namespace mivel
