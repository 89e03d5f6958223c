#pragma once

// Reading a file as if it were a mail, and routing its reading to the feature it belongs to.
//
// A file that reaches the assistant (a download, a dropped document, a photo from the phone, a
// mail attachment kept in "mail-files") becomes a MailItem, is read by the AI mail reader at
// once (`ReadNow`, the reader's), and the first reading worth acting on goes to the file route
// of its kind. The routes are features that keep files: lab reports, statements, bookings,
// bills, receipts and documents. A feature that has not landed has no route: the reading gives
// no outcome and the next reading is tried.
//
// When the AI can't be asked (no consent, paused, no usable answer) the file waits in
// "files-waiting.json" and is read again by the next drain (`rereadWaitingFiles`), which runs
// while the AI reports no problem. A file whose reading keeps failing is dropped from the list
// after `WaitingFiles::kMostTries` drains.

#include "app/jsoncodec.h"
#include "app/privatestore.h"
#include "mail/mailitem.h"
#include "mail/mailsense.h"
#include "platform/desktopnotifications.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace mivel {

class SettingsStore;

// What became of a file, as the file router tells the user.
namespace FileOutcome {
struct Lab {
    int markers = 0;
    int flagged = 0;
    std::optional<QString> lab;
    bool operator==(const Lab &) const = default;
};
struct Statement {
    int payments = 0;
    int added = 0;
    std::optional<QUuid> undo = std::nullopt; // the undo-journal entry that takes the new payments out
    bool operator==(const Statement &) const = default;
};
struct Trip {
    QString text;
    bool operator==(const Trip &) const = default;
};
struct Bill {
    QString text;
    bool operator==(const Bill &) const = default;
};
struct Receipt {
    QString text;
    bool operator==(const Receipt &) const = default;
};
struct Document {
    QString name;
    QDateTime date;
    // What the reading card shows of it, as of the reading: its kind's title, its expiry line
    // ("expires in 45 days · 17 Apr 2027"), the whole days left and whether it is due for
    // renewal. They follow from the document kept, so a document is told by its name and date.
    QString kind;
    QString left;
    int daysLeft = 0;
    bool due = false;
    bool operator==(const Document &other) const { return name == other.name && date == other.date; }
};
struct LabNeedsYou {
    // What clicking its notice asks the assistant (the report's link in the lab inbox); none when
    // the link couldn't be made.
    std::optional<NoticePrompt> prompt;
    bool operator==(const LabNeedsYou &) const = default;
};
struct Locked {
    bool operator==(const Locked &) const = default;
};
struct Nothing {
    bool operator==(const Nothing &) const = default;
};
// The file was read, but the feature couldn't save what it read (its store's file can't be
// written): nothing of it was kept, or, where it says so, not all of it. `error` says so in the
// user's words. The file waits in "files-waiting.json" and is read again by the next drain.
struct Unsaved {
    QString error;
    bool operator==(const Unsaved &) const = default;
};
} // namespace FileOutcome

using FileRouteOutcome = std::variant<FileOutcome::Lab, FileOutcome::Statement, FileOutcome::Trip, FileOutcome::Bill,
                                      FileOutcome::Receipt, FileOutcome::Document, FileOutcome::LabNeedsYou,
                                      FileOutcome::Locked, FileOutcome::Nothing, FileOutcome::Unsaved>;

// One file's reading as a route gets it.
struct FileReading {
    MailSense::Reading reading;
    QString file; // absolute path
    QString text; // as the caller extracted it; may be empty
    MailItem mail; // the item that was read, `sense` set to the reading
    bool fromMail = false;
    QDateTime readAt;
};

// The kinds a file reading can be routed as, in the order they are compared.
enum class FileRouteKind { LabReport, Statement, Booking, Bill, Receipt, Document };

// A feature that keeps files of one kind. What it stores and the outcome it gives are its own;
// nothing: it couldn't place the reading (the next reading is tried); Unsaved: it placed the
// reading but its store couldn't be saved (no other reading is tried, and the file waits).
class FileRoute
{
public:
    virtual ~FileRoute() = default;
    virtual QCoro::Task<std::optional<FileRouteOutcome>> route(FileReading reading) = 0;
    // A file before the AI reads it (its reading is empty): a route that can place it on this
    // computer alone (a lab report whose results read on their own) gives its outcome and the AI
    // never sees the file; nothing by default.
    virtual QCoro::Task<std::optional<FileRouteOutcome>> routeUnread(FileReading reading);
};

// The waiting list "files-waiting.json": absolute paths of files waiting to be read, oldest
// first, at most 100, each with the number of drains its reading failed in. Written as
// [{"path": "...", "tries": n}]; a plain text entry (an older list) reads as a path with no
// tries.
struct WaitingFile {
    QString path;
    int tries = 0;
    bool operator==(const WaitingFile &) const = default;
};

