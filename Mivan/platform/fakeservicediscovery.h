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
// Publications are announced shortly after they are made, under a name the test may have
// taken (then as "<name> #2"), and fail while the test says the daemon is away.
class FakeServiceDiscovery : public ServiceDiscovery
{
public:
    struct Entry {
        BrowsedService service;
        std::optional<ResolvedService> resolved;
        std::chrono::milliseconds resolveDelay{0};
    };

    void add(Entry entry) { m_entries.push_back(std::move(entry)); }
    // The service comes onto the network while browses run: they see it (after a moment, as a daemon tells).
    void appear(Entry entry)
    {
        const BrowsedService service = entry.service;
        m_entries.push_back(std::move(entry));
        for (const std::weak_ptr<Watch> &weak : m_watches)
            if (const auto watch = weak.lock(); watch && watch->type == service.type)
                QTimer::singleShot(10, watch->guard.get(), [seen = watch->seen, service] { seen(service); });
    }
    // The service leaves the network: it is no longer listed, and live browses of its type hear it go.
    void withdraw(const BrowsedService &service)
    {
        m_entries.removeIf([&](const Entry &e) { return e.service == service; });
        for (const std::weak_ptr<Watch> &weak : m_watches)
            if (const auto watch = weak.lock(); watch && watch->type == service.type && watch->gone)
                watch->gone(service);
    }
    void clear() { m_entries.clear(); }
    [[nodiscard]] int liveBrowses() const { return *m_live; }
    [[nodiscard]] QStringList browsedTypes() const { return m_browsedTypes; }
    [[nodiscard]] int resolves() const { return m_resolves; }

    std::unique_ptr<ServiceBrowse> browse(const QString &type, std::function<void(const BrowsedService &)> seen,
                                          std::function<void(const BrowsedService &)> gone = {}) override
    {
        m_browsedTypes << type;
        auto browse = std::make_unique<Browse>(m_live);
        browse->watch = std::make_shared<Watch>(Watch{type, seen, std::move(gone), std::make_unique<QObject>()});
        m_watches.removeIf([](const std::weak_ptr<Watch> &w) { return w.expired(); });
        m_watches << browse->watch;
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

    struct Published {
        QString name;
        QString type;
        quint16 port = 0;
        QList<QByteArray> txt;
    };
    // What is announced now, by live publications, once announced.
    [[nodiscard]] QList<Published> published() const
    {
        QList<Published> out;
        for (const auto &p : *m_publications)
            if (p->announced)
                out << Published{p->name, p->type, p->port, p->txt};
        return out;
    }
    // A name another host holds: a publication asking for it is announced as "<name> #2".
    void takeName(const QString &name) { m_taken << name; }
    // Away: every publication fails, and each is announced again when the daemon is back.
    void setDaemonRunning(bool running)
    {
        m_running = running;
        for (const auto &p : *m_publications)
            announce(p);
    }

    std::unique_ptr<ServicePublication> publish(const QString &name, const QString &type, quint16 port, QList<QByteArray> txt,
                                                std::function<void(const PublishedState &)> changed) override
    {
        auto state = std::make_shared<Publication::State>();
        state->name = m_taken.contains(name) ? name + QStringLiteral(" #2") : name;
        state->type = type;
        state->port = port;
        state->txt = std::move(txt);
        state->changed = std::move(changed);
        m_publications->append(state);
        auto publication = std::make_unique<Publication>(m_publications, state);
        QTimer::singleShot(10, publication->guard.get(), [this, state] { announce(state); });
        return publication;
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
    struct Publication : ServicePublication {
        struct State {
            QString name;
            QString type;
            quint16 port = 0;
            QList<QByteArray> txt;
            std::function<void(const PublishedState &)> changed;
            bool announced = false;
        };
        Publication(std::shared_ptr<QList<std::shared_ptr<State>>> all, std::shared_ptr<State> state)
            : all(std::move(all)), state(std::move(state)), guard(std::make_unique<QObject>()) {}
        ~Publication() override { all->removeAll(state); }
        std::shared_ptr<QList<std::shared_ptr<State>>> all;
        std::shared_ptr<State> state;
        std::unique_ptr<QObject> guard;
    };

    void announce(const std::shared_ptr<Publication::State> &p)
    {
        p->announced = m_running;
        PublishedState state{m_running ? PublishedState::Kind::Announced : PublishedState::Kind::Failed, p->name,
                             m_running ? QString() : QStringLiteral("The Avahi daemon isn't running.")};
        if (p->changed)
            p->changed(state);
    }

    std::shared_ptr<QList<std::shared_ptr<Publication::State>>> m_publications =
        std::make_shared<QList<std::shared_ptr<Publication::State>>>();
    QStringList m_taken;
    bool m_running = true;

    struct Watch {
        QString type;
        std::function<void(const BrowsedService &)> seen;
        std::function<void(const BrowsedService &)> gone;
        std::unique_ptr<QObject> guard;
    };
    struct Browse : ServiceBrowse {
        explicit Browse(std::shared_ptr<int> live) : live(std::move(live)), guard(std::make_unique<QObject>()) { ++*this->live; }
        ~Browse() override { --*live; }
        std::shared_ptr<int> live;
        std::unique_ptr<QObject> guard; // results stop with the browse
        std::shared_ptr<Watch> watch;   // removals stop with it too
    };
    QList<std::weak_ptr<Watch>> m_watches;

    QList<Entry> m_entries;
    QStringList m_browsedTypes;
    int m_resolves = 0;
    std::shared_ptr<int> m_live = std::make_shared<int>(0);
};

} // namespace mivel
