#pragma once

#include "platform/servicediscovery.h"
#include "platform/signalwait.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

namespace mivel {

// A network the test describes: services per type, each seen shortly after a browse starts,
// and the address each resolves to (after a delay the test may set; none never resolves).
class FakeServiceDiscovery : public ServiceDiscovery
{
public:
    struct Entry {
        BrowsedService service;
        std::optional<ResolvedService> resolved;
        std::chrono::milliseconds resolveDelay{0};
    };

    void add(Entry entry) { m_entries.push_back(std::move(entry)); }
    void clear() { m_entries.clear(); }
    [[nodiscard]] int liveBrowses() const { return *m_live; }
    [[nodiscard]] QStringList browsedTypes() const { return m_browsedTypes; }
    [[nodiscard]] int resolves() const { return m_resolves; }

    std::unique_ptr<ServiceBrowse> browse(const QString &type, std::function<void(const BrowsedService &)> seen) override
    {
        m_browsedTypes << type;
        auto browse = std::make_unique<Browse>(m_live);
        QList<BrowsedService> matching;
        for (const Entry &e : m_entries)
            if (e.service.type == type)
                matching << e.service;
        // Like a real daemon, results arrive after the browse is made, not inside the call.
        QTimer::singleShot(10, browse->guard.get(), [matching, seen] {
            for (const BrowsedService &s : matching)
                seen(s);
        });
        return browse;
    }

    QCoro::Task<std::optional<ResolvedService>> resolve(BrowsedService service, std::chrono::milliseconds timeout) override
    {
        ++m_resolves;
        std::optional<ResolvedService> answer;
        std::chrono::milliseconds delay = timeout;
        bool known = false;
        for (const Entry &e : m_entries)
            if (e.service == service) {
                known = true;
                answer = e.resolved;
                delay = e.resolved ? e.resolveDelay : timeout;
                break;
            }
        if (!known || delay >= timeout) {
            co_await sleepFor(timeout);
            co_return std::nullopt;
        }
        co_await sleepFor(delay);
        co_return answer;
    }

private:
    struct Browse : ServiceBrowse {
        explicit Browse(std::shared_ptr<int> live) : live(std::move(live)), guard(std::make_unique<QObject>()) { ++*this->live; }
        ~Browse() override { --*live; }
        std::shared_ptr<int> live;
        std::unique_ptr<QObject> guard; // results stop with the browse
    };

    QList<Entry> m_entries;
    QStringList m_browsedTypes;
    int m_resolves = 0;
    std::shared_ptr<int> m_live = std::make_shared<int>(0);
};

} // namespace mivel
