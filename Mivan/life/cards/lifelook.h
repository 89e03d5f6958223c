#pragma once

// The money cards' own colours, each made once from its hex text (the cards sit on the dark glass
// of the dashboard whatever the desktop's appearance, so none follows the theme), and the small
// rules of their shapes: a row's share bar and avatar letter, a rounded rectangle's outline.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class LifeLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor ink READ ink CONSTANT)           // #F4F4F5 primary text
    Q_PROPERTY(QColor lilac READ lilac CONSTANT)       // #C4B5FD
    Q_PROPERTY(QColor gold READ gold CONSTANT)         // #FBBF24
    Q_PROPERTY(QColor amber READ amber CONSTANT)       // #F59E0B
    Q_PROPERTY(QColor orange READ orange CONSTANT)     // #F97316
    Q_PROPERTY(QColor peach READ peach CONSTANT)       // #FDBA74 over budget
    Q_PROPERTY(QColor green READ green CONSTANT)       // #4ADE80 money in
    Q_PROPERTY(QColor violet READ violet CONSTANT)     // #8B5CF6 the action violet
    Q_PROPERTY(QColor lavender READ lavender CONSTANT) // #A78BFA
    Q_PROPERTY(QColor purple READ purple CONSTANT)     // #7C3AED
    Q_PROPERTY(QColor mist READ mist CONSTANT)         // #E9E3FF
    Q_PROPERTY(QColor cream READ cream CONSTANT)       // #FFE7BF
    Q_PROPERTY(QColor sand READ sand CONSTANT)         // #FDE68A
    Q_PROPERTY(QColor bubbleText READ bubbleText CONSTANT) // #111111 on the white bubbles
    Q_PROPERTY(QColor white READ white CONSTANT)
    Q_PROPERTY(QVariantList walletFace READ walletFace CONSTANT) // the card picture's gradient stops
    Q_PROPERTY(QVariantList walletChip READ walletChip CONSTANT)

public:
    using QObject::QObject;

    [[nodiscard]] static QColor ink();
    [[nodiscard]] static QColor lilac();
    [[nodiscard]] static QColor gold();
    [[nodiscard]] static QColor amber();
    [[nodiscard]] static QColor orange();
    [[nodiscard]] static QColor peach();
    [[nodiscard]] static QColor green();
    [[nodiscard]] static QColor violet();
    [[nodiscard]] static QColor lavender();
    [[nodiscard]] static QColor purple();
    [[nodiscard]] static QColor mist();
    [[nodiscard]] static QColor cream();
    [[nodiscard]] static QColor sand();
    [[nodiscard]] static QColor bubbleText();
    [[nodiscard]] static QColor white();
    [[nodiscard]] static QVariantList walletFace();
    [[nodiscard]] static QVariantList walletChip();

    // White or black, or any colour, at an opacity.
    Q_INVOKABLE static QColor whiteAt(double opacity);
    Q_INVOKABLE static QColor blackAt(double opacity);
    Q_INVOKABLE static QColor at(const QColor &colour, double opacity);

    // How much of a row's share bar is filled: none (undefined), a negative share or one that
    // isn't a number fill nothing; at most all of it.
    Q_INVOKABLE static double shareFill(const QVariant &share);
    // A row's avatar: the first character of the text, upper-cased.
    Q_INVOKABLE static QString avatarLetter(const QString &text);
    // A rounded rectangle as SVG path data, for a shape to fill with a gradient.
    Q_INVOKABLE static QString roundedRect(double width, double height, double radius);
};

} // namespace mivel
