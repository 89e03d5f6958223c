#pragma once

// Mentions: while writing a request the user types "@" and a few letters to point at an
// installed application or at a document they had open recently. The query is read from the
// end of the draft; candidates are the installed applications (read once per process) and the
// documents of the screen memory's last seven days that still exist (read anew each time the
// picker opens). A picked mention writes "@" and its title into the draft, and a picked
// document is attached to the chat (mentionsmodel.h does that).
//
//   if (auto query = Mention::query(chat.draft())) ... catalogue.search(*query, 6)

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace mivel {

// What mentions read of one recorded screen-memory session.
struct MentionSession {
    std::optional<QString> document; // the file the window showed, as a path
    QDateTime start;
    QDateTime end;
    bool operator==(const MentionSession &) const = default;
};

struct Mention {
    enum class Kind { App, File };

    QString id;       // the full path of the application's desktop file or of the document
    QString title;    // the application's name; the document's file name
    QString subtitle; // "App"; the document's folder trail, " · " and when it was last seen
    Kind kind = Kind::File;
    QUrl url; // the file URL of the desktop file or document
    bool operator==(const Mention &) const = default;

    static constexpr qsizetype kRecentFiles = 30;
    static constexpr qint64 kRecentSeconds = 7 * 24 * 3600;
    static constexpr qsizetype kAppsShown = 3;
    static constexpr qsizetype kPickerLimit = 6;

    // An application's desktop-file id (its file name without ".desktop"); empty for a document.
    [[nodiscard]] QString desktopId() const;

    // The query typed at the end of the draft: the text after "@" when the draft's last
    // space-separated word (only U+0020 separates; line breaks and tabs don't) begins with
    // "@", which may be empty; none otherwise, also when the draft ends with a space.
    [[nodiscard]] static std::optional<QString> query(const QString &draft);

    // The "applications" folders of the XDG data folders in order of precedence: the user's
    // own ($XDG_DATA_HOME) first, then each of $XDG_DATA_DIRS.
    [[nodiscard]] static QStringList applicationFolders();

    // The applications whose desktop files lie directly in `folders` (not in sub-folders), as
    // "App" mentions titled with their name in `locale`. A folder that can't be listed counts as
    // empty; entries that aren't applications, are hidden or are kept out of menus (NoDisplay)
    // are left out; a desktop-file id seen in an earlier folder hides later ones (an override,
    // even a hidden one), and a title equal to one already taken is dropped. Sorted by title,
    // case-insensitively in the locale's order.
    [[nodiscard]] static QList<Mention> applications(const QStringList &folders,
                                                     const QString &locale = QLocale::system().name());

    // The documents of `sessions` (ordered by start), the latest-starting first: each path once,
    // with the end of its latest-starting session; sessions without a document and files that
    // no longer exist are passed over; at most 30. `exists` defaults to the file system.
    [[nodiscard]] static QList<Mention> recentFiles(const QList<MentionSession> &sessions, const QDateTime &now,
                                                    const std::function<bool(const QString &path)> &exists = {},
                                                    const QLocale &locale = QLocale());
};

} // namespace mivel
