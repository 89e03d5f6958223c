#pragma once

// The Claude Code account's usage limits (the rolling five-hour session window and the weekly
// window), which only Claude Code knows. Claude Code hands them, with its other session facts,
// as one JSON object on standard input to the status-line command its settings name. On the
// user's request `install` makes a small script that command: it keeps each object in
// "mivel-limits.json" in ~/.claude and then runs the user's own status-line command, so their
// status line keeps showing. `read` takes the figures from that file; `remove` puts the user's
// status line back.
//
// Claude Code's "settings.json" belongs to the user: it is changed as text, one member at a
// time, so every other byte of it (other keys, their order, numbers, escapes, spacing) stays as
// it was, and a file that isn't a JSON object is refused and left alone. A settings.json that is
// a link is written through to the file it points to, so a settings file kept with the user's
// other dotfiles stays theirs. Everything here is synchronous, small file work.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <expected>
#include <optional>

namespace mivel {

class ClaudeLimits
{
public:
    ClaudeLimits() = delete;

    // One window of the account's limits.
    struct Limit {
        double used = 0;  // percentage of the window used, 0 to 100
        QDateTime resets; // when the window resets; always later than the moment it was read
        bool operator==(const Limit &) const = default;
    };

    // The figures Claude Code last passed on: at least one of the two windows.
    struct Snapshot {
        std::optional<Limit> session; // the five-hour window
        std::optional<Limit> week;    // the weekly window
        QDateTime at;                 // the limits file's modification time
        bool operator==(const Snapshot &) const = default;
    };

    static constexpr auto scriptName = "mivel-statusline.sh";
    static constexpr auto previousName = "mivel-statusline-previous.json";
    static constexpr auto limitsName = "mivel-limits.json";
    static constexpr auto settingsName = "settings.json";
    // A limits file larger than this is not Claude Code's (its object is a few kilobytes).
    static constexpr qsizetype maxLimitsBytes = 1 << 20;
    // A settings.json larger than this is refused.
    static constexpr qsizetype maxSettingsBytes = 16 << 20;

    // ~/.claude, from the process's home folder, taken once on first use.
    [[nodiscard]] static QString folder();

    // The figures of the limits file in `folder`, or none when it is missing, not Claude Code's
    // object, or both windows have reset since it was written. Never fails.
    [[nodiscard]] static std::optional<Snapshot> read(const QDateTime &now);
    [[nodiscard]] static std::optional<Snapshot> read(const QString &folder, const QDateTime &now);

    // Whether the status-line command in settings.json names the script.
    [[nodiscard]] static bool isInstalled();
    [[nodiscard]] static bool isInstalled(const QString &folder);

    // Writes the script, keeps the user's own "statusLine" in "mivel-statusline-previous.json"
    // and makes the script the status-line command. The error says which step failed; a
    // settings.json that isn't a JSON object is left as it is.
    static std::expected<void, QString> install();
    static std::expected<void, QString> install(const QString &folder);

    // Puts the user's own "statusLine" back (or removes the key when they had none) while the
    // status line is still the script, then deletes the script and its files. A status line
    // changed since is left as it is.
    static std::expected<void, QString> remove();
    static std::expected<void, QString> remove(const QString &folder);

    // The figures of one limits file's bytes; `at` is its modification time.
    [[nodiscard]] static std::optional<Snapshot> parse(QByteArrayView bytes, const QDateTime &at,
                                                       const QDateTime &now);
    // One window ("five_hour", "seven_day") of the "rate_limits" object.
    [[nodiscard]] static std::optional<Limit> limit(const QJsonObject &rateLimits, const QString &key,
                                                    const QDateTime &now);
    // The script for `folder`; with a previous command, it runs that command after keeping the figures.
    [[nodiscard]] static QString script(const QString &folder, const std::optional<QString> &previous);
    // The status-line command that runs the script of `folder` (its path, quoted for the shell when
    // it needs to be).
    [[nodiscard]] static QString command(const QString &folder);
    // `text` in shell single quotes: every "'" becomes "'\''".
    [[nodiscard]] static QString shellQuoted(const QString &text);

    // A JSON text seen as its top-level object's members, each by the byte ranges of its key
    // and value, so one member can be replaced, added or removed while every other byte stays.
    class ObjectText
    {
    public:
        struct Member {
            QString key;             // decoded
            qsizetype keyStart = 0;  // the opening quote of the key
            qsizetype valueStart = 0;
            qsizetype valueEnd = 0;  // one past the value's last byte
        };

        // None when `text` isn't exactly one JSON object (strict JSON, UTF-8, a leading byte-order
        // mark allowed, nested at most 512 deep).
        [[nodiscard]] static std::optional<ObjectText> scan(const QByteArray &text);
        // Whether `text` is exactly one JSON value of any kind.
        [[nodiscard]] static bool isValue(QByteArrayView text);

        [[nodiscard]] const QByteArray &text() const { return m_text; }
        [[nodiscard]] const QList<Member> &members() const { return m_members; }
        // The value text of the member `key` (the last one when the key repeats: JSON readers
        // keep the last), or none.
        [[nodiscard]] std::optional<QByteArray> value(const QString &key) const;
        // The text with the value of `key` replaced by `valueText` (the last one when it repeats),
        // or the member added at the end in the file's own layout.
        [[nodiscard]] QByteArray with(const QString &key, const QByteArray &valueText) const;
        // The text without any member `key`.
        [[nodiscard]] QByteArray without(const QString &key) const;
        // The indentation of a member ("" when the object is on one line, two spaces when empty).
        [[nodiscard]] QByteArray memberIndent() const;

    private:
        QByteArray m_text;
        qsizetype m_open = 0;  // the top-level "{"
        qsizetype m_close = 0; // the top-level "}"
        QList<Member> m_members;
    };

    // The JSON text of the status-line object that runs `command`, laid out for a member
    // indented by `indent` (one line when it is empty); `padding` is the old object's "padding"
    // value text, kept as it was.
    [[nodiscard]] static QByteArray statusLineText(const QString &command, const std::optional<QByteArray> &padding,
                                                   const QByteArray &indent);
};

} // namespace mivel
