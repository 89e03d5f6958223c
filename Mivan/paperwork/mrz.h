#pragma once

// The machine-readable zone of passports, identity cards, residence permits and visas (ICAO Doc
// 9303: TD3, two lines of 44; TD2, two lines of 36; TD1, three lines of 30), found in recognised
// text. Recognition errors are expected: lines are cleaned, letters read where digits belong are
// repaired, and the zone's own check digits decide which reading is right. A zone whose number or
// expiry fails its check digit, or whose final check digit (over the number, birth date, expiry
// and optional data) is a digit that doesn't fit, is not read at all. Only the kind, number, expiry, names and
// nationality are read; nothing here is stored or logged.

#include "paperwork/document.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace mivel {

struct MRZ {
    LifeDocument::Kind kind = LifeDocument::Kind::Passport;
    QString number;
    QDateTime expires; // the start of that day in the local time zone
    QString surname;
    QString given;
    std::optional<QString> nationality;

    bool operator==(const MRZ &) const = default;

    // The first zone in the text, two-line layouts tried before three-line ones at each line.
    [[nodiscard]] static std::optional<MRZ> parse(const QString &text, const QTimeZone &zone = QTimeZone::systemTimeZone());
    [[nodiscard]] static std::optional<MRZ> parseTD3(const QString &line1, const QString &line2,
                                                     const QTimeZone &zone = QTimeZone::systemTimeZone());
    [[nodiscard]] static std::optional<MRZ> parseTD2(const QString &line1, const QString &line2,
                                                     const QTimeZone &zone = QTimeZone::systemTimeZone());
    [[nodiscard]] static std::optional<MRZ> parseTD1(const QString &line1, const QString &line2, const QString &line3,
                                                     const QTimeZone &zone = QTimeZone::systemTimeZone());

    [[nodiscard]] static QString field(const QString &line, int start, int length);
    // O, Q, D → 0; I, L → 1; Z → 2; S → 5; G → 6; B → 8.
    [[nodiscard]] static QString asDigits(const QString &text);
    // Weights 7, 3, 1; letters 10–35; fillers and anything else 0.
    [[nodiscard]] static int checkDigit(const QString &text);
    [[nodiscard]] static std::optional<QString> checkedField(const QString &value, const QString &check, bool digitsOnly);
    // YYMMDD; 70–99 are 1970–1999, 00–69 are 2000–2069.
    [[nodiscard]] static std::optional<QDateTime> parseDate(const QString &text,
                                                            const QTimeZone &zone = QTimeZone::systemTimeZone());
    [[nodiscard]] static std::pair<QString, QString> names(const QString &field);
    [[nodiscard]] static std::optional<QString> countryCode(const QString &code);
};

} // namespace mivel
