#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class AppearanceQml;

// The theme colours of panels and cards (ThemeColours) for the current appearance.
class ThemeQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor ink READ ink NOTIFY changed)
    Q_PROPERTY(QColor inkSoft READ inkSoft NOTIFY changed)
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor softFill READ softFill NOTIFY changed)
    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    // The dark glass of the side chat's drawer, the same in light and dark mode: its shadow, its
    // material, its fill and the shade under its top edge while the thread scrolls.
    Q_PROPERTY(QColor glassShadow READ glassShadow CONSTANT)
    Q_PROPERTY(QColor glassMaterial READ glassMaterial CONSTANT)
    Q_PROPERTY(QColor glassFill READ glassFill CONSTANT)
    Q_PROPERTY(QColor glassEdge READ glassEdge CONSTANT)
public:
    explicit ThemeQml(QObject *parent = nullptr);

    [[nodiscard]] QColor violet() const;
    [[nodiscard]] QColor primary() const;
    [[nodiscard]] QColor secondary() const;
    [[nodiscard]] QColor ink() const;
    [[nodiscard]] QColor inkSoft() const;
    [[nodiscard]] QColor chipFill() const;
    [[nodiscard]] QColor hoverFill() const;
    [[nodiscard]] QColor outline() const;
    [[nodiscard]] QColor softFill() const;
    [[nodiscard]] QColor green() const;
    [[nodiscard]] QColor red() const;
    [[nodiscard]] QColor glassShadow() const;
    [[nodiscard]] QColor glassMaterial() const;
    [[nodiscard]] QColor glassFill() const;
    [[nodiscard]] QColor glassEdge() const;
    // The primary colour at any opacity.
    Q_INVOKABLE QColor primaryAt(double opacity) const;
    // White at any opacity: the strokes and highlights on dark glass.
    Q_INVOKABLE QColor glassLightAt(double opacity) const;

Q_SIGNALS:
    void changed();

private:
    AppearanceQml *m_appearance;
};

} // namespace mivel
