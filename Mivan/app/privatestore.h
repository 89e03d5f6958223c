#pragma once

// PrivateStore<T>: one value of a JSON-codable type kept in one JSON file of the data folder.
//
// Owners change the value under the store's lock and then ask it to save:
//
//   PrivateStore<Meals> store(dataFolder() + "/meals.json", Meals{});
//   store.modify([&](Meals &m) { m.items.push_back(meal); });
//   store.save();
//
// A file that cannot be used is moved aside (see moveAside) and the store starts from its
// initial value, so the app always starts. Saves of one store are ordered: a save never writes
// an older value over a newer one. A failed save keeps the previous file, is logged and
// returned, and does not call onChange. While an unusable file could not be moved aside, the
// store keeps it and writes nothing over it.

#include "app/jsoncodec.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace mivel {

// The tags of a set-aside file: a file that could not be read, and one that did not decode.
inline constexpr auto kLockedTag = "locked";
inline constexpr auto kUnreadableTag = "unreadable";

// Who may read a file written by a store.
enum class FileMode {
    OwnerOnly, // 0600 after every write
    AsCreated, // the folder's and umask's defaults, kept as they are
    Program,   // 0755 after every write: a program that replaces itself
    OwnProgram, // 0700 after every write: a script only the user's own programs run
};

// How one store writes its file.
struct StoreFormat {
    json::DateForm dates = json::DateForm::SecondsSince1970;
    FileMode mode = FileMode::OwnerOnly;
};

// What became of an unusable file.
struct SetAside {
    QString path;       // where it now is, or where it was meant to go when the move failed
    bool moved = false; // false: the file is still at its old place
    QString error;      // why the move failed
};

// "meals.json" with tag "unreadable" at 2026-03-05T09:41:07Z gives
// "meals.unreadable-2026-03-05T09-41-07Z.json", in the file's own folder.
[[nodiscard]] QString setAsideName(const QString &path, const QString &tag, const QDateTime &when);

// Moves an unusable file aside under setAsideName (now, UTC). Never overwrites: when a
// set-aside file of that name exists already (two within one second), "-2", "-3"... is added
// before the extension. Never fails; `moved` tells whether the file left its place.
SetAside moveAside(const QString &path, const QString &tag);

// The file name of the newest copy of `path` set aside beside it ("meals.unreadable-….json");
// empty when there is none.
[[nodiscard]] QString newestSetAsideName(const QString &path);

// Writes `bytes` to `path` atomically (a temporary file in the same folder, flushed to disk,
// then renamed over the old file), creating missing folders. On failure the old file is as
// it was and the error says why in the app's words.
std::expected<void, QString> writeFileAtomically(const QString &path, const QByteArray &bytes,
                                                 FileMode mode);

// Asked once the new file is written and flushed, just before it replaces the old one: an error
// keeps the old file (a writer that must not replace a file changed since it was read).
using BeforeReplace = std::function<std::expected<void, QString>()>;
std::expected<void, QString> writeFileAtomically(const QString &path, const QByteArray &bytes, FileMode mode,
                                                 const BeforeReplace &check);

// The pieces of a file written in turn: each call gives the next one, an empty piece at the
// end, or why no more can be had (the write then fails with that reason and the old file stays).
using FilePieces = std::function<std::expected<QByteArray, QString>()>;
// The same for a file too large to hold at once.
std::expected<void, QString> writeFileAtomically(const QString &path, const FilePieces &pieces, FileMode mode);

// A save killed midway leaves its hidden temporary file (".<name>.XXXXXX") beside the file.
// Removes those of the file at `path`: only names of exactly that form, only regular files of
// ours (never through a link), and only in the data folder or a folder inside it. Call it as the
// file's store opens, before its first save.
void sweepInterruptedSaves(const QString &path);
// The same for every file in `folder` whose name ends with `suffix` (".json"): a folder of records.
void sweepInterruptedSavesIn(const QString &folder, const QString &suffix);

namespace detail {

// The file side of a store, shared by every PrivateStore<T>.
class StoreFile
{
public:
    StoreFile(std::optional<QString> path, FileMode mode);

    [[nodiscard]] const std::optional<QString> &path() const { return m_path; }

    // Reads the file for the first load: the bytes, or nothing when the store starts from its
    // initial value (no file, nothing at its path, or a file that could not be read and was
    // moved aside as "locked").
    std::optional<QByteArray> read();
    // The bytes read did not decode: moves the file aside as "unreadable".
    void rejectContent();

    // Writes one document; refuses while an unusable file still sits at the path.
    std::expected<void, QString> write(const QByteArray &bytes);

