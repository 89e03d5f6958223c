#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <expected>
#include <optional>

namespace mivel {

// A Matter controller of the app's own for one home-test run: start a controller on a new
// fabric kept in memory, join one device with its setup code, read what it is, listen to its
// reports, leave it again, stop. Errors are texts for the user.
//
// This computer has no Matter stack to drive (Debian ships none), so `start()` fails with a
// sentence saying so, and every later step answers as a probe that never started does. A
// controller built on a Matter stack overrides these.
class MatterProbe
{
public:
    struct Listened {
        bool established = false;
        int reports = 0;
        bool operator==(const Listened &) const = default;
    };

    virtual ~MatterProbe() = default;

    // The outcome of the device's proof of origin during pairing: "Passed" or "Failed: " and why.
    std::optional<QString> attestation;

    [[nodiscard]] virtual std::expected<void, QString> start();
    // Joins the device with its setup code (manual pairing code or QR text) as `node`; the node
    // the device joined as. The whole join, the commissioning session included, ends within
    // `timeout` ("No answer in <seconds> seconds").
    [[nodiscard]] virtual QCoro::Task<std::expected<quint64, QString>> pair(QString code, quint64 node,
                                                                         std::chrono::seconds timeout);
    // The device's vendor and product names.
    [[nodiscard]] virtual QCoro::Task<std::expected<QString, QString>> identify(quint64 node);
    [[nodiscard]] virtual QCoro::Task<Listened> listen(quint64 node, std::chrono::seconds duration);
    [[nodiscard]] virtual QCoro::Task<bool> unpair(quint64 node);
    // Safe to call when nothing started.
    virtual void stop();

    // "Not started".
    [[nodiscard]] static QString notStarted();
    // Why `start()` fails here.
    [[nodiscard]] static QString unavailable();
};

} // namespace mivel
