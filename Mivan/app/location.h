#pragma once

#include "platform/locationsource.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace mivel {

// Where the computer is now, roughly (a kilometre or so), one question at a time: a fix up to an
// hour old is reused, a fresh one is asked for only on demand, and every caller gets an answer
// (a fix or none) within 10 seconds. It never asks the user for permission and never keeps
// locating in the background.
class Location : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kReuseFor{3600};
    static constexpr std::chrono::milliseconds kTimeout{10000};

    // `source` must outlive this object.
    explicit Location(LocationSource &source, QObject *parent = nullptr);
    Location(LocationSource &source, std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~Location() override;

    // The current time; tests replace it.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTimeUtc(); };

    // None without permission, without a fix in time, or when the service failed.
    [[nodiscard]] QCoro::Task<std::optional<GeoFix>> current();

    // For the settings window and the routine tools.
    [[nodiscard]] LocationSource &source() { return m_source; }
    [[nodiscard]] int waitingCount() const { return int(m_waiting.size()); }

private:
    class Waiter;
    void resumeWaiting(const std::optional<GeoFix> &fix);

    LocationSource &m_source;
    std::chrono::milliseconds m_timeout;
    std::vector<std::shared_ptr<Waiter>> m_waiting;
};

} // namespace mivel
