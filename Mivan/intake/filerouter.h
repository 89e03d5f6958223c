#pragma once

// The file router: one file that just arrived (a download, a file the mail reader kept waiting,
// the unlocked copy of a locked PDF) is read and its finding filed where it belongs, through the
// mail reader's file reading (a lab report, a statement, a booking, a bill, a receipt, a
// document with an expiry date). A password-protected PDF is first tried with the password
// remembered for its sender's domain; otherwise it waits in the locked files until the user
// types its password once. What was filed is told in the activity log (tool "file_router", with
// the undo entry of a statement read in on its own) and as a notice through the proactive queue.
//
// Every part it calls is handed in (FileRouter::Services), so the router itself keeps no state
// and can run several files at once. Routing never fails: every failure ends in an outcome,
// usually Nothing or Locked; a reading whose feature couldn't save it is Unsaved, told as an
// error.

#include "agent/tools/activitylogsink.h"
#include "intake/filetexts.h"
#include "mail/filecheck.h"
#include "mail/filereading.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QMutex>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace mivel {

class LockedFiles;
class SettingsStore;

// Whether new files are read on their own: "files.auto" when it holds a Boolean, else the older
// "health.detect" when it does, else true.
[[nodiscard]] bool filesReadAutomatically(const SettingsStore &settings);
// A CSV file's text (csvTextOf); empty when it can't be read (at most 8 MiB are read).
[[nodiscard]] QString csvText(const QString &path);

class FileRouter
{
public:
    struct Services {
        // The text of a PDF or picture (never fails; empty when nothing can be read).
        std::function<QCoro::Task<QString>(QString path)> documentText;
        // The mail reader's file reading (FileReader::readAsMail); none: every file gives Nothing.
        std::function<QCoro::Task<FileRouteOutcome>(QString path, QString text, std::optional<FileOrigin> mail,
                                                    std::optional<QDateTime> received, QDateTime now)>
            readFile;
        // Whether a file is a password-protected PDF (synchronous: run off the main thread).
        std::function<bool(const QString &path)> isLocked;
        LockedFiles *locked = nullptr; // none: locked PDFs give Nothing
        std::function<void(ActivityEntry entry)> log;
        // Queues a notice and delivers it at once when it was queued.
        std::function<void(FileNotice notice, QDateTime now)> tell;
        std::function<QDateTime()> clock; // none: the system clock
    };

    explicit FileRouter(Services services);

    // Routes one file; exactly one outcome. `announce`: tell the user (log entry and notice).
    QCoro::Task<FileRouteOutcome> route(QString file, std::optional<FileOrigin> mail, QDateTime now,
                                        std::optional<QDateTime> received, bool announce);
    // Tells an outcome reached elsewhere (Locked and Nothing tell nothing).
    void announce(const FileRouteOutcome &outcome, const QString &file, const std::optional<FileOrigin> &mail);

    [[nodiscard]] static std::optional<FileOrigin> originOfKey(const QString &from, const QString &name)
    {
        return mivel::originOfKey(from, name);
    }
    // The outcome's plain name ("statement", "trip", "nothing"...), as the locked-files card reads it.
    [[nodiscard]] static QString outcomeName(const FileRouteOutcome &outcome);
    // Why a file that arrived can't be read (whyUnreadable); none when it may be read. Checked
    // before anything is read, so nothing of such a file goes to the AI.
    [[nodiscard]] static std::optional<QString> unreadable(const QString &file);
    // One notice naming each file of Downloads routed since the last call that couldn't be read,
    // and why; nothing when there was none.
    void tellUnreadable();
    static constexpr qint64 kLargestPicturePixels = kLargestReadPicturePixels;
    static constexpr qint64 kLargestFile = kLargestReadFile;

    // The key of a notice about `file`: "file.", the title, "|" and the SHA-256 of the file's bytes
    // (of its path, size and time when it can't be read whole, or holds more than 256 MiB). So the
    // same file is told once, and next month's statement, with other bytes, is told again even
    // when its notice reads the same.
    [[nodiscard]] static QString noticeKey(const QString &title, const QString &file);

private:
    QCoro::Task<FileRouteOutcome> routeLocked(QString file, std::optional<FileOrigin> mail, QDateTime now, bool announce);
    void tellUser(const QString &title, const QString &body, const QString &file, const std::optional<FileOrigin> &mail,
                  const std::optional<NoticePrompt> &prompt = std::nullopt, const QList<QUuid> &undo = {},
                  bool ok = true);
    [[nodiscard]] QDateTime now() const;

    Services m_services;
    QMutex m_unreadLock;
    QStringList m_unread; // "name reason", since the last tellUnreadable
    QStringList m_unreadFiles;
};

// The locked files' unlocked copies go first to the router `locked` had (the money area's
// statement import), and what it doesn't take through `router` (announced, with the sender a
// password was typed for as their origin). `router` outlives `locked`'s use of it.
void routeUnlockedCopies(LockedFiles &locked, FileRouter &router);

} // namespace mivel