    // True while an unusable file could not be moved aside (saves are refused).
    [[nodiscard]] bool blocked() const;

private:
    void setAside(const QString &tag);

    std::optional<QString> m_path;
    FileMode m_mode;
    mutable QMutex m_lock; // guards m_pendingTag
    std::optional<QString> m_pendingTag;
};

// "Couldn't save meals.json: <why>"
[[nodiscard]] QString couldntSave(const QString &path, const QString &why);
void logSaveFailure(const QString &message);

} // namespace detail

template<class T>
class PrivateStore
{
public:
    using SaveResult = std::expected<void, QString>;

    // Loads `file` at once. No file: the value lives in memory only.
    PrivateStore(std::optional<QString> file, T initial, StoreFormat format = {})
        : m_file(std::move(file), format.mode)
        , m_format(format)
        , m_value(std::move(initial))
    {
        if (auto bytes = m_file.read()) {
            auto decoded = json::decode<T>(*bytes, json::Options{m_format.dates});
            if (decoded)
                m_value = std::move(*decoded);
            else
                m_file.rejectContent();
        }
    }

    PrivateStore(const PrivateStore &) = delete;
    PrivateStore &operator=(const PrivateStore &) = delete;

    [[nodiscard]] const std::optional<QString> &file() const { return m_file.path(); }

    // A copy of the current value.
    [[nodiscard]] T value() const
    {
        QMutexLocker locker(&m_lock);
        return m_value;
    }

    // Runs `f(const T&)` under the lock and returns its result. Keep `f` short: no file work,
    // no calls into other stores.
    template<class F>
    decltype(auto) read(F &&f) const
    {
        QMutexLocker locker(&m_lock);
        return std::forward<F>(f)(std::as_const(m_value));
    }

    // Runs `f(T&)` under the lock and returns its result; call save() afterwards.
    template<class F>
    decltype(auto) modify(F &&f)
    {
        QMutexLocker locker(&m_lock);
        ++m_version;
        return std::forward<F>(f)(m_value);
    }

    void setValue(T value)
    {
        QMutexLocker locker(&m_lock);
        ++m_version;
        m_value = std::move(value);
    }

    // modify() then save(); returns what save() returns.
    template<class F>
    SaveResult update(F &&f)
    {
        modify(std::forward<F>(f));
        return save();
    }

    // Called after every save that reached the file (or, for a store without a file, after
    // every save), on the saving thread with no lock held.
    void setOnChange(std::function<void()> onChange)
    {
        QMutexLocker locker(&m_hookLock);
        m_onChange = std::move(onChange);
    }

    // Writes the current value. Must be called with no lock of this store held. On failure
    // the previous file stays, the failure is logged and returned, and onChange is not called.
    SaveResult save()
    {
        if (!m_file.path()) {
            notify();
            return {};
        }
        {
            // One save at a time: the snapshot is taken after the previous save has written,
            // so a later save always writes a value at least as new.
            QMutexLocker saving(&m_saveLock);
            std::optional<T> copy;
            std::uint64_t version = 0;
            {
                QMutexLocker locker(&m_lock);
                version = m_version;
                if (m_savedVersion && *m_savedVersion == version) {
                    // Another save already wrote this very value.
                    saving.unlock();
                    locker.unlock();
                    notify();
                    return {};
                }
                copy.emplace(m_value);
            }
            auto bytes = json::encode(*copy, json::Options{m_format.dates});
            if (!bytes)
                return fail(detail::couldntSave(*m_file.path(), bytes.error()));
            auto written = m_file.write(*bytes);
            if (!written)
                return fail(written.error());
            m_savedVersion = version;
        }
        notify();
        return {};
    }

    // True while an unusable file could not be moved aside: saves are refused so that it is
    // not written over; each save tries the move again.
    [[nodiscard]] bool blocked() const { return m_file.blocked(); }

private:
    static SaveResult fail(const QString &message)
    {
        detail::logSaveFailure(message);
        return std::unexpected(message);
    }

    void notify()
    {
        std::function<void()> hook;
        {
            QMutexLocker locker(&m_hookLock);
            hook = m_onChange;
        }
        if (hook)
            hook();
    }

    detail::StoreFile m_file;
    const StoreFormat m_format;

    mutable QMutex m_lock; // guards m_value, m_version
    T m_value;
    std::uint64_t m_version = 0;

    QMutex m_saveLock; // orders saves; guards m_savedVersion
    std::optional<std::uint64_t> m_savedVersion;

    QMutex m_hookLock;
    std::function<void()> m_onChange;
};

} // namespace mivel
