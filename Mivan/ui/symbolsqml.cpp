#include "ui/symbolsqml.h"

#include "ui/symbols.h"

namespace mivel {

QString SymbolsQml::family() const
{
    return Symbols::fontFamily();
}

QString SymbolsQml::glyph(const QString &symbolName) const
{
    return Symbols::glyph(symbolName);
}

} // namespace mivel
