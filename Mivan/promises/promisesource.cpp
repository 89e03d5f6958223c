#include "promises/promisesource.h"

#include "promises/promisepayload.h"

namespace mivel::promises {

PromiseFinding findingOf(const brief::Promise &promise)
{
    PromiseFinding finding;
    finding.text = promise.text;
    finding.source = promise.source;
    finding.at = promise.at;
    finding.to = promise.to;
    finding.due = promise.due;
    finding.confidence = promise.confidence;
    finding.clear = promise.clear;
    finding.reply = promise.reply;
    finding.card = promisePayload(promise);
    return finding;
}

FoundPromises::FoundPromises(FinderServices services, std::function<MemoryStore *()> memory)
    : m_services(std::move(services))
    , m_memory(std::move(memory))
{
}

QCoro::Task<QList<brief::Promise>> FoundPromises::promises(QDateTime since, std::chrono::milliseconds budget)
{
    FinderServices services = m_services;
    if (!services.screens && m_memory)
        services.screens = memoryScreens(m_memory());
    co_return co_await mivel::promises::find(since, std::move(services), budget);
}

QCoro::Task<QList<PromiseFinding>> FoundPromises::find(QDateTime since, std::chrono::seconds readLimit)
{
    const QList<brief::Promise> found = co_await promises(since, readLimit);
    QList<PromiseFinding> findings;
    for (const brief::Promise &p : found)
        findings << findingOf(p);
    co_return findings;
}

QString FoundPromises::taskText(const QString &line, const QString &person) const
{
    return brief::taskText(line, person);
}

PromiseFinding::Area FoundPromises::areaOf(const PromiseFinding &finding) const
{
    const std::optional<brief::Promise> promise = promiseFromPayload(finding.card);
    brief::Promise p = promise.value_or(brief::Promise{});
    switch (p.resolvedArea()) {
    case brief::PromiseArea::Work:
        return PromiseFinding::Area::Work;
    case brief::PromiseArea::Life:
        return PromiseFinding::Area::Life;
    case brief::PromiseArea::Trip:
        return PromiseFinding::Area::Trip;
    }
    return PromiseFinding::Area::Work;
}

} // namespace mivel::promises
