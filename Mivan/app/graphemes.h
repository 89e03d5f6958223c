#pragma once

#include <QString>
#include <QTextBoundaryFinder>

#include <memory>

namespace mivel {

// Qt's grapheme finder with its boundaries checked against the Unicode rules for user-perceived
// characters. Qt 6.4 tailors the boundaries of complex scripts (Devanagari, Bengali, Myanmar, ...)
// one UTF-16 unit at a time and carries that on over what follows in the same script run: after
// "मीटिंग " it puts a boundary between the two halves of an emoji, between a flag's two letters,
// between the people of a family joined by zero-width joiners, inside "\r\n". A boundary here is
// one Qt reports that Unicode's extended grapheme clusters (ICU) report too, so no character is
// cut or counted in parts, and Qt's joining of conjuncts ("क्ष") stays.
//
// The same calls as QTextBoundaryFinder: -1 from a step means there is no boundary that way.
class GraphemeFinder
{
public:
    explicit GraphemeFinder(const QString &text);
    ~GraphemeFinder();

    qsizetype toNextBoundary();
    qsizetype toPreviousBoundary();
    [[nodiscard]] qsizetype position() const { return m_finder.position(); }
    void setPosition(qsizetype position) { m_finder.setPosition(position); }
    void toEnd() { m_finder.toEnd(); }
    [[nodiscard]] bool isAtBoundary() const;

private:
    struct Clusters;
    // Whether Unicode's rules put a boundary at `at`, where Qt put one.
    [[nodiscard]] bool confirmed(qsizetype at) const;

    QString m_text;
    QTextBoundaryFinder m_finder;
    mutable std::unique_ptr<Clusters> m_clusters;
};

// The first `count` user-perceived characters (grapheme clusters) of `text`; all of it when it
// has no more.
[[nodiscard]] QString firstGraphemes(const QString &text, qsizetype count);

} // namespace mivel
