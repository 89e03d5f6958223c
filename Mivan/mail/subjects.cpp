#include "mail/subjects.h"

#include "app/graphemes.h"

#include <QStringView>

#include <array>

namespace mivel {
namespace {

constexpr std::array<QStringView, 13> kMarkers{u"fwd:", u"fw:",  u"i:",  u"tr:", u"wg:", u"rv:", u"enc:",
                                               u"doorst:", u"vs:", u"re:", u"r:", u"aw:", u"sv:"};

// Spaces and tabs only: a line break stays where it is.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// `count` user-perceived characters off the front of `text` (all of it when shorter).
QString dropCharacters(const QString &text, qsizetype count)
{
    GraphemeFinder graphemes(text);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) {
            at = text.size();
            break;
        }
        at = next;
    }
    return text.mid(at);
}

} // namespace

QString cleanSubject(const QString &subject)
{
    QString s = trimBlanks(subject);
    bool dropped = true;
    while (dropped) {
        dropped = false;
        for (QStringView marker : kMarkers) {
            if (s.toLower().startsWith(marker)) {
                s = trimBlanks(dropCharacters(s, marker.size()));
                dropped = true;
            }
        }
    }
    return s.isEmpty() ? subject : s;
}

} // namespace mivel
