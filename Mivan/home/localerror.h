#pragma once

// The failure of a local-device operation, with its sentence for the user.

#include <QString>

namespace mivel {

// A failure of a local-device operation, with its sentence for the user.
struct LocalError {
    enum class Kind {
        Cant,             // the driver refuses the change; `text` says why
        NotAnswering,     // an error status
        PairAgain,        // 401/403, a missing credential or connection
        NotLocal,         // the host isn't on the home network
        TimedOut,         // no answer within the time-out
        Unreachable,      // refused, unknown host, dropped
        WrongCertificate, // a pinned device showed another certificate
    };
    Kind kind = Kind::NotAnswering;
    QString text;

    static LocalError cant(const QString &text) { return {Kind::Cant, text}; }
    static LocalError of(Kind kind) { return {kind, {}}; }
    [[nodiscard]] QString message() const;
    bool operator==(const LocalError &) const = default;
};

} // namespace mivel
