#pragma once

// Promises as an area of the root: over the root's signal marks store, the one
// promise reader with its three files, the finder that the memory tools' promises tool calls,
// and the "promise" card drawn in answers with its four actions (open the conversation, a
// reminder in the user's task list, Done, Not right).

#include "app/area.h"

#include <functional>
#include <memory>

namespace mivel {

class MemoryStore;
class PromiseReader;
class PromiseSource;
class SettingsStore;
class SignalMarks;

namespace promises {
class FoundPromises;
class SignalMarkBook;
} // namespace promises

class PromisesArea final : public Area
{
public:
    PromisesArea(SettingsStore &settings, SignalMarks &marks);
    ~PromisesArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("promises"); }
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;

    // Whether conversations may go to the AI (the mail area's understanding consent); asked at
    // each find. None: never.
    void useConsent(std::function<bool()> enabled);
    // Where the finder reads the screen memory (asked at each find; none: no memory).
    void useMemory(std::function<MemoryStore *()> memory);
    // The finder as the memory tools' promise source.
    [[nodiscard]] std::shared_ptr<PromiseSource> promiseSource() const;
    [[nodiscard]] SignalMarks &signalMarks() const { return m_marks; }

private:
    SettingsStore &m_settings;
    SignalMarks &m_marks;
    std::unique_ptr<promises::SignalMarkBook> m_book;
    struct Stores;
    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<PromiseReader> m_reader;
    std::function<MemoryStore *()> m_memory;
    std::function<bool()> m_consent;
    std::shared_ptr<promises::FoundPromises> m_source;
};

} // namespace mivel
