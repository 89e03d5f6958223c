#pragma once

// The paperwork views' colours: the cards' text, fill and outline on the light or the dark page
// (the dark ones are the graphite surfaces'), and the fixed tints of the sections: the orders
// orange, the documents indigo, the red of what is overdue or failed and the slate of a pill
// with nothing to say. The bills amber, the violet and the opacities come from Graphite and Theme.

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class PaperworkLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor orange READ orange CONSTANT) // #F97316 orders and parcels
    Q_PROPERTY(QColor indigo READ indigo CONSTANT) // #6366F1 documents
    Q_PROPERTY(QColor red READ red CONSTANT)       // #EF4444 due, failed, car and home
    Q_PROPERTY(QColor slate READ slate CONSTANT)   // #64748B a pill without a tint of its own
    Q_PROPERTY(QColor vault READ vault CONSTANT)   // #0EA5E9 receipts and warranties
    Q_PROPERTY(QColor teal READ teal CONSTANT)     // #14B8A6 the year-end pack
    Q_PROPERTY(QColor emerald READ emerald CONSTANT) // #10B981 a warranty that still runs

public:
    using QObject::QObject;

    [[nodiscard]] static QColor orange();
    [[nodiscard]] static QColor indigo();
    [[nodiscard]] static QColor red();
    [[nodiscard]] static QColor slate();
    [[nodiscard]] static QColor vault();
    [[nodiscard]] static QColor teal();
    [[nodiscard]] static QColor emerald();

    // A card's main and second text, its fill and its outline.
    Q_INVOKABLE static QColor primary(bool dark);
    Q_INVOKABLE static QColor secondary(bool dark);
    Q_INVOKABLE static QColor card(bool dark);
    Q_INVOKABLE static QColor edge(bool dark);
};

} // namespace mivel
