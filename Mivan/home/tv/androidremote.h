#pragma once

// Android TV's remote-control service (port 6466): every operation opens its own TLS stream
// with this computer's identity and the TV's pinned certificate, answers the TV's opening
// messages and pings, learns power and volume from what the TV reports, presses keys, closes.

#include "home/tv/tvdriver.h"
#include "home/tv/tvstream.h"

#include <memory>

namespace mivel::tv {

class AndroidTVDriver final : public TVDriver
{
public:
    struct Reading {
        std::optional<bool> on;
        std::uint64_t level = 0;
        std::uint64_t maximum = 0;
        bool volumeKnown = false;
    };
    enum Key : std::uint64_t { Power = 26, VolumeUp = 24, VolumeDown = 25, TVInput = 178 };

    QCoro::Task<TVResult<TVState>> state(TVConnection tv, TVContext context) const override;
    QCoro::Task<TVResult<TVDone>> send(TVChange change, TVConnection tv, TVContext context) const override;

    // The answer to one message from the TV (none for most), updating `reading`.
    [[nodiscard]] static std::optional<QByteArray> reply(const QByteArray &message, Reading &reading);
    [[nodiscard]] static QByteArray keyPress(std::uint64_t key);
    // level / maximum in percent, rounded; none when the volume isn't known.
    [[nodiscard]] static std::optional<double> volumePercent(const Reading &reading);

private:
    struct Opened {
        std::unique_ptr<TVStream> stream;
    };
    [[nodiscard]] static QCoro::Task<TVResult<Opened>> open(TVConnection tv, TVContext context);
    [[nodiscard]] static QCoro::Task<TVResult<Reading>> readState(TVStream *stream);
    [[nodiscard]] static QCoro::Task<TVResult<void>> press(std::uint64_t key, qint64 times, TVStream *stream);
};

} // namespace mivel::tv
