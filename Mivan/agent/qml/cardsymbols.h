#pragma once

// The card views' symbols, drawn as glyphs of the UI kit's icon font (ui/symbols.h), until the
// kit's own QML symbol component is there to use.
//
//   Text { text: CardSymbols.glyph("checkmark"); font.family: CardSymbols.fontFamily }

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace mivel {

class CardSymbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    explicit CardSymbols(QObject *parent = nullptr);

    [[nodiscard]] QString fontFamily() const;
    // One character of the font standing for the symbol name ("trash.fill").
    Q_INVOKABLE QString glyph(const QString &symbolName) const;
};

} // namespace mivel
