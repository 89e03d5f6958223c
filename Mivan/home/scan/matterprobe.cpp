#include "home/scan/matterprobe.h"

namespace mivel {

QString MatterProbe::notStarted() { return QStringLiteral("Not started"); }

QString MatterProbe::unavailable()
{
    return QStringLiteral("This computer has no Matter controller installed, so Mivel can't act as one.");
}

std::expected<void, QString> MatterProbe::start() { return std::unexpected(unavailable()); }

QCoro::Task<std::expected<quint64, QString>> MatterProbe::pair(QString, quint64, std::chrono::seconds)
{
    co_return std::unexpected(notStarted());
}

QCoro::Task<std::expected<QString, QString>> MatterProbe::identify(quint64)
{
    co_return std::unexpected(notStarted());
}

QCoro::Task<MatterProbe::Listened> MatterProbe::listen(quint64, std::chrono::seconds) { co_return Listened{}; }

QCoro::Task<bool> MatterProbe::unpair(quint64) { co_return false; }

void MatterProbe::stop() {}

} // namespace mivel
