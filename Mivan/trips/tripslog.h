#pragma once

// The trips log, "trips.log" in the data folder: what trip gathering and a few background
// finders found, one entry per call ("<date> <time>  <message>\n", the message may hold several
// lines). Entries are written in call order on one background thread, so no caller waits for
// the disk; past 1,000,000 bytes the file becomes "trips.old.log". Created owner-only (0600).
// The first write of a process, once per settings store ("triplog.noSubjects"), deletes the
// logs older versions wrote (they held mail subjects).
//
// MailAccess: whether the configured mail source can be read now, asked without any prompt.

#include <QString>

#include <cstdint>
#include <functional>

namespace mivel {

// Queues one entry; returns at once. The clean-up flag is kept in the app's settings.
void tripsLog(const QString &message);
// Waits until every queued entry is written (tests, shutdown).
void flushTripsLog();
// "trips.log" in the data folder.
[[nodiscard]] QString tripsLogFile();
// The entry's text for `message` at the current time.
[[nodiscard]] QString tripsLogEntry(const QString &message);

class MailAccess
{
public:
    enum class Case { Unknown, Allowed, Denied, NotAsked, MailClosed };

    static MailAccess unknown(std::int32_t code) { return MailAccess(Case::Unknown, code); }
    static MailAccess allowed() { return MailAccess(Case::Allowed); }
    static MailAccess denied() { return MailAccess(Case::Denied); }
    static MailAccess notAsked() { return MailAccess(Case::NotAsked); }
    static MailAccess mailClosed() { return MailAccess(Case::MailClosed); }

    [[nodiscard]] Case which() const { return m_case; }
    [[nodiscard]] std::int32_t code() const { return m_code; }
    // "unknown (<code>)", "allowed", "denied", "not asked yet", "mail store not answering".
    [[nodiscard]] QString description() const;
    bool operator==(const MailAccess &) const = default;

private:
    explicit MailAccess(Case c, std::int32_t code = 0)
        : m_case(c)
        , m_code(code)
    {
    }
    Case m_case;
    std::int32_t m_code;
};

// What the configured mail source says now: not set up, set up and answering, or set up and
// not answering (its service has no owner on the bus, its folder can't be read).
enum class MailSourceState { NotSetUp, Reachable, Unreachable };

// The mail source's state as a MailAccess: reachable is allowed, unreachable is the mail store
// not answering, a source not set up is not asked yet. Never prompts.
[[nodiscard]] MailAccess mailAutomationStatus(const std::function<MailSourceState()> &probe);

} // namespace mivel
