#include "app/graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <limits>

namespace mivel {

struct GraphemeFinder::Clusters {
    std::unique_ptr<icu::BreakIterator> iterator;
};

namespace {

// One character iterator per thread to copy from: making one from the rules is the slow part.
std::unique_ptr<icu::BreakIterator> clusterIterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            qWarning("ICU has no character boundaries: %s", u_errorName(status));
            made.reset();
        }
        return made;
    }();
    if (!pattern)
        return nullptr;
    return std::unique_ptr<icu::BreakIterator>(pattern->clone());
}

} // namespace

GraphemeFinder::GraphemeFinder(const QString &text)
    : m_text(text)
    , m_finder(QTextBoundaryFinder::Grapheme, m_text)
{
}

GraphemeFinder::~GraphemeFinder() = default;

bool GraphemeFinder::confirmed(qsizetype at) const
{
    if (at <= 0 || at >= m_text.size())
        return true;
    const char16_t before = m_text.at(at - 1).unicode();
    const char16_t after = m_text.at(at).unicode();
    // Below U+0300 there are no marks, joiners or prepended characters: only "\r\n" holds together.
    if (before < 0x300 && after < 0x300)
        return !(before == u'\r' && after == u'\n');
    if (QChar::isHighSurrogate(before) && QChar::isLowSurrogate(after))
        return false;
    if (!m_clusters) {
        m_clusters = std::make_unique<Clusters>();
        // ICU's offsets are 32-bit.
        if (m_text.size() <= std::numeric_limits<int32_t>::max())
            m_clusters->iterator = clusterIterator();
        if (m_clusters->iterator) {
            UErrorCode status = U_ZERO_ERROR;
            UText text = UTEXT_INITIALIZER;
            utext_openUChars(&text, reinterpret_cast<const UChar *>(m_text.utf16()), m_text.size(), &status);
            // The iterator keeps its own shallow copy of `text`, over m_text's characters.
            m_clusters->iterator->setText(&text, status);
            utext_close(&text);
            if (U_FAILURE(status))
                m_clusters->iterator.reset();
        }
    }
    // Without ICU, only the halves of a character are held together.
    if (!m_clusters->iterator)
        return true;
    return m_clusters->iterator->isBoundary(int32_t(at));
}

qsizetype GraphemeFinder::toNextBoundary()
{
    qsizetype at = m_finder.toNextBoundary();
    while (at != -1 && !confirmed(at))
        at = m_finder.toNextBoundary();
    return at;
}

qsizetype GraphemeFinder::toPreviousBoundary()
{
    qsizetype at = m_finder.toPreviousBoundary();
    while (at != -1 && !confirmed(at))
        at = m_finder.toPreviousBoundary();
    return at;
}

bool GraphemeFinder::isAtBoundary() const
{
    return m_finder.isAtBoundary() && confirmed(m_finder.position());
}

QString firstGraphemes(const QString &text, qsizetype count)
{
    // A character is at least one code unit: a text no longer than `count` is whole.
    if (text.size() <= count)
        return text;
    GraphemeFinder finder(text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
    }
    return text.left(end);
}

} // namespace mivel
