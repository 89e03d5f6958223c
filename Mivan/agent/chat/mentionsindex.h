#pragma once

// The candidates of the mention picker, ready to be searched at every keystroke: their titles
// are lower-cased once, when the index is made, so a search only compares.

#include "agent/chat/mentions.h"

#include <QList>
#include <QString>

namespace mivel {

class MentionIndex
{
public:
    MentionIndex() = default;
    // `apps` in title order, `documents` newest first.
    MentionIndex(const QList<Mention> &apps, const QList<Mention> &documents);

    [[nodiscard]] QList<Mention> apps() const;
    [[nodiscard]] QList<Mention> documents() const;
    [[nodiscard]] qsizetype size() const { return m_apps.size() + m_documents.size(); }

    // The ranked candidates for `query`, at most `limit`. Both sides are lower-cased. An empty
    // query gives the documents alone. Otherwise the first three applications whose title
    // starts with the query, or has a later word that does (a space right before the query),
    // then every document whose title contains the query anywhere, in their own orders.
    [[nodiscard]] QList<Mention> search(const QString &query, qsizetype limit) const;

private:
    struct Entry {
        Mention mention;
        QString folded; // the title, lower-cased
    };
    [[nodiscard]] static QList<Entry> entries(const QList<Mention> &mentions);

    QList<Entry> m_apps;
    QList<Entry> m_documents;
};

} // namespace mivel