class WaitingFiles
{
public:
    static constexpr int kMostFiles = 100;
    static constexpr int kMostTries = 5;

    // The list kept in `file` (none: in memory only).
    explicit WaitingFiles(std::optional<QString> file);
    // "files-waiting.json" in the data folder (the test-run folder in a test run).
    static WaitingFiles &shared();

    [[nodiscard]] QList<WaitingFile> files() const;
    // Adds a file's path once (at the end; the oldest go past 100) and saves. A path that is
    // not a plain absolute path (relative, "." or ".." parts, control characters) is refused:
    // false, nothing changes.
    bool add(const QString &path);
    // Empties the list and saves; what it held (nothing is written when it was empty).
    QList<WaitingFile> takeAll();
    // The tries of a path on the list: `tries` (removing it when that reaches kMostTries, with
    // a log line) and saves; nothing when the path isn't on the list.
    void setTries(const QString &path, int tries);
    // Takes a path off the list and saves; whether it was on it.
    bool remove(const QString &path);
    [[nodiscard]] std::optional<QString> file() const;

private:
    PrivateStore<QList<WaitingFile>> m_store;
};

// Whether a path is a plain absolute path: starts with "/", no empty, "." or ".." parts, no
// control characters.
[[nodiscard]] bool isPlainAbsolutePath(const QString &path);

// The mail item of a file: no mailbox (number 0), Message-ID "file:" + path, subject the file's
// name without its extension, sender the origin's or "a file on their computer", received the
// given time, else the file's creation time, else `readAt`.
[[nodiscard]] MailItem fileMailItem(const QString &path, const QString &text, const std::optional<QString> &sender,
                                    const std::optional<QDateTime> &received, const QDateTime &readAt);

// Where a file came from when it came with a mail: the mail's subject and the sender to show.
struct FileOrigin {
    QString subject;
    QString sender;
};

class FileReader : public QObject
{
    Q_OBJECT
public:
    // The reader's one-item read: nothing when the AI wasn't asked or gave nothing usable; an
    // empty list when it found nothing. The readings come prepared (checked and stamped).
    using ReadNow = std::function<QCoro::Task<std::optional<QList<MailSense::Reading>>>(MailItem, QDateTime)>;
    // The file router's way of reading a new file (its text extracted, then readAsMail).
    using RouteFile = std::function<QCoro::Task<void>(QString)>;

    FileReader(ReadNow readNow, WaitingFiles &waiting, SettingsStore &settings, QObject *parent = nullptr);

    void setRoute(FileRouteKind kind, std::shared_ptr<FileRoute> route);
    [[nodiscard]] bool hasRoute(FileRouteKind kind) const;

    // Reads a file now and routes its first reading that a feature places. The routes are asked
    // first with the file unread (FileRoute::routeUnread), in the order the kinds compare; the
    // first that places it means the AI never reads it. Never fails: a file the AI
    // couldn't read waits in the list and gives Nothing; one whose reading couldn't be saved
    // waits too and gives Unsaved.
    QCoro::Task<FileRouteOutcome> readAsMail(QString path, QString text, std::optional<FileOrigin> origin,
                                             std::optional<QDateTime> received, QDateTime readAt);
    // Sends one reading of a file to its kind's route; nothing when no route takes it. A reading
    // the route couldn't save (Unsaved) puts the file on the waiting list.
    QCoro::Task<std::optional<FileRouteOutcome>> routeReading(FileReading reading);

    // Empties the waiting list and hands each file that still exists (a regular file at a plain
    // absolute path) to `routeFile`, oldest first, one at a time. A file whose reading fails
    // again is back on the list with one more try; after kMostTries it is dropped.
    static QCoro::Task<void> rereadWaitingFiles(WaitingFiles &waiting, RouteFile routeFile);

Q_SIGNALS:
    // A route stored something: views showing features reload.
    void featuresChanged();

private:
    [[nodiscard]] std::shared_ptr<FileRoute> route(FileRouteKind kind) const;

    ReadNow m_readNow;
    WaitingFiles &m_waiting;
    SettingsStore &m_settings;
    mutable QMutex m_lock;
    QHash<int, std::shared_ptr<FileRoute>> m_routes;
};

// The document kinds a document reading may name ("passport", "idCard", "drivingLicence",
// "residencePermit", "visa", "insurance", "warranty", "contract", "vehicle", "other").
[[nodiscard]] const QStringList &documentKinds();

namespace json {
template<>
struct Codec<WaitingFile> {
    static Result<QJsonValue> encode(const WaitingFile &file, const Options &options);
    static Result<WaitingFile> decode(const QJsonValue &value, const Options &options);
};
} // namespace json

} // namespace mivel
