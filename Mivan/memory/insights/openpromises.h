#pragma once

// promises: what the user said they'd do in the last two weeks ("I'll send it by Friday"),
// optionally only to one person. Sure ones are shown as promise cards (at most five) and listed;
// uncertain ones go to "not_sure", never shown; low ones are dropped. Offered only when the
// promise finder exists: without one there is no tool rather than one that answers "nothing".

#include "agent/tools/card.h"
#include "agent/tools/mivantool.h"
#include "memory/insights/findings.h"
#include "memory/insights/insightformat.h"

#include <chrono>
#include <memory>

namespace mivel {

class OpenPromises final : public MivanTool
{
public:
    static constexpr qint64 kWindowSeconds = 1209600; // 14 days
    static constexpr std::chrono::seconds kReadLimit{12}; // per conversation, for the finder
    // The finder reads conversation after conversation; its whole search is cut off here.
    static constexpr std::chrono::milliseconds kFindLimit{120000};
    static constexpr int kCards = 5;

    OpenPromises(std::shared_ptr<PromiseSource> source, LocalClock clock = {},
                 std::chrono::milliseconds findLimit = kFindLimit);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // What the model reads of one promise: "area", "due", "promise", "reply", "said",
    // "their_words", "to", "where".
    [[nodiscard]] QJsonObject entry(const PromiseFinding &promise) const;
    // The card of a sure promise.
    [[nodiscard]] static Card card(const PromiseFinding &promise);

    static const QString &foundNote();
    static const QString &nothingNote();

private:
    std::shared_ptr<PromiseSource> m_source;
    LocalClock m_clock;
    std::chrono::milliseconds m_findLimit;
};

} // namespace mivel
