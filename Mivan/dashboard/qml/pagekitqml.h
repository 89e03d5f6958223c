#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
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
public:
    using QObject::QObject;

    [[nodiscard]] QColor statusGreen() const;
    [[nodiscard]] QColor statusAmber() const;
    [[nodiscard]] QColor statusRed() const;

    [[nodiscard]] QColor ink() const;
    [[nodiscard]] QColor accent() const;
    [[nodiscard]] QString accentHex() const;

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
