#include "agent/chat/textblock.h"

#include <utility>

namespace mivel {

TextBlock::TextBlock(QString text)
    : m_text(std::move(text))
{
}

void TextBlock::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void TextBlock::append(QStringView piece)
{
    if (piece.isEmpty())
        return;
    m_text.append(piece);
    Q_EMIT textChanged();
    Q_EMIT appended(piece.toString());
}

} // namespace mivel
