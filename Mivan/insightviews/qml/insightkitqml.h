#pragma once

// The insights section's texts and colours for QML (insighttexts.h): `InsightKit.valueText`,
// the heading's line, the learning card's count and bar, the cards' tints and the sleep card's
// figures, in the user's locale and the desktop's clock format.

#include <QColor>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel::insights {

class InsightKitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(InsightKit)
    QML_SINGLETON
    Q_PROPERTY(QColor good READ good CONSTANT)
    Q_PROPERTY(QColor caution READ caution CONSTANT)
    Q_PROPERTY(QColor bad READ bad CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor advice READ advice CONSTANT)
    Q_PROPERTY(QColor sleep READ sleep CONSTANT)
    Q_PROPERTY(QColor halo READ halo CONSTANT)
    Q_PROPERTY(QColor light READ light CONSTANT)
    Q_PROPERTY(QColor headline READ headline CONSTANT)
    Q_PROPERTY(QColor body READ body CONSTANT)
    Q_PROPERTY(int learningDays READ learningDays CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] static QColor good();
    [[nodiscard]] static QColor caution();
    [[nodiscard]] static QColor bad();
    [[nodiscard]] static QColor accent();
    [[nodiscard]] static QColor advice();
    [[nodiscard]] static QColor sleep();
    [[nodiscard]] static QColor halo();
    [[nodiscard]] static QColor light();
    [[nodiscard]] static QColor headline();
    [[nodiscard]] static QColor body();
    [[nodiscard]] static int learningDays();

    // A day feature's value by the feature's name ("sleep", "bedtime"); "" for an unknown name.
    Q_INVOKABLE QString valueText(const QString &feature, double value) const;
    Q_INVOKABLE QString subtitle(int recordedDays) const;
    Q_INVOKABLE QString learningText(int recordedDays) const;
    Q_INVOKABLE double learningProgress(int recordedDays) const;
    // `good` as the finding map holds it: true, false or undefined.
    Q_INVOKABLE QColor findingTint(const QVariant &good) const;
    Q_INVOKABLE QColor forecastTint(int value) const;
    Q_INVOKABLE double barShare(double mean, double withMean, double withoutMean) const;
    // {need, debt, debtHigh, bedtime, reason} for the sleep result's need and debt, tonight.
    Q_INVOKABLE QVariantMap sleepFigures(double need, double debt) const;
};

} // namespace mivel::insights
