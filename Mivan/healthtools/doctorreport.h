#pragma once

// The health summary for the user's doctor: the latest blood work with out-of-range results
// flagged and the previous value beside each, the daily measures of the last 30 days against the
// 60 before, blood pressure and glucose, the training of the last 8 weeks, the supplements taken,
// and the questions to ask; drawn as a paged A4 PDF (72 dpi, text column 40 to 555 points,
// DejaVu Sans from fonts-dejavu-core, "Page N" on every page). Only reads the store.

#include "healthstore/healthrecords.h"

#include <QByteArray>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <expected>

namespace mivel::health {

class HealthStore;

namespace doctor {

struct Section {
    QString title;
    QList<QStringList> rows; // the first row holds the column headers
    QList<double> widths;    // points; every row has as many cells
    QSet<int> flagged;       // rows whose result lies outside the reference range (never 0)
    bool operator==(const Section &) const = default;
};

// Whether a marker's value lies below its low or above its high bound (each only when set).
[[nodiscard]] bool outOfRange(const LabMarker &marker);

// The sections that have rows, in order: blood work, daily measures, training, supplements.
[[nodiscard]] QList<Section> sections(const HealthStore &store, const QDateTime &now, const QLocale &locale);

// The questions to ask: one per marker out of range (by name), one when the last test is over a
// year old, else the one for a test all in range. Never empty.
[[nodiscard]] QStringList questions(const QList<LabMarker> &latest, const HealthStore &store, const QDateTime &now,
                                    const QLocale &locale);

// The summary as PDF bytes; the error says why it couldn't be drawn (never empty bytes).
[[nodiscard]] std::expected<QByteArray, QString> pdf(const QString &patient, const HealthStore &store,
                                                     const QDateTime &now, const QLocale &locale);

} // namespace doctor
} // namespace mivel::health
