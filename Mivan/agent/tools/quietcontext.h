#pragma once

// The context of a tool run without a chat (a dropped file read on a page, a statement handed to
// a tool by the app itself): cards the tool would show go nowhere, anything it must ask is
// declined at once (nobody is there to answer), and what it changes is written to the journal it
// is given, so it can be undone like any other change. `origin` names the place that ran it
// ("Health", "the life page").

#include "agent/tools/toolcontext.h"

#include <QString>

#include <utility>

namespace mivel {

class QuietContext final : public ToolContext
{
public:
    QuietContext(UndoJournal &journal, QString origin)
        : m_journal(journal)
        , m_origin(std::move(origin))
    {
    }
    QCoro::Task<void> show(Card) override { co_return; }
    [[nodiscard]] bool showsCards() const override { return false; }
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    [[nodiscard]] UndoJournal &journal() override { return m_journal; }
    [[nodiscard]] QString origin() const override { return m_origin; }

private:
    UndoJournal &m_journal;
    QString m_origin;
};

} // namespace mivel
