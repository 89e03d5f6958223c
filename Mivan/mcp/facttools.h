#pragma once

// The agent's tools over the remembered facts: remember, forget_fact (asks, undoable) and
// list_facts (a card). Outside AI apps get list_facts and a form of remember that asks the
// user first.

#include "agent/tools/mivantool.h"
#include "mcp/facts.h"

namespace mivel {

class RememberFact final : public MivanTool
{
public:
    // Whether the user is asked before a fact is kept: never for the app's own chat; always for
    // an outside app, whose fact would otherwise go into every later conversation unseen.
    enum class Asks { Never, First };

    explicit RememberFact(Facts &facts, Asks asks = Asks::Never);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    [[nodiscard]] Asks asks() const { return m_asks; }
    // The same tool, asking first.
    [[nodiscard]] ToolPtr askingFirst() const;

    // The fact to keep: "fact" trimmed, or why there is none.
    [[nodiscard]] static std::expected<QString, ToolError> factArgument(const ToolArguments &arguments);
    // What an outside app's fact puts to the user; `origin` names the app.
    [[nodiscard]] static ConfirmRequest outsideRequest(const QString &origin, const QString &fact);

private:
    Facts &m_facts;
    Asks m_asks;
};

class ForgetFact final : public MivanTool
{
public:
    explicit ForgetFact(Facts &facts);

    [[nodiscard]] QJsonObject schema() const override;
    [[nodiscard]] std::expected<std::optional<ConfirmRequest>, ToolError>
    confirmation(const ToolArguments &arguments) const override;
    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

private:
    Facts &m_facts;
};

class ListFacts final : public MivanTool
{
public:
    explicit ListFacts(Facts &facts);

    [[nodiscard]] QCoro::Task<std::expected<ToolReply, ToolError>> run(ToolArguments arguments,
                                                                       ToolContext &context) const override;

    // The card of `facts`, their times told relative to `now`.
    [[nodiscard]] static Card card(const QList<Fact> &facts, const QDateTime &now);

private:
    Facts &m_facts;
};

// The three tools over `facts`, for the tool catalogue:
//   catalogue.addTools([&facts] { return factTools(facts); });
[[nodiscard]] QList<ToolPtr> factTools(Facts &facts);

} // namespace mivel
