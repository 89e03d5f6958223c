#pragma once

// The composer's decisions, apart from its views: what Return does with the draft, whether the
// send button is ready, and what attaching and removing make of the attachments. Character counts are of user-perceived characters.
//
//   ComposerRules::submit("/", false) == ComposerRules::Submit::Nothing

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace mivel {

struct ComposerRules {
    // What Return does.
    enum class Submit {
        RunQuickCommand, // the first matching quick command runs and the draft empties
        Nothing,         // "/" alone: nothing is sent, the draft stays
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

    // User-perceived characters (grapheme clusters).
    [[nodiscard]] static qsizetype characters(QStringView text);
};

} // namespace mivel
