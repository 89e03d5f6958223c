#include "agent/tools/textcut.h"

namespace mivel {

QString firstCharacters(const QString &text, qsizetype count)
{
    qsizetype units = 0;
    for (qsizetype taken = 0; units < text.size() && taken < count; ++taken) {
        const bool pair = text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

} // namespace mivel
