#pragma once

// The health page kit's rules for QML (healthkit.h): `HealthKit.pastDayLabel(date)`, the rings'
// arcs, the entrance delay, a symbol's outline form and the kit's fixed colours.

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class HealthKitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HealthKit)
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor secondaryText READ secondaryText CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QColor text() const;
    [[nodiscard]] QColor secondaryText() const;
    Q_INVOKABLE QColor backdropBase(bool dark) const;

    // "today", "yesterday" or the locale's abbreviated weekday, day and month; "" for no date.
    Q_INVOKABLE QString pastDayLabel(const QDateTime &when) const;
    Q_INVOKABLE double ringFraction(double fraction, bool shown) const;
    // [{index, from, to}] for the parts' counts (numbers).
    Q_INVOKABLE QVariantList segmentArcs(const QVariantList &counts, bool shown) const;
    // The entrance delay of a block in milliseconds.
    Q_INVOKABLE int riseDelay(int index) const;
    Q_INVOKABLE QString outlineSymbol(const QString &symbol) const;
};

} // namespace mivel
