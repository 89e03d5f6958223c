#include "platform/globalshortcuts.h"

#include "platform/portalglobalshortcuts.h"
#include "platform/x11globalshortcuts.h"

namespace mivel {
namespace {

// Where the session has neither: every chord is refused, which the launch report shows.
class NoGlobalShortcuts final : public GlobalShortcuts
{
public:
    QCoro::Task<bool> registerShortcut(quint32, KeyChord, QString) override { co_return false; }
    void unregisterShortcut(quint32) override {}
    [[nodiscard]] QString mechanism() const override { return QStringLiteral("none"); }
};

} // namespace

QCoro::Task<std::unique_ptr<GlobalShortcuts>> createGlobalShortcuts(QDBusConnection sessionBus)
{
    if (sessionBus.isConnected() && co_await PortalGlobalShortcuts::isOffered(sessionBus))
        co_return std::make_unique<PortalGlobalShortcuts>(sessionBus);
    if (auto x11 = X11GlobalShortcuts::open())
        co_return x11;
    co_return std::make_unique<NoGlobalShortcuts>();
}

} // namespace mivel
