#include "healthimport/markerlookup.h"

#include "healthstore/labcatalog.h"

#include <QRegularExpression>

#include <algorithm>

namespace mivel::health {

namespace {

// The whole words of a name: lower case, diacritics folded, split at everything but a–z and 0–9.
QStringList nameWords(const QString &text)
{
    static const QRegularExpression apart(QStringLiteral("[^a-z0-9]+"));
    return labs::normalizedName(text).split(apart, Qt::SkipEmptyParts);
}

// Whether `part` stands in `words` as a run of whole words.
bool holdsRun(const QStringList &words, const QStringList &part)
{
    if (part.isEmpty() || part.size() > words.size())
        return false;
    for (qsizetype i = 0; i + part.size() <= words.size(); ++i)
        if (std::equal(part.cbegin(), part.cend(), words.cbegin() + i))
            return true;
    return false;
}

// The names a marker goes by: its key's words, its own name and its catalogue test's names.
QList<QStringList> namesOf(const LabMarker &marker)
{
    QList<QStringList> names{nameWords(QString(marker.key).replace(u'_', u' ')), nameWords(marker.name)};
    if (const LabEntry *entry = labs::entryForKey(marker.key)) {
        names << nameWords(entry->name);
        for (const QString &alias : entry->aliases)
            names << nameWords(alias);
    }
    names.removeAll(QStringList());
    return names;
}

} // namespace

std::optional<QString> findMarkerKey(const QString &text, const QList<LabMarker> &latest)
{
    const QStringList asked = nameWords(text);
    if (asked.isEmpty())
        return std::nullopt;
    QList<LabMarker> markers = latest;
    std::sort(markers.begin(), markers.end(), [](const LabMarker &a, const LabMarker &b) { return a.key < b.key; });
    // Named exactly.
    for (const LabMarker &m : std::as_const(markers))
        for (const QStringList &name : namesOf(m))
            if (name == asked)
                return m.key;
    // A name standing in the text: the longest wins, the first by key among equals.
    std::optional<QString> best;
    qsizetype bestLength = 0;
    for (const LabMarker &m : std::as_const(markers))
        for (const QStringList &name : namesOf(m))
            if (name.size() > bestLength && holdsRun(asked, name)) {
                best = m.key;
                bestLength = name.size();
            }
    if (best)
        return best;
    // The text standing in a name.
    for (const LabMarker &m : std::as_const(markers))
        for (const QStringList &name : namesOf(m))
            if (holdsRun(name, asked))
                return m.key;
    return std::nullopt;
}

} // namespace mivel::health
