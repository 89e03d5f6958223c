#include "agent/panel/composerrules.h"

#include "app/graphemes.h"

#include <algorithm>

namespace mivel {

ComposerRules::Submit ComposerRules::submit(const QString &draft, bool quickCommandMatches)
{
    // With no words after the slash every quick command matches, the first of them a change
    // (emptying the clipboard): a bare "/" and Return only shows the list.
    if (draft.startsWith(u'/') && QStringView(draft).mid(1).trimmed().isEmpty())
        return Submit::Nothing;
    if (quickCommandMatches)
        return Submit::RunQuickCommand;
    if (draft.startsWith(u'/'))
        return characters(draft) < 2 ? Submit::Nothing : Submit::SendWithoutSlash;
    return Submit::SendDraft;
}

bool ComposerRules::sendReady(const QString &draft)
{
    return std::any_of(draft.cbegin(), draft.cend(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

QStringList ComposerRules::withAttachment(const QStringList &paths, const QString &path)
{
    return paths.contains(path) ? paths : paths + QStringList{path};
}

QStringList ComposerRules::withAttachments(const QStringList &paths, const QStringList &added)
{
    QStringList out = paths;
    for (const QString &path : added)
        if (!out.contains(path))
            out << path;
    return out;
}

QStringList ComposerRules::withoutAttachment(const QStringList &paths, const QString &path)
{
    QStringList out;
    for (const QString &p : paths)
        if (p != path)
            out << p;
    return out;
}

QString ComposerRules::shownPrompt(const QString &prompt)
{
    if (prompt.size() <= kShownPrompt)
        return prompt;
    qsizetype cut = kShownPrompt;
    if (prompt.at(cut - 1).isHighSurrogate())
        --cut;
    const QStringView start = QStringView(prompt).left(cut);
    // Counted in code points: a grapheme count would walk megabytes on the main thread.
    const QStringView rest = QStringView(prompt).mid(cut);
    const qsizetype more = rest.size() - std::count_if(rest.begin(), rest.end(), [](QChar c) { return c.isLowSurrogate(); });
    return start.toString() + QStringLiteral("\u2026\n\n(%1 more characters were sent with this request)")
                       .arg(more);
}

QString ComposerRules::pastedFileName(const QDateTime &when, const std::function<bool(const QString &)> &taken)
{
    const QString stem = QStringLiteral("Pasted text ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    QString name = stem + QStringLiteral(".txt");
    for (int n = 2; taken && taken(name); ++n)
        name = stem + QStringLiteral(" %1.txt").arg(n);
    return name;
}

qsizetype ComposerRules::characters(QStringView text)
{
    GraphemeFinder finder(text.toString());
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace mivel
