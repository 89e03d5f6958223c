#pragma once

// Links in answers come from model output, so only web pages, mail addresses and files that
// are not programs are opened from them (through the UI kit's LinkOpener, which checks the
// files); the app's own links, applications and every other scheme are refused.

#include <QString>

#include <expected>

namespace mivel {

class LinkOpener;

struct AnswerLinks {
    // Whether a link of an answer may be handed on at all: http(s), mailto, file and paths.
    [[nodiscard]] static bool allowed(const QString &link);
    // Opens it, or says why not.
    static std::expected<void, QString> open(const QString &link, LinkOpener &opener);
};

} // namespace mivel
