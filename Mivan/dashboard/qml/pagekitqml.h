#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace mivel {

// What the page kit's views take from C++: the status colours, hex colours and their blend,
// and the local files of a drop.
class PageKitQml : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PageKit)
    QML_SINGLETON
    Q_PROPERTY(QColor statusGreen READ statusGreen CONSTANT)
    Q_PROPERTY(QColor statusAmber READ statusAmber CONSTANT)
    Q_PROPERTY(QColor statusRed READ statusRed CONSTANT)
    // The dark pages' bright text (#F4F4F5) and the app's accent, as a colour and as hex text.
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QString accentHex READ accentHex CONSTANT)
    // The dashboard's dark ground (#0E0E10) and the warm colour of alert badges (#FDBA74).
    Q_PROPERTY(QColor ground READ ground CONSTANT)
    Q_PROPERTY(QColor alert READ alert CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] QColor statusGreen() const;
    [[nodiscard]] QColor statusAmber() const;
    [[nodiscard]] QColor statusRed() const;

    [[nodiscard]] QColor ink() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QString accentHex() const;
    [[nodiscard]] QColor ground() const;
    [[nodiscard]] QColor alert() const;
    // The colour of a section ("life") as its tint; black for an unknown name.
    Q_INVOKABLE QColor sectionTint(const QString &section) const;
    // Where the selection pill lies between tab frames a and b ({x, y, width, height} each) at a
    // fraction f of the way: the edge on b's side leads, the other trails.
    Q_INVOKABLE QVariantMap pill(const QVariantMap &a, const QVariantMap &b, double fraction) const;

    // White and black at an opacity: the dark pages' texts, hairlines and films.
    Q_INVOKABLE QColor white(double opacity) const;
    Q_INVOKABLE QColor black(double opacity) const;
    // A colour from hex text ("#8B5CF6"); text that doesn't read gives black.
    Q_INVOKABLE QColor colour(const QString &hex) const;
    Q_INVOKABLE QColor blend(const QColor &a, const QColor &b, double fraction) const;
    // The paths of the local files among dropped links (file: links with a path), in order;
    // web links and other schemes are left out.
    Q_INVOKABLE QStringList localFiles(const QVariantList &urls) const;
};

} // namespace mivel
