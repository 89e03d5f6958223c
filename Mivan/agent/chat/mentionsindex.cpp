#include "agent/chat/mentionsindex.h"

#include <algorithm>

namespace mivel {

MentionIndex::MentionIndex(const QList<Mention> &apps, const QList<Mention> &documents)
    : m_apps(entries(apps))
    , m_documents(entries(documents))
{
}

QList<MentionIndex::Entry> MentionIndex::entries(const QList<Mention> &mentions)
{
    QList<Entry> list;
    list.reserve(mentions.size());
    for (const Mention &mention : mentions)
        list << Entry{mention, mention.title.toLower()};
    return list;
}

QList<Mention> MentionIndex::apps() const
{
    QList<Mention> list;
    for (const Entry &entry : m_apps)
        list << entry.mention;
    return list;
}

QList<Mention> MentionIndex::documents() const
{
    QList<Mention> list;
    for (const Entry &entry : m_documents)
        list << entry.mention;
    return list;
}

QList<Mention> MentionIndex::search(const QString &query, qsizetype limit) const
{
    QList<Mention> found;
    if (limit <= 0)
        return found;
    const QString folded = query.toLower();
    if (!folded.isEmpty()) {
        const QString laterWord = QLatin1Char(' ') + folded;
        for (const Entry &entry : m_apps) {
            if (found.size() == std::min(Mention::kAppsShown, limit))
                break;
            if (entry.folded.startsWith(folded) || entry.folded.contains(laterWord))
                found << entry.mention;
        }
    }
    for (const Entry &entry : m_documents) {
        if (found.size() == limit)
            break;
        if (folded.isEmpty() || entry.folded.contains(folded))
            found << entry.mention;
    }
    return found;
}

} // namespace mivel
