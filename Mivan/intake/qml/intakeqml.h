#pragma once

// The file intake's motion for QML (intakemotion.h): `IntakeKit.flyToCard(p)` and
// `IntakeKit.revealDelay(index)`, and the `RowReveal` and `LandingGlowState` types.

#include "intake/intakemotion.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class IntakeKitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IntakeKit)
    QML_SINGLETON
public:
    using QObject::QObject;
    // {scale, dx, dy, blur, opacity}
    Q_INVOKABLE QVariantMap flyToCard(double p) const;
    // Milliseconds.
    Q_INVOKABLE int revealDelay(int index) const;
};

class RowRevealQml : public intake::RowReveal
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RowReveal)
public:
    using RowReveal::RowReveal;
};

class LandingGlowStateQml : public intake::LandingGlowState
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LandingGlowState)
public:
    using LandingGlowState::LandingGlowState;
};

} // namespace mivel
