#pragma once

// What the mail views ask of the mail reader: one reading pass. The consent window starts one
// after the user says yes (forced, at most 200 mails) and the Update control runs one (forced,
// at most 40). Views without a reader leave out what would start a pass.

#include <QCoro/QCoroTask>
#include <QDateTime>

namespace mivel {

class ReadingPasses
{
public:
    virtual ~ReadingPasses() = default;
    // One pass at `now`: `force` lifts a rest after an earlier failure; at most `limit` mails.
    // A pass that finds understanding paused or off, or another pass running, does nothing.
    virtual QCoro::Task<void> runPass(QDateTime now, bool force, int limit) = 0;
};

inline constexpr int kConsentPassLimit = 200;
inline constexpr int kUpdatePassLimit = 40;

} // namespace mivel
