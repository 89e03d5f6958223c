#include "agent/qml/cardsymbols.h"

#include "ui/symbols.h"

namespace mivel {

CardSymbols::CardSymbols(QObject *parent)
    : QObject(parent)
{
}

QString CardSymbols::fontFamily() const
{
    return Symbols::fontFamily();
}

QString CardSymbols::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}

} // namespace mivel
