#pragma once

// Promises as an area of the root: over the root's signal marks store, the one
// promise reader with its three files, the finder that the memory tools' promises tool calls,
// and the "promise" card drawn in answers with its four actions (open the conversation, a
// reminder in the user's task list, Done, Not right). The scheduler's minute looks for new
// promises every 20 minutes while the screen is unlocked, so the finder's readings are ready
// when the user asks.

#include "app/area.h"
#include "promises/promisereader.h"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>

namespace mivel {

class MemoryStore;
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
    static constexpr std::chrono::seconds kRefreshEvery{1200};
    static constexpr std::chrono::seconds kRefreshLookBack{604800}; // 7 days; the finder stops at 3
    static constexpr std::chrono::seconds kRefreshQuestionLimit{90};

    // `ask` puts the reader's questions to the AI (none: the chosen background engine).
    PromisesArea(SettingsStore &settings, SignalMarks &marks, PromiseReader::Ask ask = {});
    ~PromisesArea() override;

    [[nodiscard]] QString name() const override { return QStringLiteral("promises"); }
    [[nodiscard]] QList<AreaCardKind> cardKinds() const override;
    // "promises": the finder over the last 7 days, every 1200 s, held while the screen is locked.
    [[nodiscard]] QList<AreaRefresh> refreshes() override;

    // Whether conversations may go to the AI (the mail area's understanding consent); asked at
    // each find. None: never.
    void useConsent(std::function<bool()> enabled);
    // Where the finder reads the screen memory (asked at each find; none: no memory).
    void useMemory(std::function<MemoryStore *()> memory);
    // Whether the screen is locked, asked at each of the scheduler's checks (none: never).
    void useScreenLock(std::function<bool()> locked);
    // "Open in …" of the card: the conversation's link, or its app when that is installed (an
    // app that isn't says so rather than doing nothing).
    [[nodiscard]] static std::expected<void, QString> openConversation(const QString &target);
    // The finder as the memory tools' promise source.
    [[nodiscard]] std::shared_ptr<PromiseSource> promiseSource() const;
    [[nodiscard]] SignalMarks &signalMarks() const { return m_marks; }

private:
    [[nodiscard]] QCoro::Task<void> refreshPromises(QDateTime now);

    SettingsStore &m_settings;
    SignalMarks &m_marks;
    std::unique_ptr<promises::SignalMarkBook> m_book;
    struct Stores;
    std::unique_ptr<Stores> m_stores;
    std::unique_ptr<PromiseReader> m_reader;
    std::function<MemoryStore *()> m_memory;
    std::function<bool()> m_consent;
    std::function<bool()> m_locked;
    std::shared_ptr<promises::FoundPromises> m_source;
};

} // namespace mivel
