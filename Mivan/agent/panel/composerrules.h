#pragma once

// The composer's decisions, apart from its views: what Return does with the draft, whether the
// send button is ready, and what attaching and removing make of the attachments. Character counts are of user-perceived characters.
//
//   ComposerRules::submit("/", false) == ComposerRules::Submit::Nothing

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace mivel {

struct ComposerRules {
    // What Return does.
    enum class Submit {
        RunQuickCommand, // the first matching quick command runs and the draft empties
        Nothing,         // "/" alone (or with blanks): nothing runs or is sent, the draft stays
        SendWithoutSlash,
        SendDraft,
    };
    [[nodiscard]] static Submit submit(const QString &draft, bool quickCommandMatches);

    // The send button is ready: the draft less surrounding spaces and tabs is not empty.
    [[nodiscard]] static bool sendReady(const QString &draft);

    // `paths` plus `path` at the end unless already there.
    [[nodiscard]] static QStringList withAttachment(const QStringList &paths, const QString &path);
    // `paths` plus those of `added` not already there, in order.
    [[nodiscard]] static QStringList withAttachments(const QStringList &paths, const QStringList &added);
    // `paths` without any copy of `path`, the rest in order.
    [[nodiscard]] static QStringList withoutAttachment(const QStringList &paths, const QString &path);

    // A pasted text longer than this many UTF-16 units goes with the request as a text file
    // instead of into the field, so a huge paste never blocks the panel.
    static constexpr qsizetype kLongPaste = 20000;
    // A request longer than this shows its start in its bubble, then how much more was sent.
    static constexpr qsizetype kShownPrompt = 4000;
    // The request as its bubble shows it: whole when short; else its first kShownPrompt units
    // (never half a character), "…" and a line saying how many more characters (code points)
    // went with it.
    [[nodiscard]] static QString shownPrompt(const QString &prompt);
    // Where a long paste is kept: "Pasted text <yyyy-MM-dd HH.mm.ss>.txt", or with " 2", " 3", …
    // before ".txt" while `taken` says that name is used.
    [[nodiscard]] static QString pastedFileName(const QDateTime &when, const std::function<bool(const QString &)> &taken);

    // User-perceived characters (grapheme clusters).
    [[nodiscard]] static qsizetype characters(QStringView text);
};

} // namespace mivel
