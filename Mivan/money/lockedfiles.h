#pragma once

// Password-protected PDFs (typically bank statements) waiting to be unlocked
// ("locked-files.json"), and unlocking them with the libqpdf API. The password is never put on a
// command line, in a file or in a log: the user types it once, and the password that opened a
// sender's file is remembered in the desktop's secret service under that sender, so that later
// files from the same sender open without asking. The unlocked copy is written into the app's
// private "unlocked" folder (0600, never over an existing file), not beside the original, and is
// handed to the router with the sender as its origin.

#include "app/jsoncodec.h"
#include "app/privatestore.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace mivel {

class SecretStore;

struct LockedFileItem {
    QUuid id = QUuid::createUuid();
    QString path;
    QString name;
    QString from; // the sender the file came from, or "Downloads"
    QDateTime added;

    bool operator==(const LockedFileItem &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("id", &LockedFileItem::id), json::field("path", &LockedFileItem::path),
                          json::field("name", &LockedFileItem::name), json::field("from", &LockedFileItem::from),
                          json::field("added", &LockedFileItem::added)};
    }
};

struct LockedFilesKept {
    std::vector<LockedFileItem> items;
    // Always written empty: passwords live in the secret service. A list written by an older
    // build may hold some; they are moved there (takeOverPasswords).
    std::map<QString, QString> passwords;
    bool operator==(const LockedFilesKept &) const = default;
    static auto jsonFields()
    {
        return std::tuple{json::field("items", &LockedFilesKept::items),
                          json::fieldOr("passwords", &LockedFilesKept::passwords)};
    }
};

// What opening a PDF with a password gave.
enum class PdfOpen { Opened, NotLocked, WrongPassword, Unreadable, NotWritten };

// Opens `path` with `password` and writes the decrypted document to `target` (created with
// O_EXCL, mode 0600). Synchronous file work: call it off the main thread.
[[nodiscard]] PdfOpen writeUnlockedPdf(const QString &path, const QByteArray &password, const QString &target);
// Whether the file is a PDF that needs a password to be read.
[[nodiscard]] bool isPasswordLockedPdf(const QString &path);
// What to tell the user when a file didn't open (empty for `Opened`).
[[nodiscard]] QString unlockProblem(PdfOpen why);

class LockedFiles
{
public:
    // Takes an unlocked copy and says what became of it (a statement, a bill…); none: nothing.
    using Router = std::function<QCoro::Task<std::optional<QString>>(QString path, QString from)>;
    static constexpr auto kSecretService = "Mivel locked files";

    // `file` none: in memory. `unlockedFolder`: where unlocked copies go (created 0700).
    LockedFiles(std::optional<QString> file, QString unlockedFolder, SecretStore *secrets, Router router);
    LockedFiles(const LockedFiles &) = delete;
    LockedFiles &operator=(const LockedFiles &) = delete;

    // "locked-files.json" and the "unlocked" folder in the data folder.
    [[nodiscard]] static QString defaultFile();
    [[nodiscard]] static QString defaultUnlockedFolder();

    [[nodiscard]] PrivateStore<LockedFilesKept> &store() { return m_store; }
    [[nodiscard]] std::vector<LockedFileItem> items() const { return m_store.value().items; }

    // Sends unlocked copies elsewhere from now on (the file intake's router); set on the main
    // thread before anything is unlocked.
    void setRouter(Router router) { m_router = std::move(router); }
    [[nodiscard]] const Router &router() const { return m_router; }

    // The password remembered for a sender's key (none for "Downloads", none when the secret
    // service has none or doesn't answer).
    QCoro::Task<std::optional<QString>> rememberedPassword(QString from);
    // Writes the unlocked copy of `path` with `password` into the unlocked folder, off the main
    // thread; its path, or why not: the file is not a locked PDF, can't be read, the password
    // doesn't open it or no copy can be written. The item list doesn't change.
    QCoro::Task<std::expected<QString, PdfOpen>> unlockCopy(QString path, QString password);
    // Lists a locked file once: nothing changes when an item has its path (the store is saved
    // either way). Whether it was added.
    bool list(LockedFileItem item);
    // Moves the passwords of a list written by an older build into the secret service; the map is
    // emptied (and saved) only once every one of them is stored there, so none is lost when the
    // secret service doesn't answer. How many were moved.
    QCoro::Task<int> takeOverPasswords();

    // A locked file found by the intake: first tried with the password remembered for its
    // sender; kept waiting when that does not open it. Answers the router's outcome when it opened.
    QCoro::Task<std::optional<QString>> take(LockedFileItem item);
    // Removes every item with that id, keeping the order of the rest (the caller holds the lock).
    static void remove(LockedFilesKept &kept, const QUuid &id);
    // Forgets the waiting entry; the file itself stays where it is.
    void forget(const QUuid &id);
    // Opens the item with the password off the main thread. Why not when the file cannot be
    // read, is not locked, does not open or no copy can be written (nothing changes then).
    // Otherwise the item leaves the list, the password is remembered for its sender (not for
    // "Downloads") and the copy is routed; the router's outcome (or "nothing") is the answer.
    QCoro::Task<std::expected<QString, PdfOpen>> unlock(LockedFileItem item, QString password);

private:
    QCoro::Task<std::expected<QString, PdfOpen>> opened(LockedFileItem item, QString password, bool remember);

    QString m_unlockedFolder;
    SecretStore *m_secrets;
    Router m_router;
    PrivateStore<LockedFilesKept> m_store;
};

} // namespace mivel
